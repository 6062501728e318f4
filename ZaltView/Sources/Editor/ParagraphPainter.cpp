// Painting a paragraph: its text with the calculator's signs for "*" and "-", in its formats.
#include "Editor/ParagraphPainter.h"

#include "ZaltView/TextStorage.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace zaltview {

void ParagraphPainter::paint(QPainter *painter, QTextLayout *layout, const QString &text, int textStart,
                             int paragraphEnd, bool endsParagraph,
                             const QAbstractTextDocumentLayout::PaintContext &context,
                             const QRectF &clip) const
{
    if (layout->lineCount() == 0)
        return;
    const QPointF origin = layout->position();
    // Where the layout's text ends: the paragraph mark, or the start of the next piece.
    const int textEnd = endsParagraph ? paragraphEnd : textStart + int(text.size());
    const ParagraphStyle &style = storage.paragraphStyle();

    // Selections: a background only, so the text keeps its own colour. A selection that runs on past
    // a line's end is drawn to the container's right edge.
    for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
        const int start = selection.cursor.selectionStart();
        const int end = selection.cursor.selectionEnd();
        if (end <= textStart || start > textEnd || start == end)
            continue;
        const QBrush brush = selection.format.background();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = textStart + line.textStart();
            const int lineEnd =
                i + 1 < layout->lineCount() ? textStart + layout->lineAt(i + 1).textStart() : textEnd;
            if (end <= lineStart || start > lineEnd)
                continue;
            const qreal x1 = line.cursorToX(std::max(start, lineStart) - textStart);
            const bool runsOn = end > lineEnd;
            const qreal x2 = runsOn ? containerRight : line.cursorToX(std::min(end, lineEnd) - textStart);
            qreal height = line.height() + style.lineSpacing;
            if (runsOn && endsParagraph && i + 1 == layout->lineCount())
                height += style.paragraphSpacing;
            if (x2 > x1)
                painter->fillRect(QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1, height), brush);
        }
    }

    painter->setPen(storage.defaultForegroundColor());
    layout->draw(painter, QPointF(0, 0), {}, clip);

    // The multiplication and minus signs, in the room their ASCII characters keep for them.
    bool fontSet = false;
    for (int i = 0; i < text.size(); ++i) {
        if (!isMathSymbol(text.at(i)))
            continue;
        const QTextLine line = layout->lineForTextPosition(i);
        if (!line.isValid())
            continue;
        if (!fontSet) {
            painter->setFont(storage.font());
            fontSet = true;
        }
        const qsizetype index = textStart + i;
        painter->setPen(index < storage.coloredLength() ? storage.foregroundColor(index)
                                                        : storage.defaultForegroundColor());
        painter->drawText(QPointF(origin.x() + line.cursorToX(i), origin.y() + line.y() + line.ascent()),
                          QString(mathSymbolFor(text.at(i))));
    }

    // The caret; at a piece's end it is the next piece's.
    const int cursor = drawnCaret.value_or(context.cursorPosition);
    if (cursor >= textStart && (cursor < textEnd || (endsParagraph && cursor == textEnd))) {
        const int relative = cursor - textStart;
        QTextLine line = layout->lineForTextPosition(relative);
        if (!line.isValid())
            line = layout->lineAt(layout->lineCount() - 1);
        const qreal height = caretHeight.value_or(line.height());
        painter->fillRect(
            QRectF(origin.x() + line.cursorToX(relative), origin.y() + line.y(), caretWidth, height),
            caretColor);
    }
}

QList<QTextLayout::FormatRange> ParagraphPainter::formats(const TextStorage &storage, const QString &text,
                                                          qsizetype base, qreal timesExtra, qreal minusExtra)
{
    QList<QTextLayout::FormatRange> formats;
    // Laid out while an edit is under way, the block may reach past the colours the storage has.
    const qsizetype colored = storage.coloredLength();
    const auto colorAt = [&](qsizetype i) -> quint16 {
        return base + i < colored ? storage.foregroundColorIndex(base + i) : quint16(0);
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (isMathSymbol(text.at(i))) {
            // Drawn over by the symbol (see paint()), so it takes the symbol's width and no ink.
            QTextLayout::FormatRange range;
            range.start = int(i);
            range.length = 1;
            range.format.setForeground(QColor(Qt::transparent));
            range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            range.format.setFontLetterSpacing(text.at(i) == u'*' ? timesExtra : minusExtra);
            formats.append(range);
            ++i;
            continue;
        }
        const quint16 color = colorAt(i);
        qsizetype j = i + 1;
        while (j < text.size() && !isMathSymbol(text.at(j)) && colorAt(j) == color)
            ++j;
        if (color != 0) {
            QTextLayout::FormatRange range;
            range.start = int(i);
            range.length = int(j - i);
            range.format.setForeground(storage.foregroundColor(base + i));
            formats.append(range);
        }
        i = j;
    }
    return formats;
}

} // namespace zaltview
