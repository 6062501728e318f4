// The look of the calculator's text: font, paragraph style, and the colours of its typed pieces.
#include "Calculator/TextFormatter.h"

#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/ViewUtilities.h"

#include <algorithm>

namespace zaltview {

TextFormatter::TextFormatter() : m_font(systemFont(15))
{
}

void TextFormatter::setFont(const QFont &font)
{
    m_font = font;
    rebuildParagraphStyle();
}

void TextFormatter::setParagraphSpacing(qreal spacing)
{
    m_paragraphSpacing = spacing;
    rebuildParagraphStyle();
}

void TextFormatter::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    rebuildParagraphStyle();
}

void TextFormatter::rebuildParagraphStyle()
{
    m_paragraphStyle = ParagraphStyle{m_paragraphSpacing, m_lineSpacing};
}

void TextFormatter::applyBaseAttributes(TextStorage &storage, zalt::TextRange range) const
{
    storage.beginEditing();
    if (m_paragraphStyle)
        storage.setParagraphStyle(*m_paragraphStyle);
    storage.setFont(m_font);
    if (m_theme && m_theme->textColor.isValid())
        storage.setForegroundColor(m_theme->textColor, range);
    storage.endEditing();
}

bool TextFormatter::formatParagraph(TextStorage &storage, const zalt::AttributedText &pieces,
                                    zalt::TextRange paragraph) const
{
    storage.beginEditing();
    // The paragraph's base formatting nests inside this editing pass; the font and paragraph style
    // go to the whole storage, while the text colour goes only over `paragraph`.
    applyBaseAttributes(storage, paragraph);
    // The pieces spell the paragraph, and at most a line end after it.
    const QString spelled = pieces.compoundString();
    const QString paragraphText = storage.characters(paragraph);
    const QStringView characters(paragraphText);
    // Whatever the pieces spell beyond the paragraph's length must be one line end and nothing
    // more; min() keeps mid() in range when the pieces are shorter, in which case startsWith()
    // already fails. For example, paragraph "1+2" spelled as "1+2\n" leaves "\n" here.
    const QStringView lineEnd = QStringView(spelled).mid(std::min(characters.size(), spelled.size()));
    const bool matches =
        QStringView(spelled).startsWith(characters) && zalt::lineEndLength(lineEnd, 0) == lineEnd.size();
    if (matches) {
        pieces.enumerate([&](QStringView, const std::optional<QString> &type, zalt::TextRange range) {
            // Untyped pieces and pieces that start in the trailing line end are skipped.
            if (!type || range.location >= paragraph.length)
                return;
            // Pieces of a type without a colour of its own keep the text colour.
            const QColor color = m_theme ? m_theme->pieceColor(*type) : QColor();
            if (color.isValid())
                storage.setForegroundColor(color,
                                           {paragraph.location + range.location,
                                            std::min(range.length, paragraph.length - range.location)});
        });
    }
    storage.endEditing();
    // False still leaves the base formatting applied.
    return matches;
}

} // namespace zaltview
