#pragma once

#include <QLoggingCategory>

// The program's one log category, "zalt.app". Console lines the program promises are logged here
// word for word.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
