/*
 * Helpers that read a line's elements piece by piece. They say whether an element holds unread
 * text, which unread mark stands beside a word, and whether a range opens or closes with a word, a
 * value or blank. They also spot word operators and functions written without letters.
 * plainCharacterBeside() is the shared scanner: it walks one way, skips white space and stops at
 * the first character.
 */
#include "Reading/LineElements.h"

namespace zalt::reading {

bool holdsUnreadWord(const Element &element)
{
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        if (!piece.type() && isUnreadText(piece.text()))
            return true;
    }
    return false;
}

std::optional<QChar> unreadMarkBeside(const QList<Element> &elements, qsizetype at)
{
    // Indices outside the list count as no assignment, so at - 1 and at + 1 need no bounds check.
    const auto assignment = [&elements](qsizetype i) {
        return i >= 0 && i < elements.size() && elements.at(i).value().hasAttribute(keys::assignment);
    };
    // Two assignment elements side by side give '=' before any plain character is looked at.
    if (assignment(at) && (assignment(at - 1) || assignment(at + 1)))
        return u'=';
    // The left side is checked first, so a mark on the left wins when both sides have one.
    for (const int step : {-1, 1}) {
        const std::optional<QChar> beside = plainCharacterBeside(elements, at + step, step);
        if (beside && isUnreadMark(*beside))
            return beside;
    }
    return std::nullopt;
}

Edge edgeOf(const QList<Element> &elements, ElementRange range, bool last)
{
    // Plain text is judged by its first non-space character from the chosen end: a letter is Word,
    // anything else Value.
    const auto visit = [](const AttributedTextElement &piece, bool fromEnd) {
        if (isFraming(piece))
            return Edge::Blank;
        if (piece.type())
            return Edge::Value;
        const QStringView text = piece.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(fromEnd ? text.size() - 1 - i : i);
            if (!c.isSpace())
                return c.isLetter() ? Edge::Word : Edge::Value;
        }
        return Edge::Blank;
    };
    // With last, elements and pieces are visited from the end, so "Rent 5" ends with Value and
    // starts with Word.
    for (qsizetype n = 0; n < range.length; ++n) {
        const Element &element = elements.at(last ? range.end() - 1 - n : range.location + n);
        const AttributedText::Elements pieces = element.attributedText().elements();
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const Edge edge = visit(pieces.at(last ? pieces.size() - 1 - k : k), last);
            if (edge != Edge::Blank)
                return edge;
        }
    }
    return Edge::Blank;
}

bool isWordOperator(const Element &element)
{
    const AttributedText::Elements pieces = element.attributedText().elements();
    return !pieces.isEmpty() && isPieceOfType(pieces.at(0), AttributedText::operatorAttributeName);
}

bool isFunctionSign(const Element &element)
{
    if (!element.value().string(keys::fn))
        return false;
    const QString text = element.attributedText().compoundString();
    // True only when the text has no letter at all.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

std::optional<QChar> plainCharacterBeside(const QList<Element> &elements, qsizetype from, int step)
{
    for (qsizetype i = from; i >= 0 && i < elements.size(); i += step) {
        const AttributedText::Elements pieces = elements.at(i).attributedText().elements();
        for (qsizetype k = step > 0 ? 0 : pieces.size() - 1; k >= 0 && k < pieces.size(); k += step) {
            const AttributedTextElement &piece = pieces.at(k);
            const QStringView text = piece.text();
            for (qsizetype c = step > 0 ? 0 : text.size() - 1; c >= 0 && c < text.size(); c += step) {
                if (text.at(c).isSpace())
                    continue;
                // The nearest non-space character belongs to a typed piece, so nothing plain
                // stands beside and the scan stops.
                if (piece.type())
                    return std::nullopt;
                return text.at(c);
            }
        }
    }
    return std::nullopt;
}

} // namespace zalt::reading
