#pragma once

#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/TextRange.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <memory>

namespace zaltview {

class ParagraphLayout;
template <typename T> class GapBuffer;

// Spacing of the calculator's paragraphs, in logical pixels: `lineSpacing` after every line of a
// paragraph, `paragraphSpacing` after its last line.
struct ParagraphStyle {
    qreal paragraphSpacing = 0;
    qreal lineSpacing = 0;
    bool operator==(const ParagraphStyle &) const = default;
};

// The text of a calculator text view together with what it looks like: a foreground colour for every
// UTF-16 unit (colours move with their characters when the text is edited), and one font and one
// paragraph style for the whole text. The characters live in a QTextDocument; the display
// attributes live here rather than in the document's character formats, so that colouring never
// enters the document's undo history and never reports a change of the text.
//
// Positions are UTF-16 offsets into `string()`, whose paragraphs are separated by "\n" (the document
// stores every line end, LF, CR, CR LF or U+2029, as one paragraph break).
//
// Attribute writes made between beginEditing() and endEditing() are collected; endEditing() asks the
// layout manager to lay out again only the paragraphs whose look changed. A write outside such a pair
// is its own editing block.
//
// The document is the text: the storage follows the document's reports of its changes, and at the
// end of every edit block checks that it still has the document's length and line count. A change
// the document did not report (lost inside an edit block) is healed there: the characters are read
// anew and reported as a change of the whole text, and the log says so. Main thread only.
class TextStorage : public QObject {
    Q_OBJECT
public:
    // `document` must outlive the storage.
    explicit TextStorage(QTextDocument *document, QObject *parent = nullptr);
    ~TextStorage() override;

    QTextDocument *document() const { return m_document; }
    // The layout manager told of attribute changes; not owned.
    void setLayoutManager(ParagraphLayout *layoutManager);

    // The whole text; made when asked and kept until the next change of the characters, so
    // costing time in proportion to the text: a reader of a part asks characters() instead.
    const QString &string() const;
    // Takes `text` as string(), sharing it, when it holds the characters: a text just put in is not
    // copied again. Nothing otherwise.
    void adoptString(const QString &text) const;
    // The characters of `range` (clamped to the text).
    QString characters(zalt::TextRange range) const;
    // The same, copied to `out`, which has room for them; how many there are.
    qsizetype copyCharacters(zalt::TextRange range, QChar *out) const;
    qsizetype length() const;
    // Makes room for a text of `length` units that is on its way.
    void reserve(qsizetype length);

    // The units that have a colour: length() once every change of the document is processed; while
    // an edit of the document is under way (and a layout asks for colours meanwhile), the text
    // before it.
    qsizetype coloredLength() const;
    // The colour of the unit at `index` (0 <= index < coloredLength(); asserted in debug builds).
    QColor foregroundColor(qsizetype index) const;
    // A small index standing for the colour at `index` (as above): equal indexes mean equal colours.
    quint16 foregroundColorIndex(qsizetype index) const;
    // Colours `range` (clamped to the text).
    void setForegroundColor(const QColor &color, zalt::TextRange range);
    // The colour of characters that were never coloured (the text view's text colour).
    QColor defaultForegroundColor() const { return m_palette.at(0); }
    void setDefaultForegroundColor(const QColor &color);
    quint16 colorIndex(const QColor &color);

    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    const ParagraphStyle &paragraphStyle() const { return m_paragraphStyle; }
    void setParagraphStyle(const ParagraphStyle &style);

    void beginEditing();
    void endEditing();

