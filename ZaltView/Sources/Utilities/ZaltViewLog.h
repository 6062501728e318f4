#pragma once

#include <QLoggingCategory>

// The view library's one log category, "zalt.view". It carries only the few lines the views
// write: the text formatter's mismatch messages, the results column's index message and the list
// window's note that it is drawn without a shadow.
Q_DECLARE_LOGGING_CATEGORY(lcZaltView)
