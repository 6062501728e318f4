/*
 * Redirects HOME and XDG_DATA_HOME into a scratch folder and switches Qt's standard-paths test
 * mode off. Each replaced variable's earlier value, or its absence, is saved so that the
 * destructor restores exactly that.
 */
#include "support/DataHome.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace zalttest {

// m_dataHome is declared before the saved variables, so it is already built when XDG_DATA_HOME is
// pointed at it.
TemporaryDataHome::TemporaryDataHome(const QString &folder)
    : m_dataHome(QDir(folder).filePath(QStringLiteral("data"))), m_home(replace("HOME", folder)),
      m_xdgDataHome(replace("XDG_DATA_HOME", m_dataHome)), m_testMode(QStandardPaths::isTestModeEnabled())
{
    QDir().mkpath(m_dataHome);
    QStandardPaths::setTestModeEnabled(false);
}

TemporaryDataHome::~TemporaryDataHome()
{
    QStandardPaths::setTestModeEnabled(m_testMode);
    restore("XDG_DATA_HOME", m_xdgDataHome);
    restore("HOME", m_home);
}

TemporaryDataHome::Saved TemporaryDataHome::replace(const char *name, const QString &value)
{
    Saved saved{qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv(name, QFile::encodeName(value));
    return saved;
}

void TemporaryDataHome::restore(const char *name, const Saved &saved)
{
    if (saved.set)
        qputenv(name, saved.value);
    else
        qunsetenv(name);
}

} // namespace zalttest
