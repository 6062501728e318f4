#include "Core/EngineLog.h"

Q_LOGGING_CATEGORY(lcZaltEngine, "zalt.engine")
