#include "Extraction/NameExtractors.h"

#include "Core/Localizer.h"
#include "Core/VariableKeys.h"
#include "Extraction/StringExtractor.h"
#include "Functions/FunctionManager.h"
#include "Units/UnitManager.h"
#include "ZaltEngine/IsEquatable.h"
#include "ZaltEngine/StringUtilities.h"

namespace zalt {

namespace {

const KeyedPiece unitPiece{AttributedText::unitAttributeName, keys::unit};
const KeyedPiece functionPiece{AttributedText::functionAttributeName, keys::fn};

// One extraction (priority 0) per match of `detector` in `string`, whose detail is the match's
// object; the ranges are moved by `offset` into `line`, of which `string` is a stretch.
void objectPieces(const PhraseDetector<QString> &detector, const QString &string, const QString &line,
                  qsizetype offset, const ElementMaker &maker, QList<Extraction> &proposals)
{
    detector.forEachMatch(string, [&](const QString &object, CharacterRange match) {
        const TextRange range = match.toTextRange();
        proposals.emplaceBack(TextRange{range.location + offset, range.length}, 0, 0, line, maker, object);
    });
}

class AssignmentPiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &) const override
    {
        return Element(Value::assignmentMarker(),
                       AttributedText(line, range, AttributedText::operatorAttributeName));
    }
};
const AssignmentPiece assignmentPiece;

// A variable's stored value (the detail) for the stretch as written.
class VariablePiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override
    {
        return Element(*detail.value(), AttributedText(line, range, AttributedText::variableAttributeName));
    }
};
const VariablePiece variablePiece;

// Where a match's last word is a run of ASCII digits set apart by white space, the UTF-16
// offset of the white space before it (relative to the match); -1 otherwise.
qsizetype detachedDigitsStart(QStringView stretch)
{
    qsizetype digits = stretch.size();
    while (digits > 0 && stretch[digits - 1] >= u'0' && stretch[digits - 1] <= u'9')
        --digits;
    if (digits == stretch.size() || digits == 0 || !isWhitespaceOrNewline(stretch[digits - 1].unicode()))
        return -1;
    qsizetype space = digits;
    while (space > 0 && isWhitespaceOrNewline(stretch[space - 1].unicode()))
        --space;
    return space;
}

} // namespace

void UnitExtractor::propose(const QString &string, Context &context, QList<Extraction> &proposals)
{
    const qsizetype first = proposals.size();
    objectPieces(m_units.phraseDetector(), string, string, 0, unitPiece, proposals);
    // The words of "m2" are "m" and "2", so the squared and cubed phrases ("m 2", "feet 3") are
    // found in "m 2" and "feet 3" too. Written apart, the digits are a number of their own
    // ("5 feet 3 inches"): such a match is read again without them.
    for (qsizetype i = proposals.size() - 1; i >= first; --i) {
        const TextRange range = proposals.at(i).range();
        const qsizetype kept = detachedDigitsStart(QStringView(string).sliced(range.location, range.length));
        if (kept < 0)
            continue;
        QList<Extraction> shorter;
        objectPieces(m_units.phraseDetector(), string.mid(range.location, kept), string, range.location,
                     unitPiece, shorter);
        proposals.removeAt(i);
        for (qsizetype j = 0; j < shorter.size(); ++j)
            proposals.insert(i + j, shorter.at(j));
    }
    for (qsizetype i = first; i < proposals.size(); ++i) {
        // Only a unit followed by "^" can be powered: most are not asked.
        const qsizetype end = proposals.at(i).range().end();
        if (end >= string.size() || string[end] != u'^')
            continue;
        if (std::optional<Extraction> powered = caretPowered(proposals.at(i), string, context))
            proposals[i] = std::move(*powered);
    }
}

