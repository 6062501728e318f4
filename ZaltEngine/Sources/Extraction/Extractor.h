#pragma once

#include "ZaltEngine/Context.h"
#include "ZaltEngine/Extraction.h"

#include <QList>

namespace zalt {

// Proposes typed pieces of one line. Called on the evaluating thread, one line at a time.
class Extractor {
public:
    virtual ~Extractor() = default;
    // The line's text (with its terminator) and the line's context; extractions in any order.
    virtual QList<Extraction> extract(const QString &string, Context &context) = 0;
};

} // namespace zalt
