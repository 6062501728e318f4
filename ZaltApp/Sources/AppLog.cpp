/*
 * Defines the "zalt.app" log category that AppLog.h declares as lcApp.
 */
#include "AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "zalt.app")
