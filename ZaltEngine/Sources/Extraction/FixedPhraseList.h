#pragma once

#include "PhraseDetector.h"
#include "StringExtractor.h"
#include "StringRangeDetector.h"

#include <optional>

namespace zalt {

// A phrase list that never changes, looked up in every line. It gives what
// StringExtractor::phraseExtractions gives for the list, but registers the phrases once: the
// first time it is used outside the set-up (whose simplified word cutting would normalise
// phrases differently from the lines). Used from one thread at a time, like its extractor.
class FixedPhraseList {
public:
    explicit FixedPhraseList(QStringList phrases) : m_phrases(std::move(phrases)) {}

    const QStringList &phrases() const { return m_phrases; }

    QList<Extraction> extractions(const StringExtractor &extractor, const QString &text, qint64 priority,
                                  qint64 secondaryPriority, const StringExtractor::ElementFunction &element)
    {
        if (m_phrases.isEmpty())
            return {};
        StringRangeDetector &words = extractor.stringRangeDetector();
        if (words.simplifiedWordRangesDetection())
            return extractor.phraseExtractions(text, m_phrases, priority, secondaryPriority, element);
        if (!m_detector || &m_detector->stringRangeDetector() != &words) {
            m_detector.emplace(words);
            for (const QString &phrase : m_phrases)
                m_detector->add(phrase, QString(), true);
        }
        return extractor.phraseExtractions(text, *m_detector, priority, secondaryPriority, element);
    }

private:
    QStringList m_phrases;
    std::optional<PhraseDetector<QString>> m_detector;
};

} // namespace zalt
