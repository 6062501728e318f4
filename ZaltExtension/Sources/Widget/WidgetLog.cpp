/*
 * Gives the logging category declared in WidgetLog.h its single definition.
 */
#include "WidgetLog.h"

Q_LOGGING_CATEGORY(lcZaltWidget, "zalt.widget")
