/*
 * Keeps the application's palette in step with the light or dark setting read from another
 * program's INI settings file. The constructor only starts watching the file and its folder, so
 * nothing is applied until apply() is first called. After that, each file or folder notification
 * re-adds the watches and calls apply(). apply() reads the setting through night() and, when it
 * differs from what was last applied, sets the palette built by palette() and emits changed().
 */
#include "ProgramTheme.h"

#include "Platform/ProgramSettings.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/HexColor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zaltextension {

ProgramTheme::ProgramTheme(QString settingsFile, QObject *parent)
    : QObject(parent), m_settingsFile(std::move(settingsFile))
{
    // The program writes its settings by replacing the file: the folder shows that, and the file is
    // watched again each time.
    const auto reread = [this] {
        // Watches again before applying, so a file that has appeared since the last call is
        // watched too.
        watch();
        apply();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, reread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, reread);
    watch();
}

void ProgramTheme::watch()
{
    QStringList paths;
    const QFileInfo file(m_settingsFile);
    if (file.exists())
        paths << file.absoluteFilePath();
    // The folder, or where it will be made when the program has not yet run.
    QDir folder = file.absoluteDir();
    // When the folder is missing, its parent is watched instead, so the folder's creation is still
    // seen.
    if (!folder.exists())
        folder.cdUp();
    if (folder.exists())
        paths << folder.absolutePath();
    for (const QString &path : std::as_const(paths)) {
        // Skips paths already watched, so repeated notifications add nothing twice.
        if (!m_watcher.files().contains(path) && !m_watcher.directories().contains(path))
            m_watcher.addPath(path);
    }
}

bool ProgramTheme::night() const
{
    // Opened anew on each call, so the value on disk now is read; a missing file or key gives the
    // default.
    const QSettings program(m_settingsFile, QSettings::IniFormat);
    return program
        .value(platform::programsettings::nightThemeKey, platform::programsettings::nightThemeByDefault)
        .toBool();
}

void ProgramTheme::apply()
{
    const bool isNight = night();
    // m_applied starts empty, so the first call always applies; later calls act only when the
    // value flips.
    if (m_applied == isNight)
        return;
    m_applied = isNight;
    QApplication::setPalette(palette(isNight));
    emit changed();
}

QPalette ProgramTheme::palette(bool night)
{
    const zaltview::CalculatorTheme theme =
        night ? zaltview::CalculatorTheme::nightTheme() : zaltview::CalculatorTheme::defaultTheme();
    // The program's window behind its editor, in each look.
    const QColor background = night ? zaltview::colorWithRGBHexString(u"212226") : QColor(Qt::white);
    // Buttons are 30% lighter than the dark background, or divided by 1.06 from white in the light
    // look.
    const QColor button = night ? background.lighter(130) : background.darker(106);
    // This constructor derives the other roles from the two colours; the loops below then
    // overwrite most of them.
    QPalette colors(theme.textColor, background);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                           QPalette::HighlightedText, QPalette::ToolTipText})
        colors.setColor(role, theme.textColor);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::ToolTipBase})
        colors.setColor(role, background);
    colors.setColor(QPalette::Button, button);
    colors.setColor(QPalette::AlternateBase, button);
    colors.setColor(QPalette::Highlight, theme.selectionBackgroundColor);
    colors.setColor(QPalette::PlaceholderText, theme.commentColor);
    return colors;
}

} // namespace zaltextension
