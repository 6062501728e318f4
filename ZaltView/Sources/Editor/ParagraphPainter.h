// Painting a paragraph: its text with the calculator's signs for "*" and "-", in its formats.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QList>
#include <QTextLayout>

#include <optional>

class QPainter;

namespace zaltview {

class TextStorage;

// Paints one laid-out stretch of a paragraph of the calculator's text (all of a paragraph, or a
// piece of a long one), placed where its layout says: the selections' backgrounds, the text in the
// storage's colours, the multiplication and minus signs in the room of the "*" and "-" the text
// keeps, and the caret. Main thread, during a paint.
struct ParagraphPainter {
    const TextStorage &storage;
    // Where a selection that runs on past a line's end is drawn to.
    qreal containerRight = 0;
    QColor caretColor;
    // A fixed height for the caret in place of its line's, and its width.
    std::optional<qreal> caretHeight;
    int caretWidth = 1;
    // Where the caret is drawn: the paint context's unless given (-1: nowhere).
    std::optional<int> drawnCaret;

    // `layout`'s text is `text`, the document's from `textStart`; `paragraphEnd` is the position of
    // its paragraph's mark, which ends its last line when `endsParagraph`.
    void paint(QPainter *painter, QTextLayout *layout, const QString &text, int textStart, int paragraphEnd,
               bool endsParagraph, const QAbstractTextDocumentLayout::PaintContext &context,
               const QRectF &clip) const;

    // The formats a stretch of the text from `base` is laid out with: its colours, and at each sign
    // the room of the sign drawn over it (`timesExtra`, `minusExtra`: how much wider × and − are
    // than * and -).
    static QList<QTextLayout::FormatRange> formats(const TextStorage &storage, const QString &text,
                                                   qsizetype base, qreal timesExtra, qreal minusExtra);
    // Whether `c` shows as a sign of its own, and which.
    static bool isMathSymbol(QChar c) { return c == u'*' || c == u'-'; }
    static QChar mathSymbolFor(QChar c) { return c == u'*' ? QChar(0x00D7) : QChar(0x2212); }
};

} // namespace zaltview
