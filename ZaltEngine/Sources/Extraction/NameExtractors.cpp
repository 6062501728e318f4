#include "NameExtractors.h"

#include "FunctionManager.h"
#include "Localizer.h"
#include "StringExtractor.h"
#include "UnitManager.h"

#include "ZaltEngine/IsEquatable.h"
#include "ZaltEngine/StringUtilities.h"

namespace zalt {

namespace {

// One extraction (priority 0) per match of `detector`, typed `type`, whose value holds the
// match's object under `key`.
QList<Extraction> objectPieces(const PhraseDetector<QString> &detector, const QString &string,
                               const QString &type, const QString &key)
{
    QList<Extraction> extractions;
    const QList<PhraseMatch<QString>> matches = detector.detect(string);
    for (const PhraseMatch<QString> &match : matches) {
        const TextRange range = match.range.toTextRange();
        extractions.append(
            Extraction(range, 0, 0,
                       Element(Value().with(IsEquatable(match.object), key),
                               AttributedText(StringExtractor::pieceText(string, range), type))));
    }
    return extractions;
}

Element assignmentPiece(const QString &text)
{
    return Element(Value::assignmentMarker(), AttributedText(text, AttributedText::operatorAttributeName));
}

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

QList<Extraction> UnitExtractor::extract(const QString &string, Context &context)
{
    QList<Extraction> extractions =
        objectPieces(m_units.phraseDetector(), string, AttributedText::unitAttributeName, keys::unit);
    // The words of "m2" are "m" and "2", so the squared and cubed phrases ("m 2", "feet 3") are
    // found in "m 2" and "feet 3" too. Written apart, the digits are a number of their own
    // ("5 feet 3 inches"): such a match is read again without them.
    for (qsizetype i = extractions.size() - 1; i >= 0; --i) {
        const TextRange range = extractions.at(i).range();
        const qsizetype kept = detachedDigitsStart(QStringView(string).sliced(range.location, range.length));
        if (kept < 0)
            continue;
        QList<Extraction> shorter = objectPieces(m_units.phraseDetector(), string.mid(range.location, kept),
                                                 AttributedText::unitAttributeName, keys::unit);
        extractions.removeAt(i);
        for (qsizetype j = 0; j < shorter.size(); ++j) {
            const Extraction &piece = shorter.at(j);
            const TextRange moved{piece.range().location + range.location, piece.range().length};
            extractions.insert(
                i + j, Extraction(moved, piece.priority(), piece.secondaryPriority(), piece.element()));
        }
    }
    // By index: a writable walk over an empty list would allocate for it.
    for (qsizetype i = 0; i < extractions.size(); ++i) {
        if (std::optional<Extraction> powered = caretPowered(extractions.at(i), string, context))
            extractions[i] = std::move(*powered);
    }
    return extractions;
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
    return Extraction(range, 11, 0,
                      Element(Value().with(IsEquatable(matches.front().object), keys::unit),
                              AttributedText(StringExtractor::pieceText(string, range),
                                             AttributedText::unitAttributeName)));
}

QList<Extraction> FunctionExtractor::extract(const QString &string, Context &)
{
    return objectPieces(m_functionManager.phraseDetector(), string, AttributedText::functionAttributeName,
                        keys::fn);
}

AssignmentExtractor::AssignmentExtractor(const Localizer &localizer, StringRangeDetector &stringRangeDetector,
                                         StringExtractor &stringExtractor)
    : m_stringRangeDetector(stringRangeDetector), m_stringExtractor(stringExtractor),
      m_phrases(localizer.variants(QStringLiteral("assignment.variants"), QStringLiteral("Operations"), true,
                                   false))
{
}

QList<Extraction> AssignmentExtractor::extract(const QString &string, Context &)
{
    static const QStringList sign{QStringLiteral("=")};
    QList<Extraction> extractions;
    if (string.contains(QLatin1Char('=')))
        extractions = m_stringExtractor.regexExtractions(string, sign, true, 0, 0, assignmentPiece);
    extractions.append(m_phrases.extractions(m_stringExtractor, string, 0, 0, assignmentPiece));
    return extractions;
}

QList<Extraction> VariablesExtractor::extract(const QString &string, Context &context)
{
    // Whether the variables are those the detector was built for, or those and more after them:
    // the "var_" keys holding a value, in the data's order, begin with the keys it was built
    // from. Line contexts are filled from the same document context, so from one line to the
    // next the order stays and a new variable comes last; only the new names are then added
    // (a detector finds the same phrases whatever order they were added in).
    StringRangeDetector &words = m_stringExtractor.stringRangeDetector();
    const Dictionary &data = context.data();
    // Names cut in the set-up's simplified mode differ from those cut in lines: never kept.
    const bool simplified = words.simplifiedWordRangesDetection();
    const bool reusable = m_detector.has_value() && &m_detector->stringRangeDetector() == &words &&
                          !simplified && !m_simplifiedNames;
    if (reusable && data.extendsKeys(m_stamp)) {
        // The same store with keys only added since the last line (a run lends its data to
        // each line): only those are looked at.
        for (auto it = data.iteratorAt(m_stamp.size); it != data.cend(); ++it) {
            if (!it.key().startsWith(Context::varPrefix) || !it.value().value())
                continue;
            m_detector->add(it.key().mid(Context::varPrefix.size()), QString(), true);
            m_keys.append(it.key());
        }
        m_stamp = data.keysStamp();
        if (m_keys.isEmpty())
            return {};
    } else {
        qsizetype count = 0;
        bool extends = reusable;
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            if (!it.key().startsWith(Context::varPrefix) || !it.value().value())
                continue;
            extends = extends && (count >= m_keys.size() || m_keys.at(count) == it.key());
            ++count;
        }
        if (!extends || count < m_keys.size()) {
            m_keys.clear();
            m_detector.emplace(words);
        }
        if (count > m_keys.size()) {
            qsizetype index = 0;
            for (auto it = data.cbegin(); it != data.cend(); ++it) {
                if (!it.key().startsWith(Context::varPrefix) || !it.value().value())
                    continue;
                if (index++ < m_keys.size())
                    continue;
                m_detector->add(it.key().mid(Context::varPrefix.size()), QString(), true);
                m_keys.append(it.key());
            }
        }
        m_stamp = data.keysStamp();
        if (count == 0) {
            m_simplifiedNames = simplified;
            return {};
        }
    }
    m_simplifiedNames = simplified;

    return m_stringExtractor.phraseExtractions(
        string, *m_detector, 0, 10, [&context](const QString &stretch) -> std::optional<Element> {
            const QString name = stretch.toLower();
            std::optional<Value> value = context.getVariable(name);
            if (!value || context.isHiddenVariable(name))
                return std::nullopt;
            context.addDependencyOn(Context::varPrefix + name);
            return Element(std::move(*value), AttributedText(stretch, AttributedText::variableAttributeName));
        });
}

} // namespace zalt
