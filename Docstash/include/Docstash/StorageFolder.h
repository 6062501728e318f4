#pragma once

#include <QString>

namespace docstash {

// The local storage folder as an absolute path: the application-data location that QStandardPaths
// forms from the application's organisation and name (set on QCoreApplication before the first use).
// Computed anew at every call; nothing is created here. Empty when the platform gives no such
// location. The application's extensions folder ("extensions") lies inside it.
QString homeUrl();

} // namespace docstash
