#include "Extraction/DateExtractor.h"

#include "Core/Localizer.h"
#include "Dates/DateRecognizer.h"
#include "Extraction/LiteralScanner.h"
#include "Extraction/StringExtractor.h"
#include "Reading/Refusal.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace zalt {

namespace {

// Lines up to this long are copied for the detector into a string kept per thread.
constexpr qsizetype kKeptCopyLength = 1024;

// The date or time (the detail) for the stretch as written: a moment where it names a time of
// day, else a day alone.
class DatePiece final : public ElementMaker {
public:
    explicit constexpr DatePiece(bool timeOfDay) : m_timeOfDay(timeOfDay) {}
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override
    {
        return Element(m_timeOfDay ? Value::fromDate(*detail.date()) : Value::fromDay(*detail.date()),
                       AttributedText(line, range, AttributedText::numberAttributeName));
    }

private:
    bool m_timeOfDay;
};
const DatePiece momentPiece{true};
const DatePiece dayPiece{false};

// A numeric date that names no day.
class MistypedDatePiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &) const override
    {
        return Element(refused(Refusal::NoSuchDate),
                       AttributedText(line, range, AttributedText::numberAttributeName));
    }
};
const MistypedDatePiece mistypedDatePiece;

} // namespace

DateExtractor::DateExtractor(const Localizer &localizer, StringExtractor &stringExtractor,
                             std::shared_ptr<const DateDetector> detector)
    : m_stringExtractor(stringExtractor), m_detector(std::move(detector))
{
    for (const QString &phrase :
         localizer.variants(QStringLiteral("hour.variants"), QStringLiteral("Time"), true, true)) {
        const QString words = wordsOf(phrase);
        if (words.size() > 2)
            m_hourPhrases.append(words.sliced(1, words.size() - 2));
    }
}

QString DateExtractor::wordsOf(QStringView text)
{
    QString words(1, u' ');
    enum { None, Letters, Digits } run = None;
    for (const QChar c : text) {
        const bool letter = c.isLetter() || (run == Letters && c.isMark());
        const bool digit = !letter && c.isDigit();
        const auto kind = letter ? Letters : digit ? Digits : None;
        if (kind != run && run != None)
            words.append(u' ');
        if (kind != None)
            words.append(c.toLower());
        run = kind;
    }
    if (run != None)
        words.append(u' ');
    return words;
}

bool DateExtractor::namesHours(QStringView stretch) const
{
    if (m_hourPhrases.isEmpty())
        return false;
    const QString words = wordsOf(stretch);
    for (const QString &phrase : m_hourPhrases) {
        const qsizetype at = words.indexOf(phrase);
        // Whole words only: the phrase must sit between two of the separating spaces.
        for (qsizetype from = at; from >= 0; from = words.indexOf(phrase, from + 1)) {
            if (words.at(from - 1) == u' ' && words.at(from + phrase.size()) == u' ')
                return true;
        }
    }
    return false;
}

void DateExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    if (!m_detector)
        return;
    const QList<TextRange> numericDates = scan::numericDates(string);
    // The line as the detector reads it, its signs written over: at the first sign, a copy in a
    // string kept for the next line, so that most lines allocate nothing for it (kept short: a
    // long line gets a copy of its own).
    QString longCopy;
    const QString *detection = &string;
    const char16_t *units = QStringView(string).utf16();
    char16_t *written = nullptr;
    for (qsizetype i = 0; i < string.size(); ++i) {
        if (units[i] == u'-' || units[i] == u'+') {
            if (!written) {
                QString &copy = string.size() <= kKeptCopyLength ? m_copy : longCopy;
                copy.resize(string.size());
                written = reinterpret_cast<char16_t *>(copy.data());
                std::memcpy(written, units, static_cast<size_t>(string.size()) * sizeof(char16_t));
                detection = &copy;
            }
            written[i] = u'*';
        }
    }
    const QString &detectionText = *detection;
    if (written) {
        // The hyphens inside a numeric date ("2026-01-15") are the date's own.
        for (const TextRange &date : numericDates) {
            for (qsizetype i = date.location; i < date.end(); ++i) {
                if (units[i] == u'-')
                    written[i] = u'-';
            }
        }
    }
    // Looked up by place rather than scanned once per date: a long line holds many of each.
    QVarLengthArray<qint64, 8> numericStarts;
    for (const TextRange &date : numericDates)
        numericStarts.append(date.location);
    std::sort(numericStarts.begin(), numericStarts.end());
    QVarLengthArray<TextRange, 8> read;
    const QList<RecognizedDate> dates = m_detector->detect(detectionText);
    for (const RecognizedDate &found : dates) {
        const TextRange range = found.range;
        if (namesHours(QStringView(detectionText).sliced(range.location, range.length)))
            continue;
        const bool numeric = std::binary_search(numericStarts.begin(), numericStarts.end(), range.location);
        const bool hasColon = QStringView(string).sliced(range.location, range.length).contains(u':');
        const qint64 priority = hasColon || numeric ? 30 : 0;
        proposals.emplaceBack(range, priority, 0, string, found.timeOfDay ? momentPiece : dayPiece,
                              found.date);
        read.append(range);
    }
    // A numeric date with a four-digit year that names no day ("2/30/2026", "2026-13-01", a day
    // and month in another order than the locale's) is a mistyped date: an error piece, so that
    // the line shows nothing rather than the division or subtraction its signs also write.
    // A read date overlaps one that starts before the numeric date's end and ends after its
    // start: by start, the furthest end among a read date and those before it answers that.
    std::sort(read.begin(), read.end(),
              [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    QVarLengthArray<qint64, 8> furthestEnd(read.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        furthestEnd[i] = std::max(read[i].end(), i > 0 ? furthestEnd[i - 1] : read[i].end());
    for (const TextRange &date : numericDates) {
        const auto startingBefore = std::partition_point(
            read.begin(), read.end(), [&](const TextRange &range) { return range.location < date.end(); });
        const qsizetype before = startingBefore - read.begin();
        if (before > 0 && furthestEnd[before - 1] > date.location)
            continue;
        proposals.emplaceBack(date, 30, 0, string, mistypedDatePiece);
    }
}

} // namespace zalt
