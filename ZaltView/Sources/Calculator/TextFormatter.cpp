#include "Calculator/TextFormatter.h"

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

void TextFormatter::applyBaseAttributes(CalculatorTextStorage &storage, zalt::TextRange range) const
{
    storage.beginEditing();
    if (m_paragraphStyle)
        storage.setParagraphStyle(*m_paragraphStyle);
    storage.setFont(m_font);
    if (m_theme && m_theme->textColor.isValid())
        storage.setForegroundColor(m_theme->textColor, range);
    storage.endEditing();
}

QColor TextFormatter::colorForType(const QString &type) const
{
    if (!m_theme)
        return {};
    const CalculatorTheme &theme = *m_theme;
    if (type == zalt::AttributedText::numberAttributeName)
        return theme.numberColor;
    if (type == zalt::AttributedText::operatorAttributeName)
        return theme.operationSymbolColor;
    if (type == zalt::AttributedText::unitAttributeName)
        return theme.unitColor;
    if (type == zalt::AttributedText::functionAttributeName)
        return theme.functionColor;
    if (type == zalt::AttributedText::headerAttributeName)
        return theme.headerColor;
    if (type == zalt::AttributedText::commentAttributeName)
        return theme.commentColor;
    if (type == zalt::AttributedText::labelAttributeName)
        return theme.labelColor;
    if (type == zalt::AttributedText::variableAttributeName)
        return theme.variableColor;
    // Parentheses, operator symbols and unknown types keep the colour they have.
    return {};
}

namespace {

bool isLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

} // namespace

bool TextFormatter::formatParagraph(CalculatorTextStorage &storage, const zalt::AttributedText &pieces,
                                    zalt::TextRange paragraph) const
{
    storage.beginEditing();
    applyBaseAttributes(storage, paragraph);
    // The pieces spell the paragraph, and at most a line end after it.
    const QString spelled = pieces.compoundString();
    const QString paragraphText = storage.characters(paragraph);
    const QStringView characters(paragraphText);
    const QStringView lineEnd = QStringView(spelled).mid(std::min(characters.size(), spelled.size()));
    const bool matches =
        QStringView(spelled).startsWith(characters) &&
        (lineEnd.isEmpty() || lineEnd == u"\r\n" || (lineEnd.size() == 1 && isLineEnd(lineEnd.front())));
    if (matches) {
        pieces.enumerate([&](QStringView, const std::optional<QString> &type, zalt::TextRange range) {
            if (!type || range.location >= paragraph.length)
                return;
            const QColor color = colorForType(*type);
            if (color.isValid())
                storage.setForegroundColor(color,
                                           {paragraph.location + range.location,
                                            std::min(range.length, paragraph.length - range.location)});
        });
    }
    storage.endEditing();
    return matches;
}

} // namespace zaltview
