#include "Calculator/TextFormatter.h"

#include "Utilities/ZaltViewLog.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/ViewUtilities.h"

#include <algorithm>

namespace zaltview {

TextFormatter::TextFormatter() : m_font(systemFont(15)) {}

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

void TextFormatter::applyFormat(CalculatorTextStorage &storage, const zalt::AttributedText &attributedText,
                                zalt::TextRange range) const
{
    const QString &string = storage.string();
    if (string.isEmpty())
        return;
    const QString compound = attributedText.compoundString();
    if (compound.size() != string.size()) {
        qCWarning(lcZaltView).noquote() << "Error: storage length is differ from logic format length";
        return;
    }
    if (compound != string)
        qCWarning(lcZaltView).noquote() << "Warning: storage string is differ from logic format string";

    // Widen the edit to whole paragraphs: the line above an edit at a line's start, and the line
    // after an edit that ends just after a line break, are formatted too.
    const qsizetype last = string.size() - 1;
    const qsizetype startIndex = std::clamp<qsizetype>(range.location - 1, 0, last);
    const qsizetype endIndex = std::clamp<qsizetype>(range.location + range.length, 0, last);
    const qsizetype start = zalt::paragraphRangeForCharacterIndex(string, startIndex).location;
    const qsizetype end = zalt::paragraphRangeForCharacterIndex(string, endIndex).end();
    storage.beginEditing();
    applyBaseAttributes(storage, {start, end - start});
    attributedText.enumerate([&](const QString &, const std::optional<QString> &type, zalt::TextRange piece) {
        if (!type)
            return;
        const QColor colour = colorForType(*type);
        if (colour.isValid())
            storage.setForegroundColor(colour, piece);
    });
    storage.endEditing();
}

} // namespace zaltview
