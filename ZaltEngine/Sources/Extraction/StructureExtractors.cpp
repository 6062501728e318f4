/*
 * Proposes a line's structural pieces as Extractions appended to a shared list: comments, headers,
 * labels, brackets, percent signs, factorial and power signs, multiplication words, operators and
 * scales. Each proposal carries a priority and an ElementMaker that later builds its element.
 * Ranges come from the scan helpers or from phrase detectors. StringExtractor::elementList then
 * tries higher priorities first, so comments and headers (1000) beat labels (20), which beat
 * operator symbols (10), then most others (0) and multiplication words (-1). Some extractors
 * append through a shared helper and then rewrite those proposals in place with their own detail
 * or secondary priority.
 */
#include "Extraction/StructureExtractors.h"

#include "Core/Localizer.h"
#include "Extraction/LiteralScanner.h"
#include "Extraction/StringExtractor.h"
#include "Functions/FunctionManager.h"
#include "Functions/ScaleManager.h"
#include "Operations/OperatorCollection.h"
#include "Reading/Numbers.h"
#include "Reading/ReadingWords.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>
#include <bitset>

namespace zalt {

namespace {

// A piece typed `type` with the empty value.
class PlainPiece final : public ElementMaker {
public:
    // Keeps only a pointer to `type`, so the string must outlive the piece; the instances below
    // pass AttributedText's attribute names.
    constexpr explicit PlainPiece(const QString &type) : m_type(&type) {}
    Element element(const QString &line, TextRange range, const IsEquatable &) const override
    {
        return Element(Value(), AttributedText(line, range, *m_type));
    }

private:
    const QString *m_type;
};

const PlainPiece commentPiece{AttributedText::commentAttributeName};
const PlainPiece headerPiece{AttributedText::headerAttributeName};
const PlainPiece labelPiece{AttributedText::labelAttributeName};

// A bracket, which its value holds as written.
class ParenthesisPiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &) const override
    {
        const QString text = StringExtractor::pieceText(line, range);
        // Only "(" and ")" are proposed: their values are made once and shared.
        static const Value opening = Value().with(IsEquatable(QStringLiteral("(")), keys::parenthesis);
        static const Value closing = Value().with(IsEquatable(QStringLiteral(")")), keys::parenthesis);
        // "(" and ")" take the shared values; any other text gets a fresh value keyed by that text
        // itself.
        const Value value = text == u'('   ? opening
                            : text == u')' ? closing
                                           : Value().with(IsEquatable(text), keys::parenthesis);
        return Element(value, AttributedText(text, AttributedText::parenthesisAttributeName));
    }
};
// The maker's text is the piece's own string rather than a range of the line, so a one-character
// ASCII bracket shares the string that pieceText keeps for it.
const ParenthesisPiece parenthesisPiece;

class PercentPiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &) const override
    {
        // Every percent sign gets the same value, made on first use.
        static const Value percent = Value::fromUnit(QStringLiteral("percent"));
        return Element(percent, AttributedText(line, range, AttributedText::unitAttributeName));
    }
};
const PercentPiece percentPiece;

// The detail is the operator's identifier.
const KeyedPiece operatorSymbolPiece{AttributedText::operatorSymbolAttributeName, keys::operation};
const KeyedPiece operatorWordPiece{AttributedText::operatorAttributeName, keys::operation};
// The detail is the scale's identifier.
const KeyedPiece scalePiece{AttributedText::unitAttributeName, keys::scale};

// One proposal per range.
void piecesOf(const QString &string, const QList<TextRange> &ranges, qint64 priority,
              const ElementMaker &maker, QList<Extraction> &proposals)
{
    // Every range becomes one proposal with secondary priority 0 and no detail.
    for (const TextRange &range : ranges)
        proposals.emplaceBack(range, priority, 0, string, maker);
}

} // namespace

void QuotedCommentExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // At 1000, a comment is tried before anything it overlaps, so an operator or number inside it
    // is dropped by the merge.
    piecesOf(string, scan::quotedComments(string), 1000, commentPiece, proposals);
}

void SlashCommentExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    piecesOf(string, scan::slashComments(string), 1000, commentPiece, proposals);
}

void HeaderExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    piecesOf(string, scan::headers(string), 1000, headerPiece, proposals);
}

void LabelExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // At 20, labels win over operator symbols (10) and the 0-priority pieces but yield to comments
    // and headers.
    piecesOf(string, scan::labels(string), 20, labelPiece, proposals);
}

void ParenthesesExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    piecesOf(string, scan::characters(string, u'(', u')'), 0, parenthesisPiece, proposals);
}

void PercentageSymbolExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    piecesOf(string, scan::characters(string, u'%'), 0, percentPiece, proposals);
}

