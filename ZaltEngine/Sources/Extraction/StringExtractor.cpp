#include "Extraction/StringExtractor.h"

#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"
#include "Extraction/LiteralScanner.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace zalt {

StringExtractor::StringExtractor(StringRangeDetector &stringRangeDetector)
    : m_stringRangeDetector(stringRangeDetector)
{
}

void StringExtractor::phraseExtractions(const QString &text, const QStringList &phrases, qint64 priority,
                                        qint64 secondaryPriority, const ElementMaker &maker,
                                        const IsEquatable &detail, QList<Extraction> &into) const
{
    if (phrases.isEmpty())
        return;
    PhraseDetector<QString> detector(m_stringRangeDetector);
    for (const QString &phrase : phrases)
        detector.add(phrase, QString(), true);
    const QList<PhraseMatch<QString>> matches = detector.detect(text);
    for (const PhraseMatch<QString> &match : matches)
        into.emplaceBack(match.range.toTextRange(), priority, secondaryPriority, text, maker, detail);
}

void StringExtractor::phraseExtractions(const QString &text, const PhraseDetector<QString> &detector,
                                        qint64 priority, qint64 secondaryPriority, const ElementMaker &maker,
                                        QList<Extraction> &into) const
{
    detector.forEachMatch(text, [&](const QString &object, CharacterRange range) {
        into.emplaceBack(range.toTextRange(), priority, secondaryPriority, text, maker, object);
    });
}

void StringExtractor::regexExtractions(const QString &text, const QString &pattern, bool caseInsensitive,
                                       qint64 priority, qint64 secondaryPriority, bool captureGroups,
                                       const ElementMaker &maker, const IsEquatable &detail,
                                       QList<Extraction> &into) const
{
    for (const CharacterRange &match :
         m_stringRangeDetector.regexRanges(text, pattern, caseInsensitive, captureGroups))
        into.emplaceBack(match.toTextRange(), priority, secondaryPriority, text, maker, detail);
}

void StringExtractor::regexExtractions(const QString &text, const QStringList &phrases, bool caseInsensitive,
                                       qint64 priority, qint64 secondaryPriority, const ElementMaker &maker,
                                       const IsEquatable &detail, QList<Extraction> &into) const
{
    // Phrases without case variants or pattern white space are found by a plain scan, with
    // the same matches and no pattern to build, run and cache.
    if (!phrases.isEmpty() && std::all_of(phrases.cbegin(), phrases.cend(), [&](const QString &phrase) {
            return scan::isLiteral(phrase, caseInsensitive);
        })) {
        const QList<TextRange> ranges = scan::literalPhrases(text, phrases);
        for (const TextRange &range : ranges)
            into.emplaceBack(range, priority, secondaryPriority, text, maker, detail);
        return;
    }
    QStringList escaped;
    escaped.reserve(phrases.size());
    for (const QString &phrase : phrases)
        escaped << escapedPattern(phrase);
    regexExtractions(text, escaped.join(QLatin1Char('|')), caseInsensitive, priority, secondaryPriority,
                     false, maker, detail, into);
}

QString StringExtractor::escapedPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Every ASCII character that is not a letter or digit may be escaped in ICU patterns;
        // this also keeps white space and "#" literal under the comments option.
        const bool plain =
            u >= 0x80 || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!plain)
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString StringExtractor::pieceText(const QString &text, TextRange range)
{
    if (range.length == 1 && range.location >= 0 && range.location < text.size()) {
        const char16_t unit = text.at(range.location).unicode();
        if (unit < 0x80) {
            static const std::array<QString, 0x80> singles = [] {
                std::array<QString, 0x80> strings;
                for (char16_t u = 0; u < 0x80; ++u)
                    strings[u] = QString(QChar(u));
                return strings;
            }();
            return singles[unit];
        }
    }
    return text.mid(range.location, range.length);
}

