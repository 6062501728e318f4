#include "StructureExtractors.h"

#include "OperatorCollection.h"
#include "ScaleManager.h"
#include "StringExtractor.h"

#include "ZaltEngine/IsEquatable.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace zalt {

namespace {

// A piece typed `type` holding `value`, for the matched stretch as written.
Element piece(const QString &text, const QString &type, Value value)
{
    return Element(std::move(value), AttributedText(text, type));
}

// One extraction per match of `pattern` over the whole line, with the empty value.
QList<Extraction> plainPatternPieces(const StringExtractor &extractor, const QString &string,
                                     const QString &pattern, qint64 priority, const QString &type)
{
    return extractor.regexExtractions(string, pattern, true, priority, 0, false,
                                      [&type](const QString &text) { return piece(text, type, Value()); });
}

// Whether case-insensitive matching of `symbol` finds exactly its occurrences as written: no
// character of it maps to another case or is the image of another character's case mapping
// (so no other text can fold onto it), and none is a lone surrogate.
bool matchesOnlyAsWritten(const QString &symbol)
{
    for (QChar c : symbol) {
        if (c.toLower() != c || c.toUpper() != c || c.isSurrogate() ||
            u_hasBinaryProperty(c.unicode(), UCHAR_CASE_SENSITIVE))
            return false;
    }
    return true;
}

Value operationValue(const QString &operatorId)
{
    return Value().with(IsEquatable(operatorId), keys::operation);
}

bool isConversionWord(QStringView word)
{
    for (const char16_t *conversion : {u"in", u"to", u"into", u"as"}) {
        if (word.compare(QStringView(conversion), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "in" is the inch where the conversion word cannot be meant: as the target of another
// conversion word ("2 ft to in"), or right after a number with nothing a conversion could aim
// at after it: the end of the line, an operator or bracket, or a conversion word ("3 in in
// cm", "12 in + 1 ft", "5 ft 3 in"). Followed by a word or a number it stays the conversion.
bool readsAsInch(const QString &line, TextRange range, int depth = 0)
{
    qsizetype before = range.location - 1;
    while (before >= 0 && line.at(before).isSpace())
        --before;
    if (before < 0)
        return false;
    if (line.at(before).isLetter()) {
        qsizetype wordStart = before;
        while (wordStart > 0 && line.at(wordStart - 1).isLetter())
            --wordStart;
        const bool separate = wordStart == 0 || !line.at(wordStart - 1).isLetterOrNumber();
        const TextRange previous{wordStart, before + 1 - wordStart};
        const QStringView word = QStringView(line).sliced(previous.location, previous.length);
        // A previous "in" converts only when it is not itself the inch ("6 ft 2 in in cm");
        // looked back a short way only, so that a run of "in"s stays linear.
        const bool converts =
            isConversionWord(word) && (word.compare(u"in", Qt::CaseInsensitive) != 0 ||
                                       (depth < 2 && !readsAsInch(line, previous, depth + 1)));
        return separate && before < range.location - 1 && converts;
    }
    if (!line.at(before).isDigit())
        return false;

    qsizetype after = range.location + range.length;
    while (after < line.size() && line.at(after).isSpace())
        ++after;
    if (after == line.size())
        return true;
    static const QString closers = QStringLiteral("+-*/^)=,;\u00D7\u00F7\u2212");
    if (closers.contains(line.at(after)))
        return true;
    qsizetype wordEnd = after;
    while (wordEnd < line.size() && line.at(wordEnd).isLetter())
        ++wordEnd;
    const bool wordEnds = wordEnd == line.size() || line.at(wordEnd).isSpace();
    return wordEnds && isConversionWord(QStringView(line).sliced(after, wordEnd - after));
}

} // namespace

QList<Extraction> QuotedCommentExtractor::extract(const QString &string, Context &)
{
    if (!string.contains(QLatin1Char('"')))
        return {};
    return plainPatternPieces(m_stringExtractor, string, QStringLiteral(R"("[^"]*")"), 1000,
                              AttributedText::commentAttributeName);
}

QList<Extraction> SlashCommentExtractor::extract(const QString &string, Context &)
{
    if (!string.contains(QLatin1String("//")))
        return {};
    return plainPatternPieces(m_stringExtractor, string, QStringLiteral(R"(//.*)"), 1000,
                              AttributedText::commentAttributeName);
}

QList<Extraction> HeaderExtractor::extract(const QString &string, Context &)
{
    if (!string.contains(QLatin1Char('#')))
        return {};
    // The "#" is escaped: unescaped, it would begin a comment of the pattern.
    return plainPatternPieces(m_stringExtractor, string, QStringLiteral(R"(\s*\#.*)"), 1000,
                              AttributedText::headerAttributeName);
}

QList<Extraction> LabelExtractor::extract(const QString &string, Context &)
{
    // Besides saving a run, this keeps a long line without ":" from costing quadratic time.
    if (!string.contains(QLatin1Char(':')))
        return {};
    return plainPatternPieces(m_stringExtractor, string, QStringLiteral(R"(.*:)"), 20,
                              AttributedText::labelAttributeName);
}

QList<Extraction> ParenthesesExtractor::extract(const QString &string, Context &)
{
    if (!string.contains(QLatin1Char('(')) && !string.contains(QLatin1Char(')')))
        return {};
    return m_stringExtractor.regexExtractions(
        string, QStringLiteral(R"([\(\)])"), true, 0, 0, false, [](const QString &text) {
            return piece(text, AttributedText::parenthesisAttributeName,
                         Value().with(IsEquatable(text), keys::parenthesis));
        });
}

QList<Extraction> PercentageSymbolExtractor::extract(const QString &string, Context &)
{
    static const QStringList phrases{QStringLiteral("%")};
    if (!string.contains(QLatin1Char('%')))
        return {};
    return m_stringExtractor.regexExtractions(string, phrases, true, 0, 0, [](const QString &text) {
        return piece(text, AttributedText::unitAttributeName, Value::fromUnit(QStringLiteral("percent")));
    });
}

QList<Extraction> MultiplyXSymbolExtractor::extract(const QString &string, Context &)
{
    return m_phrases.extractions(m_stringExtractor, string, -1, 0, [](const QString &text) {
        return piece(text, AttributedText::operatorAttributeName, operationValue(QStringLiteral("*")));
    });
}

const OperatorExtractor::SymbolPattern &
OperatorExtractor::symbolPattern(qsizetype index, const std::shared_ptr<const Operator> &op)
{
    if (m_symbolPatterns.size() <= index)
        m_symbolPatterns.resize(index + 1);
    SymbolPattern &entry = m_symbolPatterns[index];
    if (entry.op != op) {
        QStringList escaped;
        escaped.reserve(op->symbols().size());
        bool exact = true;
        for (const QString &symbol : op->symbols()) {
            escaped << StringExtractor::escapedPattern(symbol);
            exact = exact && matchesOnlyAsWritten(symbol);
        }
        entry = SymbolPattern{op, escaped.join(QLatin1Char('|')), exact};
    }
    return entry;
}

QList<Extraction> OperatorExtractor::extract(const QString &string, Context &)
{
    QList<Extraction> extractions;
    const QList<std::shared_ptr<const Operator>> &operators = m_operatorCollection.operators();
    for (qsizetype i = 0; i < operators.size(); ++i) {
        const Operator &op = *operators.at(i);
        // An empty list never matches (its pattern is empty).
        if (op.symbols().isEmpty())
            continue;
        const SymbolPattern &symbols = symbolPattern(i, operators.at(i));
        if (symbols.exact && std::none_of(op.symbols().cbegin(), op.symbols().cend(),
                                          [&](const QString &symbol) { return string.contains(symbol); }))
            continue;
        const QString &id = op.id();
        extractions.append(m_stringExtractor.regexExtractions(
            string, symbols.pattern, true, 10, 0, false, [&id](const QString &text) {
                return piece(text, AttributedText::operatorSymbolAttributeName, operationValue(id));
            }));
    }
    for (const PhraseMatch<QString> &match : m_operatorCollection.phraseDetector().detect(string)) {
        const TextRange range = match.range.toTextRange();
        if (match.object == QLatin1String("in") &&
            QStringView(string).mid(range.location, range.length).compare(u"in", Qt::CaseInsensitive) == 0 &&
            readsAsInch(string, range))
            continue;
        extractions.append(
            Extraction(range, 0, 0,
                       piece(string.mid(range.location, range.length), AttributedText::operatorAttributeName,
                             operationValue(match.object))));
    }
    return extractions;
}

QList<Extraction> ScalesExtractor::extract(const QString &string, Context &)
{
    QList<Extraction> extractions;
    for (const PhraseMatch<QString> &match : m_scaleManager.phraseDetector().detect(string)) {
        const TextRange range = match.range.toTextRange();
        extractions.append(
            Extraction(range, 0, 0,
                       piece(string.mid(range.location, range.length), AttributedText::unitAttributeName,
                             Value().with(IsEquatable(match.object), keys::scale))));
    }
    return extractions;
}

} // namespace zalt
