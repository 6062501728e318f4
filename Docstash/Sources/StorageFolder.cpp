#include "Docstash/StorageFolder.h"

#include <QStandardPaths>

namespace docstash {

// Qt's per-user data location. Inside a Flatpak or Snap sandbox the same call already answers with
// the sandbox's own data folder, so there is nothing else to choose here.
QString homeUrl()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace docstash
