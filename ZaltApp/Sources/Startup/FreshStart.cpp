/*
 * Wipes local state: removes the store folder unless its path is empty, the root or not a folder,
 * then clears every setting.
 */
#include "FreshStart.h"

#include "AppLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zaltapp {

void freshStart(const QString &storeFolder, QSettings &settings)
{
    qCInfo(lcApp).noquote() << "Fresh start. Delete all files and settings";
    // An empty path would name the working directory.
    if (!storeFolder.isEmpty()) {
        const QFileInfo folder(storeFolder);
        if (!folder.isRoot() && folder.isDir())
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
    settings.clear();
    // Writes the cleared settings to disk at once.
    settings.sync();
}

} // namespace zaltapp
