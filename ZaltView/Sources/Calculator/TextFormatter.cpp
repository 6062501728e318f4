#include "Calculator/TextFormatter.h"

#include "Utilities/ZaltViewLog.h"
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

const TextFormatter::PieceIndex &TextFormatter::indexFor(const zalt::AttributedText &attributedText) const
{
    const zalt::AttributedText::Elements pieces = attributedText.elements();
    // Copies of a text share their pieces: the same pieces need no new index.
    if (m_index.text && m_index.text->sharesPiecesWith(attributedText))
        return m_index;
    m_index.text = attributedText;
    m_index.starts.resize(pieces.size());
    qsizetype at = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        m_index.starts[i] = at;
        at += pieces.at(i).text().size();
    }
    m_index.length = at;
    return m_index;
}

namespace {

bool isLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The first piece that ends after `position`.
qsizetype firstPieceAfter(const QList<qsizetype> &starts, qsizetype position)
{
    const auto next = std::upper_bound(starts.cbegin(), starts.cend(), position);
    return std::max<qsizetype>(next - starts.cbegin() - 1, 0);
}

} // namespace

bool TextFormatter::piecesMatch(const QString &string, const PieceIndex &index, zalt::TextRange range) const
{
    const zalt::AttributedText::Elements pieces = index.text->elements();
    for (qsizetype i = firstPieceAfter(index.starts, range.location);
         i < pieces.size() && index.starts.at(i) < std::max(range.end(), range.location + 1); ++i) {
        const QStringView text = pieces.at(i).text();
        if (QStringView(string).mid(index.starts.at(i), text.size()) != text)
            return false;
    }
    return true;
}

void TextFormatter::paintPieces(CalculatorTextStorage &storage, const PieceIndex &index,
                                zalt::TextRange range) const
{
    const zalt::AttributedText::Elements pieces = index.text->elements();
    for (qsizetype i = firstPieceAfter(index.starts, range.location);
         i < pieces.size() && index.starts.at(i) < range.end(); ++i) {
        const zalt::AttributedTextElement piece = pieces.at(i);
        if (!piece.type())
            continue;
        const QColor color = colorForType(*piece.type());
        if (color.isValid())
            storage.setForegroundColor(color, {index.starts.at(i), piece.text().size()});
    }
}

void TextFormatter::applyFormat(CalculatorTextStorage &storage, const zalt::AttributedText &attributedText,
                                zalt::TextRange range) const
{
    const QString &string = storage.string();
    if (string.isEmpty())
        return;
    const PieceIndex &index = indexFor(attributedText);
    if (index.length != string.size()) {
        qCWarning(lcZaltView).noquote() << "Error: storage length is differ from logic format length";
        return;
    }

    // Widen the edit to whole paragraphs: the line above an edit at a line's start, and the line
    // after an edit that ends just after a line break, are formatted too.
    const qsizetype last = string.size() - 1;
    const qsizetype startIndex = std::clamp<qsizetype>(range.location - 1, 0, last);
    const qsizetype endIndex = std::clamp<qsizetype>(range.location + range.length, 0, last);
    const qsizetype start = zalt::paragraphRangeForCharacterIndex(string, startIndex).location;
    const qsizetype end = zalt::paragraphRangeForCharacterIndex(string, endIndex).end();
    const zalt::TextRange widened{start, end - start};

    if (!piecesMatch(string, index, {0, string.size()}))
        qCWarning(lcZaltView).noquote() << "Warning: storage string is differ from logic format string";

    storage.beginEditing();
    applyBaseAttributes(storage, widened);
    paintPieces(storage, index, {0, string.size()});
    storage.endEditing();
}

bool TextFormatter::formatParagraph(CalculatorTextStorage &storage, const zalt::AttributedText &pieces,
                                    zalt::TextRange paragraph) const
{
    storage.beginEditing();
    applyBaseAttributes(storage, paragraph);
    // The pieces spell the paragraph, and at most a line end after it.
    const QString spelled = pieces.compoundString();
    const QStringView characters = QStringView(storage.string()).mid(paragraph.location, paragraph.length);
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
