#pragma once

#include <QString>

class QSettings;

namespace zaltapp {

// The "fresh" start: logs "Fresh start. Delete all files and settings", removes the local store
// folder with everything in it (documents and the extensions folder; a failure is ignored) and
// every stored setting, so each reads its registered default again. An empty store folder path, or
// the file-system root, is never removed.
void freshStart(const QString &storeFolder, QSettings &settings);

} // namespace zaltapp
