#pragma once

#include "ZaltEngine/Context.h"

#include <QList>

namespace zalt {

// The result of one line: its value, its typed text, its display strings, the context
// keys it wrote (updates) and read (dependencies), and the script log after it.
struct CalculatorResult {
    Value value;
    AttributedText formattedString;
    FormattedValue formattedValue;
    Dictionary updates;
    Dictionary dependencies;
    QString extensionsLog;

    // extensionsLog does not take part.
    bool operator==(const CalculatorResult &other) const;
};

// The result of one document: a result per line, in text order, and the run's context.
struct CalculatorMultilineResult {
    QList<CalculatorResult> lines;
    ContextPtr context;
};

} // namespace zalt
