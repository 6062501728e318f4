#pragma once

#include <QLoggingCategory>

// The document store's log.
Q_DECLARE_LOGGING_CATEGORY(lcDocstash)