std::optional<Extraction> UnitExtractor::caretPowered(const Extraction &unit, const QString &string,
                                                      Context &context) const
{
    // "m^2", "ft^3": a caret power glued to a unit names its square or cube, as "m2" does, so
    // "5 m^2" is five square metres, not (5 m)² shown as 25 m. A variable of that name keeps
    // its power.
    const qsizetype end = unit.range().end();
    if (end + 2 > string.size() || string[end] != u'^' ||
        (string[end + 1] != u'2' && string[end + 1] != u'3'))
        return std::nullopt;
    if (end + 2 < string.size() && (string[end + 2].isLetterOrNumber() || string[end + 2] == u'.'))
        return std::nullopt;
    const QString written = string.mid(unit.range().location, unit.range().length);
    if (context.getVariable(written.toLower()))
        return std::nullopt;
    // The powered unit is the one its digit form names ("m" + "2").
    const QString digitForm = written + string[end + 1];
    const QList<PhraseMatch<QString>> matches = m_units.phraseDetector().detect(digitForm);
    if (matches.size() != 1 || matches.front().range.toTextRange() != TextRange{0, digitForm.size()})
        return std::nullopt;
    // Above the "^" operator symbol (priority 10).
    const TextRange range{unit.range().location, unit.range().length + 2};
    return Extraction(range, 11, 0, string, unitPiece, matches.front().object);
}

void FunctionExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    objectPieces(m_functionManager.phraseDetector(), string, string, 0, functionPiece, proposals);
}

AssignmentExtractor::AssignmentExtractor(const Localizer &localizer, StringRangeDetector &stringRangeDetector,
                                         StringExtractor &stringExtractor)
    : m_stringRangeDetector(stringRangeDetector), m_stringExtractor(stringExtractor),
      m_phrases(localizer.variants(QStringLiteral("assignment.variants"), QStringLiteral("Operations"), true,
                                   false))
{
}

void AssignmentExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    static const QStringList sign{QStringLiteral("=")};
    if (string.contains(QLatin1Char('=')))
        m_stringExtractor.regexExtractions(string, sign, true, 0, 0, assignmentPiece, IsEquatable(),
                                           proposals);
    m_phrases.extractions(m_stringExtractor, string, 0, 0, assignmentPiece, proposals);
}

void VariablesExtractor::propose(const QString &string, Context &context, QList<Extraction> &proposals)
{
    // From each word, the longest run of up to kMaxNameWords words that names a variable as
    // written, then on after its last word: each run is looked up in the line's data, so that a
    // variable costs nothing here beyond its entry there. A run that names no variable as written
    // names nothing, however its words are spaced.
    const QList<TextRange> words = m_stringExtractor.stringRangeDetector().wordTextRanges(string);
    if (words.isEmpty())
        return;
    const Dictionary &data = context.data();
    const Names &known = names(data);
    VariableKeys keys(string);
    for (qsizetype first = 0; first < words.size();) {
        const qsizetype start = words.at(first).location;
        qsizetype last = std::min(words.size(), first + kMaxNameWords) - 1;
        const Value *value = nullptr;
        if (!keys.startsKnown(start) || known.mayStartWith(keys.loweredAt(start))) {
            for (; last >= first; --last) {
                if (keys.keyLength(start, words.at(last).end()) > known.longestKey)
                    continue;
                const IsEquatable *found = data.find(keys.key(start, words.at(last).end()));
                if (found && (value = found->value()))
                    break;
            }
        }
        if (!value) {
            ++first;
            continue;
        }
        const TextRange range{start, words.at(last).end() - start};
        const QString name = StringExtractor::pieceText(string, range).toLower();
        if (!context.isHiddenVariable(name)) {
            context.addDependencyOn(Context::varPrefix + name);
            proposals.emplaceBack(range, 0, 10, string, variablePiece, *value);
        }
        first = last + 1;
    }
}

const VariablesExtractor::Names &VariablesExtractor::names(const Dictionary &data)
{
    qsizetype from = m_stamp.size;
    if (!data.extendsKeys(m_stamp)) {
        from = 0;
        m_names = Names();
    }
    const qsizetype prefix = Context::varPrefix.size();
    for (auto it = data.iteratorAt(from); it != data.cend(); ++it) {
        const QString &key = it.key();
        if (key.size() <= prefix || !key.startsWith(Context::varPrefix) || !it.value().value())
            continue;
        m_names.longestKey = std::max(m_names.longestKey, key.size());
        m_names.starts.set(std::min<size_t>(key.at(prefix).unicode(), 128));
    }
    m_stamp = data.keysStamp();
    return m_names;
}

} // namespace zalt
