#pragma once

#include "Extraction/Extractor.h"

#include <QStringList>

#include <memory>

namespace zalt {

class DateDetector;
class Localizer;
class StringExtractor;

// Dates and times written in a line: one "num" piece per stretch the date detector finds, whose
// value is the date (Value::fromDate). Priority 0, or 30 when the stretch holds ":", so that a
// time such as "10:30" wins over the label "10:", or when it starts with a numeric date with a
// four-digit year ("1/15/2026", "15.01.2026", "2026-01-15"), so that it wins over the division
// and subtraction written with the same signs; a short form ("3/4") stays arithmetic. Such a
// date that names no day ("2/30/2026") is a piece of Refusal::NoSuchDate with priority 30: a
// mistyped date shows nothing rather than a quotient.
//
// The detector reads the line with every "-" and "+" written as "*" (same length, so every
// position stays), which keeps "today - 3 days" from reading as a date range; only the hyphens
// of a numeric date with a four-digit year ("2026-01-15") stay. The piece's text is the line's own stretch. A
// stretch one of whose words is an hour phrase (table "Time", key "hour.variants", such as "3 hours") is a
// duration, not a date, and gives no piece; words are compared whole, so "h" does not refuse
// "March 5" or "Thursday".
//
// Without a detector there are no pieces. Keeps no state between calls; runs on the evaluating
// thread.
class DateExtractor final : public Extractor {
public:
    DateExtractor(const Localizer &localizer, StringExtractor &stringExtractor,
                  std::shared_ptr<const DateDetector> detector);

    StringExtractor &stringExtractor() const { return m_stringExtractor; }
    const std::shared_ptr<const DateDetector> &detector() const { return m_detector; }
    // Lower-cased, each written as its words joined by single spaces.
    const QStringList &hourPhrases() const { return m_hourPhrases; }

    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

    // The words of `text` (runs of letters, runs of digits), lower-cased and joined by single
    // spaces, with a space before and after: " 3 hours ".
    static QString wordsOf(QStringView text);

private:
    bool namesHours(QStringView stretch) const;

    StringExtractor &m_stringExtractor;
    std::shared_ptr<const DateDetector> m_detector;
    QStringList m_hourPhrases;
    // A short line with its signs written over, kept for the next line.
    QString m_copy;
};

} // namespace zalt
