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
    // The line only repeats lines above: an aggregate word alone ("sum", "Total: total",
    // "avg in EUR"). Its value stays out of the grand total, which holds each value once.
    bool restatesLinesAbove = false;

    // extensionsLog and restatesLinesAbove (which follows from the text) do not take part.
    bool operator==(const CalculatorResult &other) const;
};

// The result of one document: a result per line, in text order, and the run's context.
struct CalculatorMultilineResult {
    QList<CalculatorResult> lines;
    ContextPtr context;
};

} // namespace zalt
