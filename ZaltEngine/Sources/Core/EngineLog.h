#pragma once

#include <QLoggingCategory>

// The engine library's one log category, "zalt.engine" (the rule "zalt.*" selects every library's).
Q_DECLARE_LOGGING_CATEGORY(lcZaltEngine)
