#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zalt {

class Calculator;

// What a user sees of a document, as JSON Lines: one object per line
// {"line": n, "text": ..., "result": ..., "short": ..., "why": ..., "pieces": [[text, type or null], ...]}
// (n counts from 1; the text without its terminator; absent displays as ""; "why", the reason
// of a line the rules of reading refuse (Reading/Refusal.h), only on a line that shows nothing),
// then
// {"total": ...}. The calculation runs under the calculator's engine-wide lock. Used by the
// zalt-eval tool and the golden-document tests. The report is handed to `sink` part by part as it
// is written, so that a long document's report is never held whole.
using ReportSink = std::function<void(QByteArrayView part)>; // a part is valid during the call
void documentReport(Calculator &calculator, const QString &text, int precision, const ReportSink &sink);

// Installs the rates of a feed file into `calculator` as its loader would, without a download:
// a currency feed file ("rates" object), or a crypto-currency feed file ("rates" array) when
// `crypto`. False, with the reason in `error`, when the file cannot be read or gives no rates.
bool installRatesFile(Calculator &calculator, const QString &path, bool crypto, QString *error = nullptr);

} // namespace zalt
