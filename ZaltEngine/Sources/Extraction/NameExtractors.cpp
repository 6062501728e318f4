#include "Extraction/NameExtractors.h"

#include "Core/Localizer.h"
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
    Names &names = m_names;
    // Whether the variables are those the detector was built for, or those and more after them:
    // the "var_" keys holding a value, in the data's order, begin with the keys it was built
    // from. Line contexts are filled from the same document context, so from one line to the
    // next the order stays and a new variable comes last; only the new names are then added
    // (a detector finds the same phrases whatever order they were added in).
    StringRangeDetector &words = m_stringExtractor.stringRangeDetector();
    const Dictionary &data = context.data();
    // Names cut in the set-up's simplified mode differ from those cut in lines: never kept.
    const bool simplified = words.simplifiedWordRangesDetection();
    const bool reusable = names.detector.has_value() && &names.detector->stringRangeDetector() == &words &&
                          !simplified && !names.simplifiedNames;
    if (reusable && data.extendsKeys(names.stamp)) {
        // The same store with keys only added since the last line (a run lends its data to
        // each line): only those are looked at.
        for (auto it = data.iteratorAt(names.stamp.size); it != data.cend(); ++it) {
            if (!it.key().startsWith(Context::varPrefix) || !it.value().value())
                continue;
            names.detector->add(it.key().mid(Context::varPrefix.size()), QString(), true);
            names.keys.append(it.key());
        }
        names.stamp = data.keysStamp();
        if (names.keys.isEmpty())
            return;
    } else {
        qsizetype count = 0;
        bool extends = reusable;
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            if (!it.key().startsWith(Context::varPrefix) || !it.value().value())
                continue;
            extends = extends && (count >= names.keys.size() || names.keys.at(count) == it.key());
            ++count;
        }
        if (!extends || count < names.keys.size()) {
            names.keys.clear();
            names.detector.emplace(words);
        }
        if (count > names.keys.size()) {
            qsizetype index = 0;
            for (auto it = data.cbegin(); it != data.cend(); ++it) {
                if (!it.key().startsWith(Context::varPrefix) || !it.value().value())
                    continue;
                if (index++ < names.keys.size())
                    continue;
                names.detector->add(it.key().mid(Context::varPrefix.size()), QString(), true);
                names.keys.append(it.key());
            }
        }
        names.stamp = data.keysStamp();
        if (count == 0) {
            names.simplifiedNames = simplified;
            return;
        }
    }
    names.simplifiedNames = simplified;

    // The detector finds a name of several words whatever white space parts them, and a name is
    // then read as written: "net price" is found as "net  price" but names no variable unless
    // "net price" is one. Such a match gives nothing and does not hide the names within it (the
    // line reads as if the other spelling were not there): what a line reads then hangs only on
    // the names spelled as in the line, which is what its dependencies record.
    QVarLengthArray<NameFound, 8> found;
    bool missed = false;
    names.detector->forEachMatch(string, [&](const QString &, CharacterRange match) {
        const TextRange range = match.toTextRange();
        QString name = StringExtractor::pieceText(string, range).toLower();
        std::optional<Value> value = context.getVariable(name);
        missed = missed || !value;
        found.append(NameFound{range, std::move(name), std::move(value)});
    });
    if (missed)
        found = namesAsWritten(string, context, names.detector->maxWordsLookup());
    for (NameFound &name : found) {
        if (!name.value || context.isHiddenVariable(name.name))
            continue;
        context.addDependencyOn(Context::varPrefix + name.name);
        proposals.emplaceBack(name.range, 0, 10, string, variablePiece, std::move(*name.value));
    }
}

QVarLengthArray<VariablesExtractor::NameFound, 8>
VariablesExtractor::namesAsWritten(const QString &string, const Context &context, qsizetype maxWords) const
{
    // The detector's rule, from each word the longest name not covered by the one before, with
    // only the names the stretch spells as written.
    QVarLengthArray<NameFound, 8> found;
    const QList<TextRange> words = m_stringExtractor.stringRangeDetector().wordTextRanges(string);
    for (qsizetype first = 0; first < words.size();) {
        const qsizetype start = words.at(first).location;
        qsizetype last = std::min(words.size(), first + maxWords) - 1;
        for (; last >= first; --last) {
            const TextRange range{start, words.at(last).end() - start};
            QString name = StringExtractor::pieceText(string, range).toLower();
            if (std::optional<Value> value = context.getVariable(name)) {
                found.append(NameFound{range, std::move(name), std::move(value)});
                break;
            }
        }
        first = last >= first ? last + 1 : first + 1;
    }
    return found;
}

} // namespace zalt
