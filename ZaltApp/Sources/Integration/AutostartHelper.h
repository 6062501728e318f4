#pragma once

#include <QString>

namespace zaltapp {

// The login item: an XDG autostart entry, "<bundleID>.desktop" in the autostart folder, that starts
// the program when the person logs in to the desktop. The folder is handed in
// (~/.config/autostart in the program; a temporary folder in tests).
//
// Main thread only.
class AutostartHelper final {
public:
    // `program` is the file the entry starts (an absolute path).
    AutostartHelper(QString bundleID, QString autostartFolder, QString program);

    const QString &bundleID() const { return m_bundleID; }
    // The program the entry starts.
    const QString &program() const { return m_program; }
    // The entry's path.
    QString entryPath() const;

    // Writes the entry (creating the folder) or removes it. A failure logs
    // "Failed to SMLoginItemSetEnabled(YES)" or "...(NO)" and changes nothing else.
    void setStartAtLogin(bool on);
    // True when the entry exists, starts this program and is not switched off ("Hidden=true",
    // "X-GNOME-Autostart-enabled=false"), as the desktop reads it.
    bool isStartedAtLogin() const;

    // The Exec value that starts `program` with no arguments, quoted and escaped as desktop
    // entries require; empty for a path no entry can hold (one with a line break).
    static QString execValue(const QString &program);

private:
    QString m_bundleID;
    QString m_folder;
    QString m_program;
};

} // namespace zaltapp
