#include "JSZalt.h"

#include "Calculator.h"
#include "FunctionManager.h"
#include "JSRunner.h"
#include "JavaScriptFunction.h"
#include "Unit.h"

#include <mutex>

namespace zalt {

void JSZalt::setVariable(const QString &name, const Value &value)
{
    const std::shared_ptr<Calculator> calculator = m_calculator.lock();
    if (!calculator)
        return;
    std::lock_guard lock(calculator->context().monitor());
    calculator->context().setVariable(value, name);
}

void JSZalt::addUnit(const Unit &unit)
{
    const std::shared_ptr<Calculator> calculator = m_calculator.lock();
    if (!calculator)
        return;
    std::lock_guard lock(calculator->context().monitor());
    calculator->addUnit(unit, false);
}

void JSZalt::addFunction(const OpaqueJSValue *description, const OpaqueJSValue *function)
{
    const std::shared_ptr<Calculator> calculator = m_calculator.lock();
    if (!calculator)
        return;
    std::lock_guard lock(calculator->context().monitor());
    std::shared_ptr<JavaScriptFunction> made =
        JavaScriptFunction::make(calculator->jsRunner()->jsvmContext(), description, function);
    if (made)
        calculator->functionManager()->add(std::move(made));
}

} // namespace zalt
