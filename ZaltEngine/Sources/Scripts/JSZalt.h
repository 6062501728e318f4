#pragma once

#include "ZaltEngine/Value.h"

#include <QString>

#include <memory>

struct OpaqueJSValue;

namespace zalt {

class JSRunner;
class ScriptTarget;
class Unit;

// What scripts reach as the global "zalt": the way an extension script changes its calculator
// (a variable, a unit, a function). Each call converts what the script gave, then does nothing
// more when the calculator is gone.
//
// Made once per calculator, with its script runner; holds the calculator and the runner only
// weakly.
class JSZalt final {
public:
    JSZalt() = default;

    void setTarget(std::weak_ptr<ScriptTarget> target) { m_target = std::move(target); }
    // The runner whose script context the functions of addFunction() run in; set by the runner.
    void setRunner(std::weak_ptr<JSRunner> runner) { m_runner = std::move(runner); }

    // zalt.setVariable(name, value): "var_" + name = value in the calculator's global context,
    // recorded as an update; the context's delegate is told.
    void setVariable(const QString &name, const Value &value);
    // zalt.addUnit(description), once the description is read: registers the unit with its
    // phrases normalised (words joined by single blanks).
    void addUnit(const Unit &unit);
    // zalt.addFunction(description, function) (JSValueRefs of the calculator's script context):
    // a script function under the description's "id", called by its "phrases"; it replaces any
    // function of that identifier, built-in ones included. A description without "id" or
    // "phrases" is ignored.
    void addFunction(const OpaqueJSValue *description, const OpaqueJSValue *function);

private:
    std::weak_ptr<ScriptTarget> m_target;
    std::weak_ptr<JSRunner> m_runner;
};

} // namespace zalt
