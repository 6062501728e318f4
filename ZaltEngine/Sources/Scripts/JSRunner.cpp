#include "Scripts/JSRunner.h"

#include "Core/EngineLog.h"
#include "Scripts/JSZalt.h"
#include "Scripts/ScriptBridge.h"

// The GLib face of the same library, only for the process-wide options of its virtual machines.
#include <jsc/jsc.h>
#include <mutex>

namespace zalt {

namespace {

// JavaScriptCore's watchdog: an entry into a script (a whole script, one call of a script
// function) that uses more processor time than this is terminated with an uncatchable error.
// Without it a script that never ends would hold the engine-wide lock for good.
//
// The library takes its options once, when its first virtual machine is made, and freezes them
// then; so this runs before the first machine of the process, and every runner's machine comes
// after it. The engine is the process's only user of JavaScriptCore.
void limitScriptTime()
{
    static std::once_flag once;
    std::call_once(
        once, [] {
            const auto milliseconds = static_cast<guint>(JSRunner::kExecutionTimeLimit * 1000);
            if (!jsc_options_set_uint("watchdog", milliseconds))
                qCWarning(lcZaltEngine)
                    << "Extension scripts run without a time limit: this JavaScriptCore has no watchdog";
        });
}

} // namespace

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
        limitScriptTime();
        m_jsvm = JSContextGroupCreate();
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
    JSEvaluateScript(context, text.get(), nullptr, sourceName.isEmpty() ? nullptr : source.get(), 1,
                     &exception);
    if (exception)
        handleException(context, exception);
}

void JSRunner::setJsZalt(std::shared_ptr<JSZalt> jsZalt)
{
    m_jsZalt = std::move(jsZalt);
    m_jsZalt->setRunner(weak_from_this());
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
