#pragma once

// The pieces of a line as every rule of reading sees them, before any gives a word a role:
// - how pieces and operators are named: isPieceOfType(), isOperator(), isBracket(), isFraming();
// - a word nothing read: isUnreadText(), holdsUnreadWord();
// - a mark nothing reads, beside an operator: isUnreadMark(), unreadMarkBeside();
// - how an element is written, which rules of several rooms ask: edgeOf(), isWordOperator(),
//   isFunctionSign(), plainCharacterBeside().
// READING.md: the step "Operands and operators" of the order of reading, and the rows of the
// catalogue on marks and words nothing reads (`unreadMarkBeside`, `isUnreadMark`, `isUnreadText`).

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/ElementList.h"

#include <optional>

namespace zalt {

namespace reading {

// ---- How pieces and operators are named ----------------------------------------------------

// Whether `piece` is typed `type` (one of AttributedText's type names). Types are held once
// per process, so nearly always the very string: compared by address first, and another name
// of the same length nearly always differs in its first letter.
inline bool isPieceOfType(const AttributedTextElement &piece, const QString &type)
{
    const std::optional<QString> &own = piece.type();
    return own && own->size() == type.size() &&
           (own->constData() == type.constData() ||
            (!type.isEmpty() && own->front() == type.front() && QStringView(*own) == QStringView(type)));
}

// Whether an operator's identifier (null for none) is `id`: most are one character.
inline bool isOperator(const QString *operatorId, QStringView id)
{
    return operatorId && operatorId->size() == id.size() && QStringView(*operatorId) == id;
}

// Whether `value` is the operator `id` ("operation").
inline bool isOperator(const Value &value, QStringView id)
{
    return isOperator(value.string(keys::operation), id);
}

// Whether a bracket piece's text ("parenthesis") is `symbol`, "(" or ")".
inline bool isBracket(const QString &bracket, char16_t symbol)
{
    return bracket.size() == 1 && bracket.front() == symbol;
}

// Whether a piece only frames the line: a label, a comment or a header ("Rent:", "// note").
inline bool isFraming(const AttributedTextElement &piece)
{
    return isPieceOfType(piece, AttributedText::labelAttributeName) ||
           isPieceOfType(piece, AttributedText::commentAttributeName) ||
           isPieceOfType(piece, AttributedText::headerAttributeName);
}

// ---- Words nothing read ---------------------------------------------------------------------

// A word nothing read is plain text (no extractor typed it) that holds a letter or a mark, but
// not only white space and the punctuation that ends a phrase: "apples" in "5 apples", the marks
// of "5'11\"", but not the point of "5." (five). LineReading.UnreadWordAsOperand,
// LineReading.CountsOfThings.
inline bool isUnreadText(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'.':
        case u',':
        case u';':
        case u'!':
        case u'?':
            continue;
        default:
            if (!c.isSpace())
                return true;
        }
    }
    return false;
}
// A mark that no word or number is written with: a symbol (">", "~", "°" where no unit took it),
// "@", "\\", or a "!" that no factorial took. The other sentence marks (".", ",", "?", ":", ";",
// quotes, brackets) are none.
inline bool isUnreadMark(QChar c)
{
    return c.isSymbol() || c == u'@' || c == u'\\' || c == u'!';
}
// The mark nothing reads (isUnreadMark()) right beside the operator or assignment sign at `at`,
// on either side, with at most white space between: ">" in "1m -> 45ft", "!" in "5 != 3"; and
// an assignment sign written against the one at `at`, "=" in "5 == 3", which asks whether two
// values are equal; empty when there is none. Such a line gives nothing (Refusal::UnreadMark).
// LineReading.MarksBesideOperators.
std::optional<QChar> unreadMarkBeside(const QList<Element> &elements, qsizetype at);
// Whether a plain piece of `element` is a word nothing read.
bool holdsUnreadWord(const Element &element);

// ---- How an element is written -------------------------------------------------------------

// What an operand shows at one of its ends, next to an operator: labels, comments and spaces
// pass unseen.
enum class Edge { Blank, Word, Value };
// The first (or last) thing an operand's pieces show: a word nothing read, or anything typed
// but framing text (a number, a unit, a bracket, a name).
Edge edgeOf(const QList<Element> &elements, ElementRange range, bool last);

// Whether an operator is written as a word ("with", "to", "of") rather than a symbol.
bool isWordOperator(const Element &element);

// A function written as a sign ("√", "∛"), not a word: it sizes the number after it, and unlike a
// word ("round trip") it is never prose.
bool isFunctionSign(const Element &element);

// The first character of the elements from `from` on, stepping by `step` (1 or -1), that is not
// white space, when a plain piece holds it; empty when there is none or a typed piece comes first.
std::optional<QChar> plainCharacterBeside(const QList<Element> &elements, qsizetype from, int step);

} // namespace reading

} // namespace zalt
