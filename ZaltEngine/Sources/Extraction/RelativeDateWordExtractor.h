#pragma once

#include "Extraction/Extractor.h"
#include "Extraction/FixedPhraseList.h"

#include <QHash>

namespace zalt {

class Localizer;
class StringExtractor;

// A word that measures a duration from a day or the present moment ("3 days ago", "2 weeks from
// today", "1 month from now"): its phrases are the "Dates" table's under `key` + ".variants".
struct RelativeDateWord {
    const char *key;
    // +1 after the day, -1 before it.
    int sign;
    // The function table's day or moment it counts from; null for "ago": today for a whole
    // number of days, the present moment otherwise.
    const char *from;
};
inline constexpr RelativeDateWord kRelativeDateWords[] = {
    {"ago", -1, nullptr},
    {"from_today", 1, "today"},
    {"from_now", 1, "time"},
    {"from_tomorrow", 1, "tomorrow"},
    {"from_yesterday", 1, "yesterday"},
    {"before_today", -1, "today"},
    {"before_now", -1, "time"},
    {"before_tomorrow", -1, "tomorrow"},
    {"before_yesterday", -1, "yesterday"},
    {"after_today", 1, "today"},
    {"after_now", 1, "time"},
    {"after_tomorrow", 1, "tomorrow"},
    {"after_yesterday", 1, "yesterday"},
};

// The words of kRelativeDateWords, as whole words: "fn" pieces holding "relative_date" = the
// word's key. Priority 0: "from today" is longer than the function word "today" inside it. The
// phrases are read once, when the extractor is built.
class RelativeDateWordExtractor final : public Extractor {
public:
    RelativeDateWordExtractor(const Localizer &localizer, StringExtractor &stringExtractor);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    StringExtractor &m_stringExtractor;
    // Each phrase, lower-cased with single spaces, to its kind; filled with the list below.
    QHash<QString, QString> m_kindOfPhrase;
    FixedPhraseList m_phrases;
};

} // namespace zalt
