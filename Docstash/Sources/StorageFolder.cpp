#include "Docstash/StorageFolder.h"

#include <QStandardPaths>

namespace docstash {

// The sandboxed variant of the original (the home directory when "APP_SANDBOX_CONTAINER_ID" is set)
// is not built: a Linux sandbox gives the program its own data location through the same call.
QString homeUrl()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace docstash
