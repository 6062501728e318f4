#pragma once

#include <QString>

namespace zaltapp {

// The running program's version: the short version people see ("3.2") and the build ("120").
struct AppVersion {
    QString shortVersion;
    QString build;

    // This program's version: the build is the project's version ("0.1.0"), the short version the
    // same without a final ".0" ("0.1").
    static AppVersion current();
};

} // namespace zaltapp
