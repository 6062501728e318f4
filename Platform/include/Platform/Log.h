#pragma once

#include <QLoggingCategory>

// The platform layer's one log category, "zalt.platform". Each library declares one of its own,
// all named "zalt.<library>", so that the rule "zalt.*" selects them all.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