namespace {

// A proposal as the merge ranks it: copies of its keys, since a long line's proposals are too many
// for the cache and a sort that read them at each comparison would wait on memory. Its index in
// the list breaks ties as a stable sort would.
struct Candidate {
    qint64 priority;
    qint64 length;
    qint64 secondaryPriority;
    qint64 location;
    qsizetype index;
};

// The order in which candidates are tried.
bool triedBefore(const Candidate &a, const Candidate &b)
{
    if (a.priority != b.priority)
        return a.priority > b.priority;
    if (a.length != b.length)
        return a.length > b.length;
    if (a.secondaryPriority != b.secondaryPriority)
        return a.secondaryPriority > b.secondaryPriority;
    if (a.location != b.location)
        return a.location < b.location;
    return a.index < b.index;
}

// Puts the candidates that lie within a line of `length` in the order triedBefore() gives, and
// drops the others (the merge skips them). Two stable placements by counting: by place, then
// by kind (priority, length, secondary priority). A line has a handful of kinds, and
// consecutive candidates are mostly of one kind, so the kinds cost few look-ups.
void rankByCounting(QVarLengthArray<Candidate, 32> &candidates, qint64 length)
{
    QVarLengthArray<qsizetype, 256> next(length + 2, 0);
    qsizetype inside = 0;
    for (const Candidate &c : candidates) {
        if (c.location >= 0 && c.length >= 0 && c.location + c.length <= length) {
            ++next[c.location + 1];
            ++inside;
        }
    }
    for (qint64 place = 1; place <= length + 1; ++place)
        next[place] += next[place - 1];
    QVarLengthArray<Candidate, 32> byPlace(inside);
    for (const Candidate &c : candidates) {
        if (c.location >= 0 && c.length >= 0 && c.location + c.length <= length)
            byPlace[next[c.location]++] = c;
    }

    using Kind = std::tuple<qint64, qint64, qint64>;
    const auto kindOf = [](const Candidate &c) { return Kind{c.priority, c.length, c.secondaryPriority}; };
    // Kinds in the order they are tried: the higher ranks first.
    std::map<Kind, qsizetype, std::greater<Kind>> kinds;
    QVarLengthArray<qsizetype, 32> kindAt(inside);
    std::optional<Kind> last;
    qsizetype lastKind = 0;
    for (qsizetype i = 0; i < inside; ++i) {
        const Kind kind = kindOf(byPlace[i]);
        if (kind != last) {
            lastKind = kinds.emplace(kind, static_cast<qsizetype>(kinds.size())).first->second;
            last = kind;
        }
        kindAt[i] = lastKind;
    }
    QVarLengthArray<qsizetype, 16> start(static_cast<qsizetype>(kinds.size()) + 1, 0);
    QVarLengthArray<qsizetype, 16> rank(static_cast<qsizetype>(kinds.size()));
    qsizetype r = 0;
    for (const auto &[kind, id] : kinds)
        rank[id] = r++;
    for (qsizetype i = 0; i < inside; ++i)
        ++start[rank[kindAt[i]] + 1];
    for (qsizetype k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    candidates.resize(inside);
    for (qsizetype i = 0; i < inside; ++i)
        candidates[start[rank[kindAt[i]]]++] = byPlace[i];
}

} // namespace

MutableElementList StringExtractor::elementList(const QString &text,
                                                const QList<Extraction> &extractions) const
{
    const qint64 length = text.size();
    QVarLengthArray<Candidate, 32> sorted(extractions.size());
    for (qsizetype i = 0; i < extractions.size(); ++i) {
        const Extraction &extraction = extractions[i];
        sorted[i] = Candidate{extraction.priority(), extraction.range().length,
                              extraction.secondaryPriority(), extraction.range().location, i};
    }
    // A few candidates are sorted; a long line's are placed by counting, in linear time.
    constexpr qsizetype directSort = 64;
    if (sorted.size() <= directSort)
        std::sort(sorted.begin(), sorted.end(), triedBefore);
    else
        rankByCounting(sorted, length);

    // Which characters accepted extractions cover, and where accepted empty ones sit: a
    // candidate overlaps an accepted extraction when it starts on a covered character or
    // spans a character that one covers or a place where an empty one sits.
    QVarLengthArray<bool, 256> covered(length, false);
    QVarLengthArray<bool, 256> emptyAt(length + 1, false);
    struct Accepted {
        qsizetype index;
        qint64 location;
        qsizetype next;
    };
    QVarLengthArray<Accepted, 32> accepted;
    for (const Candidate &candidate : sorted) {
        const qint64 s = candidate.location;
        const qint64 e = s + candidate.length;
        if (s < 0 || e < s || e > length)
            continue;
        bool conflicts = s < length && covered[s];
        for (qint64 i = s + 1; i < e && !conflicts; ++i)
            conflicts = covered[i] || emptyAt[i];
        if (conflicts)
            continue;
        if (s == e)
            emptyAt[s] = true;
        for (qint64 i = s; i < e; ++i)
            covered[i] = true;
        accepted.append(Accepted{candidate.index, s, 0});
    }
    // The accepted ones by where they start, in the order of their acceptance, which decides
    // between those that start at one place (an empty one and another): a chain per place.
    constexpr qsizetype none = -1;
    QVarLengthArray<qsizetype, 256> firstAt(length + 1, none);
    for (qsizetype at = accepted.size() - 1; at >= 0; --at) {
        accepted[at].next = firstAt[accepted[at].location];
        firstAt[accepted[at].location] = at;
    }

    QList<Element> elements;
    elements.reserve(2 * accepted.size() + 1);
    qint64 cursor = 0;
    // Every piece reads its characters from the line: the stretches between extractions are
    // made so, and an extraction's piece that spells its stretch is moved onto the line.
    const auto plain = [&](qint64 from, qint64 to) {
        elements.emplaceBack(Value(), AttributedText(text, TextRange{from, to - from}));
    };
    // Nothing starts inside an accepted extraction: the places after its start are skipped.
    for (qint64 s = 0; s <= length; s = std::max(s + 1, cursor)) {
        for (qsizetype at = firstAt[s]; at != none; at = accepted[at].next) {
            const Extraction &extraction = extractions[accepted[at].index];
            if (cursor < s)
                plain(cursor, s);
            elements.append(extraction.takeElement());
            elements.last().shareCharacters(text, s);
            cursor = s + extraction.range().length;
        }
    }
    if (cursor < length)
        plain(cursor, length);
    return MutableElementList(ElementList(std::move(elements)));
}

Element KeyedPiece::element(const QString &line, TextRange range, const IsEquatable &detail) const
{
    return Element(Value().with(detail, *m_key), AttributedText(line, range, *m_type));
}

Element PlainPiece::element(const QString &line, TextRange range, const IsEquatable &) const
{
    return Element(Value(), AttributedText(line, range));
}

} // namespace zalt
