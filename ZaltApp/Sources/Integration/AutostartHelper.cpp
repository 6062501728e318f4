/*
 * Manages an XDG autostart entry for the program. setStartAtLogin writes the entry atomically or
 * deletes it, and isStartedAtLogin reads the entry back with a small key-value parser. Both sides
 * build the Exec line with execValue, so an entry only counts as on when its Exec line matches
 * exactly what would be written for m_program.
 */
#include "AutostartHelper.h"

#include "AppLog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zaltapp {

namespace {

// The keys of the entry's [Desktop Entry] group; later lines win, like the desktop reads them.
QHash<QString, QString> desktopEntry(const QString &path)
{
    // A missing or unreadable file yields no keys, which isStartedAtLogin reads as "not started".
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    // Entries are small; anything longer is not ours.
    const QStringList lines = QString::fromUtf8(file.read(64 * 1024)).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other group header, such as an action group, ends collection, so its keys never
            // override the main group's.
            inGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // equals > 0 skips lines without '=' and lines whose key would be empty.
        if (inGroup && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}
} // namespace

AutostartHelper::AutostartHelper(QString bundleID, QString autostartFolder, QString program)
    : m_bundleID(std::move(bundleID)), m_folder(std::move(autostartFolder)), m_program(std::move(program))
{
}

QString AutostartHelper::entryPath() const
{
    return QDir(m_folder).filePath(m_bundleID + QStringLiteral(".desktop"));
}

QString AutostartHelper::execValue(const QString &program)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        // Any control character, not only a line break, makes the path unusable and yields an
        // empty value, which setStartAtLogin treats as a failure.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
        // Inside quotes these four take a backslash; the value's own escaping then doubles every
        // backslash. A percent sign would start a field code.
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\");
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\");
        else if (c == u'%')
            quoted += u'%';
        // Every character is kept after its escape: for example, /opt/50%/a"b becomes
        // "/opt/50%%/a\\"b", and a single backslash becomes four.
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

void AutostartHelper::setStartAtLogin(bool on)
{
    const char *failure = on ? "Failed to SMLoginItemSetEnabled(YES)" : "Failed to SMLoginItemSetEnabled(NO)";
    if (!on) {
        // An entry that is already absent counts as success, so switching off twice logs nothing.
        if (QFile::exists(entryPath()) && !QFile::remove(entryPath()))
            qCWarning(lcApp).noquote() << failure;
        return;
    }
    const QString exec = execValue(m_program);
    // Checked before anything is written, so a program path that cannot be written leaves any
    // existing entry untouched.
    if (m_program.isEmpty() || exec.isEmpty() || !QDir().mkpath(m_folder)) {
        qCWarning(lcApp).noquote() << failure;
        return;
    }
    QSaveFile entry(entryPath());
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCWarning(lcApp).noquote() << failure;
        return;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Zalt\n"
                                        "Comment=Starts Zalt at login\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    entry.write(text.toUtf8());
    // QSaveFile replaces the entry only when commit succeeds; after a failed open, write or
    // commit, the previous entry stays as it was.
    if (!entry.commit())
        qCWarning(lcApp).noquote() << failure;
}

bool AutostartHelper::isStartedAtLogin() const
{
    const QHash<QString, QString> keys = desktopEntry(entryPath());
    if (keys.isEmpty())
        return false;
    if (keys.value(QStringLiteral("Hidden")) == u"true")
        return false;
    if (keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == u"false")
        return false;
    // The comparison is exact, so an entry written for another path, or quoted differently by
    // hand, reads as off.
    return !m_program.isEmpty() && keys.value(QStringLiteral("Exec")) == execValue(m_program);
}

} // namespace zaltapp
