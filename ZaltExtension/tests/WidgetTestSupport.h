#pragma once

#include "support/TestApplication.h"

#include <QStringList>

namespace widgettest {

// Collects the messages of one log category while it lives.
class LogCapture {
public:
    explicit LogCapture(const char *category);
    ~LogCapture();
    QStringList lines() const;
};

} // namespace widgettest
