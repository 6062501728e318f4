#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

namespace zalt {

class Localizer;

// One SI prefix: its localised name ("kilo"), its fixed international symbol ("k"), its
// localised symbol and the power of ten it stands for.
struct SIPrefix {
    QString name;
    QString internationalSymbol;
    QString localizedSymbol;
    std::int16_t factor = 0;
};

// The twenty SI prefixes from yocto (10^-24) to yotta (10^24), with names and localised
// symbols from the string table "SIPrefixes" (keys "<prefix>.prefix" and "<prefix>.symbol"),
// looked up once, by the first call for the list (the localizer's tables never change).
class SIPrefixes {
public:
    // `localizer` is not owned and must outlive the prefixes.
    explicit SIPrefixes(const Localizer &localizer) : m_localizer(localizer) {}

    const Localizer &localizer() const { return m_localizer; }

    // In table order: negative factors first (yocto ... deci), then deca ... yotta.
    const QList<SIPrefix> &prefixes() const;
    // The single localised texts of a prefix key.
    QString localizedName(const QString &key) const;
    QString localizedSymbol(const QString &key) const;

private:
    const Localizer &m_localizer;
    mutable std::once_flag m_listed;
    mutable QList<SIPrefix> m_prefixes;
};

} // namespace zalt
