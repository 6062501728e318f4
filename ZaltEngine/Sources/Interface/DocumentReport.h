#pragma once

#include <QByteArray>
#include <QString>

namespace zalt {

class Calculator;

// What a user sees of a document, as JSON Lines: one object per line
// {"line": n, "text": ..., "result": ..., "short": ..., "pieces": [[text, type or null], ...]}
// (n counts from 1; the text without its terminator; absent displays as ""), then
// {"total": ...}. The calculation runs under the calculator's engine-wide lock. Used by the
// zalt-eval tool and the golden-document tests.
QByteArray documentReport(Calculator &calculator, const QString &text, int precision = -1);

} // namespace zalt
