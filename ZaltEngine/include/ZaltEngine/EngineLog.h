#pragma once

#include <QLoggingCategory>

// The engine's log: subsystem "com.velmor.ZaltEngine", category "ZaltEngine".
Q_DECLARE_LOGGING_CATEGORY(lcZaltEngine)
