#include "AppVersion.h"

namespace zaltapp {

AppVersion AppVersion::current()
{
    const QString version = QStringLiteral(ZALT_VERSION);
    // "3.2.0" is shown as "3.2", as people name a release; "3.2.1" stays as it is.
    QString shortVersion = version;
    if (shortVersion.count(u'.') >= 2 && shortVersion.endsWith(QStringLiteral(".0")))
        shortVersion.chop(2);
    return {shortVersion, version};
}

} // namespace zaltapp
