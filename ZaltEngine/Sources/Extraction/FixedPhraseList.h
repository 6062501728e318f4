#pragma once

#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"
#include "Extraction/StringExtractor.h"

#include <optional>

namespace zalt {

// A phrase list that never changes, looked up in every line. It gives what
// StringExtractor::phraseExtractions gives for the list, but registers the phrases once: the
// first time it is used outside the set-up (whose simplified word cutting would normalise
// phrases differently from the lines). Every proposal has the list's `object` as its detail.
// Used from one thread at a time, like its extractor.
class FixedPhraseList {
public:
    explicit FixedPhraseList(QStringList phrases, QString object = QString())
        : m_phrases(std::move(phrases)), m_object(std::move(object))
    {
    }

    const QStringList &phrases() const { return m_phrases; }

    void extractions(const StringExtractor &extractor, const QString &text, qint64 priority,
                     qint64 secondaryPriority, const ElementMaker &maker, QList<Extraction> &into)
    {
        if (m_phrases.isEmpty())
            return;
        StringRangeDetector &words = extractor.stringRangeDetector();
        if (words.simplifiedWordRangesDetection()) {
            extractor.phraseExtractions(text, m_phrases, priority, secondaryPriority, maker, m_object, into);
            return;
        }
        if (!m_detector || &m_detector->stringRangeDetector() != &words) {
            m_detector.emplace(words);
            for (const QString &phrase : m_phrases)
                m_detector->add(phrase, m_object, true);
        }
        // What the extractor's phraseExtractions() gives, asked here without a call between: the
        // list is asked about every line.
        m_detector->forEachMatch(text, [&](const QString &object, CharacterRange range) {
            into.emplaceBack(range.toTextRange(), priority, secondaryPriority, text, maker, object);
        });
    }

private:
    QStringList m_phrases;
    QString m_object;
    std::optional<PhraseDetector<QString>> m_detector;
};

} // namespace zalt
