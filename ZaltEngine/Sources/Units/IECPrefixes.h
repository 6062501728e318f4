#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace zalt {

class Localizer;

// One IEC prefix: its localised name ("kibi"), its fixed international symbol ("Ki"), its
// localised symbol and the power of 1024 it stands for.
struct IECPrefix {
    QString name;
    QString internationalSymbol;
    QString localizedSymbol;
    qsizetype factor = 0;
};

// The eight IEC prefixes from kibi (1024) to yobi (1024^8), with names and localised symbols
// from the string table "IECPrefixes" (keys "<prefix>.prefix" and "<prefix>.symbol"). The
// list is rebuilt, with its look-ups, on every call.
class IECPrefixes {
public:
    // `localizer` is not owned and must outlive the prefixes.
    explicit IECPrefixes(const Localizer &localizer) : m_localizer(localizer) {}

    const Localizer &localizer() const { return m_localizer; }

    QList<IECPrefix> prefixes() const;
    QString localizedName(const QString &key) const;
    QString localizedSymbol(const QString &key) const;

private:
    const Localizer &m_localizer;
};

} // namespace zalt
