#pragma once

#include <QString>
#include <QStringList>

namespace platform::paths {

// The application-data folder (the document store folder), created when missing.
// Empty when it cannot be created.
QString appDataLocation();
// The user's caches folder for this application, created when missing. Empty on failure.
QString cacheLocation();
// The folder for this application's state that outlives a run but is neither a setting nor a
// document ($XDG_STATE_HOME, else ~/.local/state, then the organisation and application names), not
// created here.
QString stateLocation();
// The program installed under the file name `name`: the first executable file of that name in
// `searchPaths` (the folders of PATH when empty), as an absolute path. Relative folders are
// skipped, so that a program in the working folder never counts as installed. Empty when none is.
QString installedProgram(const QString &name, const QStringList &searchPaths = {});
// Redirects the standard locations to a test area (QStandardPaths test mode), so that
// tests never touch the user's real files.
void setTestMode(bool enabled);

} // namespace platform::paths
