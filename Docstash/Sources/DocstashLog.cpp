#include "DocstashLog.h"

Q_LOGGING_CATEGORY(lcDocstash, "zalt.store")
