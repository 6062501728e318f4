#pragma once

#include "Core/PhraseDetector.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace zalt {

class Unit;

// Which phrase or symbol names which unit, and how each unit is displayed.
//
// The phrase detector maps every registered phrase and symbol to its unit's identifier (the
// unit extractor relies on exactly that); `formats()` maps a unit identifier to its display
// format. Entries are only added or replaced: the unit registered last owns a phrase.
//
// No lock: filled while the calculator is built, later additions (crypto-currency units)
// happen under the engine-wide lock, like every look-up.
class UnitManager {
public:
    // A detector over `stringRangeDetector` (shared with the calculator's other detectors),
    // looking at up to 7 words, and no units.
    explicit UnitManager(StringRangeDetector &stringRangeDetector);

    PhraseDetector<QString> &phraseDetector() { return m_phraseDetector; }
    const PhraseDetector<QString> &phraseDetector() const { return m_phraseDetector; }
    const QHash<QString, QString> &formats() const { return m_formats; }
    // The display format of `unitId`; empty when none was registered.
    std::optional<QString> format(const QString &unitId) const;

    // Registers the unit's phrases (normalised to single-blank-separated words unless
    // `wordPhrases`: then as given), then its international and localised symbols (never
    // normalised), each with the unit's identifier as object, then its format. A unit without
    // a format leaves an earlier format of its identifier in place. A phrase written with the
    // Greek mu is also registered with the micro sign, and the other way round.
    void add(const Unit &unit, bool wordPhrases);
    // add() in two halves, for a set-up that registers phrases and formats on two threads: each
    // half touches only its own table.
    void addPhrases(const Unit &unit, bool wordPhrases);
    void addFormat(const Unit &unit);

private:
    void addPhrase(const QString &phrase, const QString &unitId, bool normalize);

    PhraseDetector<QString> m_phraseDetector;
    QHash<QString, QString> m_formats;
};

} // namespace zalt
