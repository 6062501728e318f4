#include "ZaltEngine/EngineLog.h"

Q_LOGGING_CATEGORY(lcZaltEngine, "com.velmor.ZaltEngine.ZaltEngine")
