#pragma once

#include "Calculator/Calculator.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zalt {

// A freshly built calculator and the log of its build.
struct CalculatorBuild {
    std::shared_ptr<Calculator> calculator;
    // "Initialization...\n", then for each extension script that could be read its file name,
    // "...\n" and what evaluating it wrote to the script log.
    QString log;
};

// Builds a calculator with `options` on the calling thread: the twelve set-up steps, then every
// extension script of `extensionsFolder` (see extensionScripts()) evaluated in the calculator's
// script context, then makes `delegate` the calculator's delegate. The delegate comes last, so
// nothing a script changes in the global context is reported. A missing or unreadable folder gives no
// scripts; an unreadable script is skipped and leaves no trace in the log. A script that throws
// stops only itself: what it defined before stays, the scripts after it still run.
//
// Each script runs under the engine-wide lock, since the rate loaders that the set-up started
// may already write into the global context.
CalculatorBuild buildCalculator(const std::optional<QString> &extensionsFolder,
                                const std::weak_ptr<CalculatorDelegate> &delegate = {},
                                const ZaltEngineOptions &options = {});

// Evaluates every extension script of `folder` (see extensionScripts()) in the script context of
// `calculator`, which has run its set-up, each under the engine-wide lock. Returns what the
// build log says of them: for each script that could be read, its file name, "...\n" and the
// script log as it stood after the script.
QString evaluateExtensionScripts(Calculator &calculator, const QString &folder);

// The extension scripts below `folder`: every file at any depth whose name ends in ".js"
// (exactly; ".JS" or "a.js.txt" do not count), hidden files and folders included. Symbolic
// links to folders are not followed. Depth first, the entries of each folder in name order,
// so that scripts run in a stable order and a later file can knowingly override an earlier one.
QStringList extensionScripts(const QString &folder);

// A script file's text: UTF-8, or any Unicode encoding marked by a byte-order mark. Empty when
// the file cannot be read or its bytes are not text in such an encoding.
std::optional<QString> readScriptText(const QString &path);

// Retires a calculator its engine no longer uses: stops its timers and loaders for good and
// stops telling its delegate. Takes no lock a calculation holds, so it never waits for one; a
// line still running finishes unreported (cancel the run first). Any thread.
void retireCalculator(Calculator &calculator);

} // namespace zalt
