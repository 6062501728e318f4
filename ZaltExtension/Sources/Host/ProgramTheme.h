#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QPalette>
#include <QString>

#include <optional>

namespace zaltextension {

// The widget looks as the program's window does: light or dark as the program's settings say (the
// program's default where they say nothing), and again whenever the program's settings file changes.
// It reads that one setting of the program's and writes nothing there. The look is the application's
// palette, which the widget's window, its calculator and its buttons follow. Main thread only.
class ProgramTheme : public QObject {
    Q_OBJECT
public:
    // `settingsFile` is the program's settings file (platform::programsettings::settingsFile()).
    explicit ProgramTheme(QString settingsFile, QObject *parent = nullptr);

    // Whether the program's window is dark now, as its settings file says.
    bool night() const;
    // Puts the palette of the program's look now on the application, when it is not there already.
    void apply();
    // The colours of the program's window in its dark or light look: its editor's background, text
    // and selection.
    static QPalette palette(bool night);

signals:
    // The look changed and is on the application.
    void changed();

private:
    void watch();

    QString m_settingsFile;
    QFileSystemWatcher m_watcher;
    std::optional<bool> m_applied;
};

} // namespace zaltextension
