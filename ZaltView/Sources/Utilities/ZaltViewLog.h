#pragma once

#include <QLoggingCategory>

// The view library's log, category "com.velmor.ZaltView". It carries only the few lines the views
// write: the text formatter's mismatch messages and the results column's index message.
Q_DECLARE_LOGGING_CATEGORY(lcZaltView)
