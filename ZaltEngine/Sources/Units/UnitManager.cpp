#include "Units/UnitManager.h"

#include "Units/Unit.h"

namespace zalt {

UnitManager::UnitManager(StringRangeDetector &stringRangeDetector) : m_phraseDetector(stringRangeDetector)
{
    m_phraseDetector.setMaxWordsLookup(7);
}

std::optional<QString> UnitManager::format(const QString &unitId) const
{
    const auto found = m_formats.constFind(unitId);
    return found == m_formats.cend() ? std::nullopt : std::optional<QString>(found.value());
}

namespace {

constexpr QChar greekMu(0x03BC);
constexpr QChar microSign(0x00B5);

} // namespace

void UnitManager::addPhrase(const QString &phrase, const QString &unitId, bool normalize)
{
    m_phraseDetector.add(phrase, unitId, normalize);
    // Keyboards type the micro sign where the prefix is the Greek mu: both name the unit. Most
    // phrases are ASCII, which one pass over their characters tells.
    char16_t units = 0;
    for (const QChar c : phrase)
        units |= c.unicode();
    if (units < 0x80)
        return;
    if (phrase.contains(greekMu))
        m_phraseDetector.add(QString(phrase).replace(greekMu, microSign), unitId, normalize);
    else if (phrase.contains(microSign))
        m_phraseDetector.add(QString(phrase).replace(microSign, greekMu), unitId, normalize);
}

void UnitManager::add(const Unit &unit, bool wordPhrases)
{
    addPhrases(unit, wordPhrases);
    addFormat(unit);
}

void UnitManager::addPhrases(const Unit &unit, bool wordPhrases)
{
    if (unit.phrases()) {
        for (const QString &phrase : *unit.phrases())
            addPhrase(phrase, unit.id(), !wordPhrases);
    }
    if (unit.internationalSymbol())
        addPhrase(*unit.internationalSymbol(), unit.id(), false);
    if (unit.localizedSymbol())
        addPhrase(*unit.localizedSymbol(), unit.id(), false);
}

void UnitManager::addFormat(const Unit &unit)
{
    if (!unit.format())
        return;
    if (m_formats.isEmpty()) {
        // A calculator's set-up registers some 410 formats: room for them at once.
        m_formats.reserve(512);
    }
    m_formats.insert(unit.id(), *unit.format());
}

} // namespace zalt