    // The last processed change of the characters: the changed range in the new text, and the
    // number of units of the text before that it replaced.
    zalt::TextRange editedRange() const { return m_editedRange; }
    qsizetype replacedLength() const { return m_replacedLength; }
    // Which lines (paragraphs, not counting an empty last line after a final line break) that change
    // reached, by the rule the engine follows too (zalt::alignLines()). A change this storage could
    // not follow (it then reads the text anew) reached all of them.
    const zalt::LineChange &lastLineChange() const { return m_lineChange; }
    // The same change as the editor's blocks took it: from the block the edit started in to the one
    // it ended in, before and after. Those blocks lost their layout, whatever lines the results keep.
    const zalt::LineChange &lastBlockChange() const { return m_blockChange; }
    // Whether that change put whole lines in place of whole lines: it started where a line starts,
    // ended where one starts (or at the end), before and now, and what it removed and what it put in
    // each ended with a line break (or was nothing). False for a change this storage could not follow.
    bool lastChangeReplacedWholeLines() const { return m_replacedWholeLines; }
    // That rule, for a change at `at` of a text read with `beforeAt` (as it was) that removed
    // `removed` units and put in `inserted`.
    template <typename CharAt>
    static bool replacesWholeLines(const CharAt &beforeAt, qsizetype at, qsizetype removed,
                                   QStringView inserted)
    {
        const auto startsParagraph = [&](qsizetype position) {
            return position == 0 || beforeAt(position - 1) == u'\n';
        };
        return (!inserted.isEmpty() || removed > 0) && startsParagraph(at) && startsParagraph(at + removed) &&
               (inserted.isEmpty() || inserted.back() == u'\n');
    }

    // Whether an edit of the document may be under way: one began since the last one ended. While
    // it may, nothing must settle the document's pending change notice (see
    // ParagraphLayout), or the edit would end unreported.
    bool editMayBeOpen() const;
    // Records that no edit is under way (a later turn of the event loop, when edits are closed).
    void noteEditsClosed();

signals:
    // Sent for every change of the characters, after the colours have moved with them and before the
    // changed paragraphs are laid out; `editedRange` is the changed range in the new text.
    void willProcessEditing(zalt::TextRange editedRange);

private:
    void contentsChanged(int position, int charsRemoved, int charsAdded);
    // The end of an edit block: checks that the characters are still the document's.
    void editBlockEnded();
    // Reads the characters from the document again.
    void readCharacters();
    // Reads them again as a change of the whole text, which had `oldLength` units, and reports it.
    void readAll(qsizetype oldLength);
    // Reports the change in m_editedRange.
    void processEditing();
    // Puts `count` characters made by `make(i)` in place of `removed` at `at`, counting line breaks.
    template <typename Make>
    void replaceCharacters(qsizetype at, qsizetype removed, qsizetype count, Make make);
    void attributesTouched(qsizetype from, qsizetype to);
    // The paragraphs of the characters kept.
    qsizetype paragraphs() const;

    QPointer<QTextDocument> m_document;
    ParagraphLayout *m_layoutManager = nullptr;
    // The characters, paragraph ends as "\n", kept in step with every change: the text before a
    // change is still at hand when the change is processed. Edits move only what lies between
    // them (see GapBuffer), so that a keystroke costs the same in a long text as in a short one.
    std::unique_ptr<GapBuffer<QChar>> m_characters;
    // The line breaks among the characters: the document has one block more.
    qsizetype m_lineBreaks = 0;
    // The document's revision when an edit was last known to be closed.
    int m_closedRevision = 0;
    // string(), while valid.
    mutable QString m_string;
    mutable bool m_stringValid = false;
    // One palette index per UTF-16 unit of the text; palette entry 0 is the default colour.
    std::unique_ptr<GapBuffer<quint16>> m_colors;
    QList<QColor> m_palette;
    QHash<quint64, quint16> m_paletteIndex;
    QFont m_font;
    ParagraphStyle m_paragraphStyle;
    zalt::TextRange m_editedRange;
    qsizetype m_replacedLength = 0;
    zalt::LineChange m_lineChange;
    zalt::LineChange m_blockChange;
    bool m_replacedWholeLines = false;
    int m_editingDepth = 0;
    // The spans whose colour changed in the current editing block.
    QList<zalt::TextRange> m_touched;
    bool m_needsFullLayout = false;
};

} // namespace zaltview
