#pragma once

#include <QLoggingCategory>

// The widget program's log, category "zalt.widget".
Q_DECLARE_LOGGING_CATEGORY(lcZaltWidget)
