/*
 * Defines the library's logging category that the header declares.
 */
#include "Utilities/ZaltViewLog.h"

Q_LOGGING_CATEGORY(lcZaltView, "zalt.view")
