/*
 * Binds a script function to a calculator function. make() reads the description, the constructor
 * retains the context and protects the function from the collector, and the destructor undoes both
 * in reverse order. evaluate() passes the line's values as one array argument and converts back
 * what the script returns.
 */
#include "Scripts/JavaScriptFunction.h"

#include "Scripts/JSRunner.h"
#include "Scripts/ScriptBridge.h"

namespace zalt {

std::shared_ptr<JavaScriptFunction> JavaScriptFunction::make(OpaqueJSContext *context,
                                                             const OpaqueJSValue *description,
                                                             const OpaqueJSValue *function)
{
    if (!context)
        return nullptr;
    std::optional<script::FunctionDescription> read = script::functionDescription(context, description);
    // An id or phrases that are absent or fail to convert give no function, so nothing is
    // registered.
    if (!read)
        return nullptr;
    return std::make_shared<JavaScriptFunction>(std::move(read->id), std::move(read->phrases), function,
                                                context);
}

JavaScriptFunction::JavaScriptFunction(QString id, QStringList phrases, const OpaqueJSValue *function,
                                       OpaqueJSContext *context)
    : Function(std::move(id), std::move(phrases)), m_function(function), m_jsContext(context)
{
    if (m_jsContext)
        JSGlobalContextRetain(m_jsContext);
    if (m_jsContext && m_function)
        JSValueProtect(m_jsContext, m_function);
}

JavaScriptFunction::~JavaScriptFunction()
{
    if (m_jsContext && m_function)
        JSValueUnprotect(m_jsContext, m_function);
    if (m_jsContext)
        JSGlobalContextRelease(m_jsContext);
}

std::optional<Value> JavaScriptFunction::evaluate(const QList<Value> &arguments, Context &)
{
    if (!m_function || !m_jsContext)
        return std::nullopt;
    // All values go in as one array, so the script finds them in arguments[0]; two values give one
    // array of length two.
    JSValueRef argument = script::makeJSValue(m_jsContext, arguments);
    JSValueRef exception = nullptr;
    JSValueRef result = nullptr;
    JSObjectRef callee = script::objectOf(m_jsContext, m_function);
    // A value that is no callable object becomes a TypeError here, so it is reported the same way
    // as an error the script throws itself.
    if (callee && JSObjectIsFunction(m_jsContext, callee)) {
        result = JSObjectCallAsFunction(m_jsContext, callee, nullptr, 1, &argument, &exception);
    } else {
        exception = script::typeError(
            m_jsContext, QStringLiteral("The function given for \"%1\" is not a function").arg(id()));
    }
    if (exception) {
        // The error replaces the runner's whole log, and any result of the call is discarded.
        JSRunner::handleException(m_jsContext, exception);
        result = nullptr;
    }
    // After an error the call gives back undefined, as a function without a result does.
    return script::makeValue(m_jsContext, result ? result : JSValueMakeUndefined(m_jsContext));
}

} // namespace zalt