void FactorialSignExtractor::propose(const QString &string, Context &context, QList<Extraction> &proposals)
{
    // Records "fact" under the postfix key, with the factorial sign typed as an operator symbol.
    static const KeyedPiece factorialPiece{AttributedText::operatorSymbolAttributeName, keys::postfix};
    static const IsEquatable factorial(QStringLiteral("fact"));
    // Tells reading::endsSentence whether a word names a visible variable or a known function.
    // Variables are looked up lower-cased, while function phrases are looked up as written.
    const auto namesValueOrFunction = [&](QStringView word) {
        const QString name = word.toString().toLower();
        if (context.getVariable(name) && !context.isHiddenVariable(name))
            return true;
        return m_functionManager.phraseDetector().wholePhrase(word.toString()).has_value();
    };
    // Each run of "!" is one proposal: in "5!!" the range is {1, 2}. Setting i to the run's end
    // makes the next search start after it.
    for (qsizetype i = string.indexOf(u'!'); i >= 0; i = string.indexOf(u'!', i)) {
        qsizetype end = i;
        while (end < string.size() && string.at(end) == u'!')
            ++end;
        // A run followed by "=" is left out, so "a != b" and "5!!=" give no factorial.
        if (!(end < string.size() && string.at(end) == u'=') &&
            !reading::endsSentence(string, i, namesValueOrFunction))
            proposals.emplaceBack(TextRange{i, end - i}, 0, 0, string, factorialPiece, factorial);
        i = end;
    }
}

namespace {

// A power: its detail is the power, written in ASCII digits ("2", "-3").
class PowerPiece final : public ElementMaker {
public:
    constexpr explicit PowerPiece(const QString &type) : m_type(&type) {}
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override
    {
        static const IsEquatable raise(QStringLiteral("^"));
        // The detail holds the power as a string; a detail without a string gives a NaN power.
        const QString *power = detail.string();
        // The value holds "^" under the postfix key and the power as a decimal under the power
        // key.
        return Element(Value().with(raise, keys::postfix,
                                    IsEquatable(power ? Decimal::fromString(*power) : Decimal::notANumber()),
                                    keys::power),
                       AttributedText(line, range, *m_type));
    }

private:
    const QString *m_type;
};
const PowerPiece powerSymbolPiece{AttributedText::operatorSymbolAttributeName};
const PowerPiece powerWordPiece{AttributedText::operatorAttributeName};

// The power words of the "Operations" table, each noted with the power it stands for.
QStringList powerWords(const Localizer &localizer, QHash<QString, QString> &powerOfWord)
{
    QStringList phrases;
    // Variants of "squared" map to 2 and variants of "cubed" map to 3.
    for (const auto &[key, power] : {std::pair("squared.variants", "2"), std::pair("cubed.variants", "3")}) {
        for (const QString &phrase :
             localizer.variants(QString::fromLatin1(key), QStringLiteral("Operations"), true, false)) {
            phrases.append(phrase);
            // The key is lower-cased and simplified, as propose() does with the matched text, so
            // "Squared" and "squared" find the same power.
            powerOfWord.insert(phrase.toLower().simplified(), QString::fromLatin1(power));
        }
    }
    return phrases;
}

} // namespace

// powerWords fills m_powerOfWord while m_words is built, so m_powerOfWord must be constructed
// first; declaration order, not this list, decides that.
PowerSignExtractor::PowerSignExtractor(const Localizer &localizer, StringExtractor &stringExtractor)
    : m_stringExtractor(stringExtractor), m_powerOfWord(), m_words(powerWords(localizer, m_powerOfWord))
{
}

void PowerSignExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // The words are looked for in every line, so that their list is made by the first line
    // extracted and only read afterwards.
    const qsizetype first = proposals.size();
    // The shared phrase list appends the word matches; the loop below replaces each one so that
    // its detail is the word's power. For "x squared", the range of "squared" gets "2".
    m_words.extractions(m_stringExtractor, string, 0, 0, powerWordPiece, proposals);
    for (qsizetype i = first; i < proposals.size(); ++i) {
        const TextRange range = proposals.at(i).range();
        proposals[i] =
            Extraction(range, 0, 0, string, powerWordPiece,
                       m_powerOfWord.value(string.mid(range.location, range.length).toLower().simplified()));
    }
    // Superscript digits are not ASCII, so an ASCII-only line skips their scan.
    if (!scan::holdsNonAscii(string))
        return;
    for (const TextRange &range : scan::superscriptNumbers(string)) {
        // The superscript stretch becomes ASCII digits, the form PowerPiece reads as its detail.
        const QString power =
            scan::superscriptAsAscii(QStringView(string).sliced(range.location, range.length));
        proposals.emplaceBack(range, 0, 0, string, powerSymbolPiece, power);
    }
}

void MultiplyXSymbolExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // The list's phrases carry "*" as their detail.
    m_phrases.extractions(m_stringExtractor, string, -1, 0, operatorWordPiece, proposals);
}

