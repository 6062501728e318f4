#pragma once

#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace zalt {

// A scale word's meaning: "2 thousand" is 2 × 10^ratio.
class Scale {
public:
    Scale(QString id, qint64 ratio, QStringList phrases)
        : m_id(std::move(id)), m_ratio(ratio), m_phrases(std::move(phrases))
    {
    }

    const QString &id() const { return m_id; }
    // The power of ten the scale stands for.
    qint64 ratio() const { return m_ratio; }
    // The words that name the scale in typed text.
    const QStringList &phrases() const { return m_phrases; }

private:
    QString m_id;
    qint64 m_ratio;
    QStringList m_phrases;
};

// The calculator's scales: the phrase detector maps every scale phrase to its scale's
// identifier, `scales` maps the identifier to the scale. Filled during set-up; the scale
// extractor and evaluator read it from the evaluating thread afterwards.
class ScaleManager {
public:
    // Phrases are cut into words by `stringRangeDetector`; phrases of up to 7 words.
    explicit ScaleManager(StringRangeDetector &stringRangeDetector);

    PhraseDetector<QString> &phraseDetector() { return m_phraseDetector; }
    const PhraseDetector<QString> &phraseDetector() const { return m_phraseDetector; }
    const QHash<QString, Scale> &scales() const { return m_scales; }
    // The scale registered under `id`; nullptr when there is none. Valid until the next add().
    const Scale *scale(const QString &id) const;

    // Registers every phrase (normalised; a later equal phrase of any scale takes it over) and
    // makes `scale` the one for its identifier, replacing an earlier one.
    void add(const Scale &scale);

private:
    PhraseDetector<QString> m_phraseDetector;
    QHash<QString, Scale> m_scales;
};

} // namespace zalt
