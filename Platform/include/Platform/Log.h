#pragma once

#include <QLoggingCategory>

// The platform layer's own log category. Each library declares one of its own.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
