#pragma once

#include <QString>

namespace zaltapp {

// The running program's version: the short version people see ("3.2") and the build ("120").
struct AppVersion {
    QString shortVersion;
    QString build;
};

} // namespace zaltapp
