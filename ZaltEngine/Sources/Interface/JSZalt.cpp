#include "JSZalt.h"

#include "CacheManager.h"
#include "Calculator.h"
#include "FunctionManager.h"
#include "JSRunner.h"
#include "JavaScriptFunction.h"
#include "Unit.h"

#include <mutex>

namespace zalt {

namespace {

// A new unit or function can change what the words of a line mean, which the per-line result
// cache cannot see in the dependencies it recorded (a script function may add one while
// documents are calculated). A variable needs nothing: its absence is recorded too.
void forgetResults(Calculator &calculator)
{
    calculator.cacheManager().cache().clearCache();
}

} // namespace

void JSZalt::setVariable(const QString &name, const Value &value)
{
    const std::shared_ptr<Calculator> calculator = m_calculator.lock();
    if (!calculator)
        return;
    std::lock_guard lock(calculator->engineLock());
    calculator->context().setVariable(value, name);
}

void JSZalt::addUnit(const Unit &unit)
{
    const std::shared_ptr<Calculator> calculator = m_calculator.lock();
    if (!calculator)
        return;
    std::lock_guard lock(calculator->engineLock());
    calculator->addUnit(unit, false);
    forgetResults(*calculator);
}

void JSZalt::addFunction(const OpaqueJSValue *description, const OpaqueJSValue *function)
{
    const std::shared_ptr<Calculator> calculator = m_calculator.lock();
    if (!calculator)
        return;
    std::lock_guard lock(calculator->engineLock());
    std::shared_ptr<JavaScriptFunction> made =
        JavaScriptFunction::make(calculator->jsRunner().jsvmContext(), description, function);
    if (!made)
        return;
    calculator->functionManager().add(std::move(made));
    forgetResults(*calculator);
}

} // namespace zalt
