#pragma once

#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"
#include "ZaltEngine/Value.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace zalt {

// A scale word's meaning: "2 thousand" is 2 × 10^ratio, "2 dozen" 2 × 12 × 10^0. A scale word
// stands after its number ("5 million") or before it ("double 50", "twice 30").
class Scale {
public:
    enum class Placement { AfterNumber, BeforeNumber };

    Scale(QString id, qint64 ratio, QStringList phrases, qint64 multiple = 1,
          Placement placement = Placement::AfterNumber)
        : m_id(std::move(id)), m_ratio(ratio), m_phrases(std::move(phrases)), m_multiple(multiple),
          m_placement(placement)
    {
    }

    const QString &id() const { return m_id; }
    // The power of ten the scale stands for.
    qint64 ratio() const { return m_ratio; }
    // The whole number the scale stands for besides its power of ten: 12 for a dozen, 2 for
    // "double", else 1.
    qint64 multiple() const { return m_multiple; }
    Placement placement() const { return m_placement; }
    // The words that name the scale in typed text.
    const QStringList &phrases() const { return m_phrases; }

    // `number` scaled: times the multiple and ten to the ratio, rounding as the engine does; NaN
    // when the ratio does not fit the exponent the decimal type takes.
    Decimal scaled(const Decimal &number) const;

private:
    QString m_id;
    qint64 m_ratio;
    QStringList m_phrases;
    qint64 m_multiple;
    Placement m_placement;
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
