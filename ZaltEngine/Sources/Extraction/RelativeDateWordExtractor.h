#pragma once

#include "Extractor.h"
#include "FixedPhraseList.h"

#include <QHash>

namespace zalt {

class Localizer;
class StringExtractor;

// The words that measure a duration from the present ("3 days ago", "2 weeks from today",
// "1 month from now"): the phrases of the "Dates" table under "ago.variants", "from_today.variants"
// and "from_now.variants", as whole words, give "fn" pieces holding "relative_date" = "ago",
// "from_today" or "from_now". Priority 0: "from today" is longer than the function word "today"
// inside it. The phrases are read once, when the extractor is built.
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