const OperatorExtractor::SymbolPattern &
OperatorExtractor::symbolPattern(qsizetype index, const std::shared_ptr<const Operator> &op)
{
    // The cache grows to hold the operator's slot; new slots start with no operator and are filled
    // below.
    if (m_symbolPatterns.size() <= index)
        m_symbolPatterns.resize(index + 1);
    SymbolPattern &entry = m_symbolPatterns[index];
    // The slot is rebuilt only when a different operator object now sits at this index.
    if (entry.op != op) {
        QStringList escaped;
        escaped.reserve(op->symbols().size());
        bool literal = true;
        std::bitset<128> asciiFirsts;
        QStringList otherSymbols;
        for (const QString &symbol : op->symbols()) {
            escaped << StringExtractor::escapedPattern(symbol);
            // The pattern counts as literal only when every symbol is, taken case-insensitively.
            literal = literal && scan::isLiteral(symbol, true);
            const char16_t first = symbol.isEmpty() ? u'\0' : symbol.front().unicode();
            // Symbols starting with an ASCII unit are marked in the bitset; the others are kept
            // whole for a substring check. An empty symbol is marked under NUL.
            if (first < 128)
                asciiFirsts.set(first);
            else
                otherSymbols.append(symbol);
        }
        entry = SymbolPattern{op, escaped.join(QLatin1Char('|')), literal, asciiFirsts, otherSymbols};
    }
    return entry;
}

void OperatorExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // Records which ASCII units the line holds and whether it holds any other unit, for the
    // pre-check below.
    std::bitset<128> asciiUnits;
    bool otherUnits = false;
    for (const QChar c : string) {
        if (c.unicode() < 128)
            asciiUnits.set(c.unicode());
        else
            otherUnits = true;
    }
    const QList<std::shared_ptr<const Operator>> &operators = m_operatorCollection.operators();
    for (qsizetype i = 0; i < operators.size(); ++i) {
        const Operator &op = *operators.at(i);
        // An empty list never matches (its pattern is empty).
        if (op.symbols().isEmpty())
            continue;
        // Read in place while the operator stays the one the pattern was made for.
        const bool made = i < m_symbolPatterns.size() && m_symbolPatterns.at(i).op == operators.at(i);
        const SymbolPattern &symbols = made ? m_symbolPatterns.at(i) : symbolPattern(i, operators.at(i));
        const QString &id = op.id();
        // Non-literal symbol lists go through the case-insensitive regular expression at priority
        // 10, with the operator's id as detail.
        if (!symbols.literal) {
            m_stringExtractor.regexExtractions(string, symbols.pattern, true, 10, 0, false,
                                               operatorSymbolPiece, id, proposals);
            continue;
        }
        // Most operators are not written in a line: the units it holds rule them out first.
        if ((symbols.asciiFirsts & asciiUnits).none() &&
            (!otherUnits || std::none_of(symbols.otherSymbols.cbegin(), symbols.otherSymbols.cend(),
                                         [&](const QString &symbol) { return string.contains(symbol); })))
            continue;
        scan::Ranges ranges;
        scan::literalPhrases(string, op.symbols(), ranges);
        for (const TextRange &range : ranges)
            proposals.emplaceBack(range, 10, 0, string, operatorSymbolPiece, id);
    }
    // Operator words from the collection's phrase detector are proposed at priority 0, each with
    // the object registered for its phrase.
    m_operatorCollection.phraseDetector().forEachMatch(string, [&](const QString &object,
                                                                   CharacterRange match) {
        const TextRange range = match.toTextRange();
        // An "in" that reads as inch here is not proposed, leaving the stretch to the unit.
        if (object == QLatin1String("in") &&
            QStringView(string).mid(range.location, range.length).compare(u"in", Qt::CaseInsensitive) == 0 &&
            reading::readsAsInch(string, range, m_words))
            return;
        proposals.emplaceBack(range, 0, 0, string, operatorWordPiece, object);
    });
}

void ScalesExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    const qsizetype first = proposals.size();
    // Scale phrases are proposed at priority 0 with secondary priority 0; the loop below changes
    // only those not glued to a digit.
    m_stringExtractor.phraseExtractions(string, m_scaleManager.phraseDetector(), 0, 0, scalePiece, proposals);
    // A compact scale letter apart from its number may be a unit's symbol ("300 K" is kelvin):
    // there it yields to the unit. Glued to the number ("120K", "$5K") it is the scale.
    for (qsizetype i = first; i < proposals.size(); ++i) {
        const Extraction &proposal = proposals.at(i);
        const qsizetype start = proposal.range().location;
        // A digit just before the scale ("120K") keeps the proposal as it was.
        if (start > 0 && string.at(start - 1).isDigit())
            continue;
        // The rewrite sets kApartScaleSecondaryPriority, which the merge compares only after
        // priority and length, so it decides only against proposals equal in both.
        proposals[i] = Extraction(proposal.range(), proposal.priority(), kApartScaleSecondaryPriority, string,
                                  scalePiece, proposal.detail());
    }
}

} // namespace zalt
