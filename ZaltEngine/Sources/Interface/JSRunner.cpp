#include "JSRunner.h"

#include "ScriptBridge.h"

#include "ZaltEngine/EngineLog.h"

// JavaScriptCore's watchdog. The library exports it (it is part of the C API that WebKit ships
// to its own clients) but the installed headers leave it out; the declaration is WebKit's own
// and has not changed since it was introduced.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void *data);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void *data);
}

namespace zalt {

JSRunner::JSRunner() = default;

JSRunner::~JSRunner()
{
    // Script functions that the function table still holds keep the context alive; the global
    // object's link back to this runner expires with it, so they log nothing afterwards.
    if (m_jsvmContext)
        JSGlobalContextRelease(m_jsvmContext);
    if (m_jsvm)
        JSContextGroupRelease(m_jsvm);
}

OpaqueJSContext *JSRunner::jsvmContext()
{
    if (m_jsvmContext)
        return m_jsvmContext;
    if (!m_jsvm) {
        m_jsvm = JSContextGroupCreate();
        applyExecutionTimeLimit();
    }
    JSGlobalContextRef context = JSGlobalContextCreateInGroup(m_jsvm, script::globalClass());
    // Released by the global class's finalizer.
    JSObjectSetPrivate(JSContextGetGlobalObject(context), new std::weak_ptr<JSRunner>(weak_from_this()));
    script::installGlobals(context, m_jsZalt);
    m_jsvmContext = context;
    return m_jsvmContext;
}

void JSRunner::evaluateScript(const QString &script, const QString &sourceName)
{
    JSGlobalContextRef context = jsvmContext();
    const script::String text(script);
    const script::String source(sourceName);
    JSValueRef exception = nullptr;
    JSEvaluateScript(context, text.get(), nullptr, sourceName.isEmpty() ? nullptr : source.get(), 1, &exception);
    if (exception)
        handleException(context, exception);
}

void JSRunner::setExecutionTimeLimit(double seconds)
{
    m_executionTimeLimit = seconds;
    if (m_jsvm)
        applyExecutionTimeLimit();
}

void JSRunner::applyExecutionTimeLimit()
{
    // No callback: a script over its limit is terminated unconditionally.
    JSContextGroupSetExecutionTimeLimit(m_jsvm, m_executionTimeLimit, nullptr, nullptr);
}

std::shared_ptr<JSRunner> JSRunner::runnerFor(const OpaqueJSContext *context)
{
    if (!context)
        return nullptr;
    JSObjectRef global = JSContextGetGlobalObject(context);
    if (!JSValueIsObjectOfClass(context, global, script::globalClass()))
        return nullptr;
    const auto *runner = static_cast<std::weak_ptr<JSRunner> *>(JSObjectGetPrivate(global));
    return runner ? runner->lock() : nullptr;
}

void JSRunner::handleException(const OpaqueJSContext *context, const OpaqueJSValue *exception)
{
    const std::shared_ptr<JSRunner> runner = runnerFor(context);
    if (!runner)
        return;
    QString line;
    QString error;
    if (exception) {
        // A thrown value that is no object has no "line": its line reads as undefined. Reading
        // the line or the error's text may throw again; that gives nothing, not a new report.
        JSValueRef lineValue = JSValueMakeUndefined(context);
        if (JSValueIsObject(context, exception)) {
            JSObjectRef object = JSValueToObject(context, exception, nullptr);
            const script::String name("line");
            if (object) {
                JSValueRef ignored = nullptr;
                if (JSValueRef found = JSObjectGetProperty(context, object, name.get(), &ignored))
                    lineValue = found;
            }
        }
        JSValueRef ignored = nullptr;
        if (JSStringRef text = JSValueToStringCopy(context, lineValue, &ignored)) {
            line = script::toQString(text);
            JSStringRelease(text);
        }
        ignored = nullptr;
        if (JSStringRef text = JSValueToStringCopy(context, exception, &ignored)) {
            error = script::toQString(text);
            JSStringRelease(text);
        }
    }
    runner->setLog(QStringLiteral("Error on line ") + line + QStringLiteral(": ") + error + u'\n');
}

} // namespace zalt
