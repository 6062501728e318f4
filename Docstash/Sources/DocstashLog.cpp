#include "DocstashLog.h"

Q_LOGGING_CATEGORY(lcDocstash, "com.velmor.Docstash")
