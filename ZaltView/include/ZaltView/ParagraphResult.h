#pragma once
// What a calculation shows of one paragraph of the calculator view.

#include "ZaltEngine/AttributedText.h"

#include <QString>

namespace zaltview {

// A paragraph's typed pieces, which colour it, its result, and the result's short form, shown when
// the column is too narrow for the result.
struct ParagraphResult {
    int paragraph = 0;
    zalt::AttributedText typedText;
    QString result;
    QString shortResult;
};

} // namespace zaltview
