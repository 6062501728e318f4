#pragma once

#include <QByteArray>
#include <QString>

namespace zalttest {

// Puts the desktop's data folder, and with it the trash, inside `folder` for as long as it lives:
// HOME becomes `folder` and XDG_DATA_HOME `folder`/data, and Qt's test mode (which would keep to
// ~/.qttest) is off. A file moved to the trash from a folder beside them (on the same disk) then
// lands in `trashFolder()`, never in the user's own trash. Everything is put back when it goes.
class TemporaryDataHome {
public:
    explicit TemporaryDataHome(const QString &folder);
    ~TemporaryDataHome();

    TemporaryDataHome(const TemporaryDataHome &) = delete;
    TemporaryDataHome &operator=(const TemporaryDataHome &) = delete;

    QString dataHome() const { return m_dataHome; }
    // The trash: "files" holds what was moved there, "info" one ".trashinfo" file for each.
    QString trashFolder() const { return m_dataHome + QStringLiteral("/Trash"); }

private:
    struct Saved {
        bool set = false;
        QByteArray value;
    };
    static Saved replace(const char *name, const QString &value);
    static void restore(const char *name, const Saved &saved);

    QString m_dataHome;
    Saved m_home;
    Saved m_xdgDataHome;
    bool m_testMode = false;
};

} // namespace zalttest
