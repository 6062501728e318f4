#pragma once

#include <QString>

// The program's settings as far as others read them: the widget looks as the program's window does,
// so it reads the program's light or dark look from the program's settings file (and nothing else).
namespace platform::programsettings {

// The names the program's settings file and documents folder are made of.
inline const QString organizationName = QStringLiteral("Velmor");
inline const QString applicationName = QStringLiteral("Zalt");

// The setting that makes the program's window dark, and its value while the file has none.
inline const QString nightThemeKey = QStringLiteral("nightTheme");
inline constexpr bool nightThemeByDefault = true;

// The program's settings file of this user: in $XDG_CONFIG_HOME (else ~/.config), the folder of
// organizationName, the file of applicationName with ".conf". Not created here.
QString settingsFile();

} // namespace platform::programsettings
