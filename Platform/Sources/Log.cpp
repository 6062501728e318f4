/*
 * Defines the platform layer's logging category that its header declares.
 */
#include "Platform/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "zalt.platform")
