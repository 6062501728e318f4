#pragma once

#include <QLoggingCategory>

// The document store's one log category, "zalt.store".
Q_DECLARE_LOGGING_CATEGORY(lcDocstash)
