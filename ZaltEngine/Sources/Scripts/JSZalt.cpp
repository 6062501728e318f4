/*
 * Passes each zalt call a script makes to the calculator through its weak target, and drops the
 * call once the calculator is gone; addFunction also needs the runner, because the new function is
 * bound to the runner's script context.
 */
#include "Scripts/JSZalt.h"

#include "Scripts/JSRunner.h"
#include "Scripts/JavaScriptFunction.h"
#include "Scripts/ScriptTarget.h"
#include "Units/Unit.h"

namespace zalt {

void JSZalt::setVariable(const QString &name, const Value &value)
{
    if (const std::shared_ptr<ScriptTarget> target = m_target.lock())
        target->setScriptVariable(name, value);
}

void JSZalt::addUnit(const Unit &unit)
{
    if (const std::shared_ptr<ScriptTarget> target = m_target.lock())
        target->addScriptUnit(unit);
}

void JSZalt::addFunction(const OpaqueJSValue *description, const OpaqueJSValue *function)
{
    const std::shared_ptr<ScriptTarget> target = m_target.lock();
    const std::shared_ptr<JSRunner> runner = m_runner.lock();
    // Both are locked before anything is made, so no function is built when either side is gone.
    if (!target || !runner)
        return;
    if (std::shared_ptr<JavaScriptFunction> made =
            JavaScriptFunction::make(runner->jsvmContext(), description, function))
        target->addScriptFunction(std::move(made));
}

} // namespace zalt
