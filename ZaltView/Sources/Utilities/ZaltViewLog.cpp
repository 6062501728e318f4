#include "Utilities/ZaltViewLog.h"

Q_LOGGING_CATEGORY(lcZaltView, "com.velmor.ZaltView")
