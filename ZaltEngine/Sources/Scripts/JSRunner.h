#pragma once

#include <QString>

#include <memory>

// JavaScriptCore's opaque handles (JSGlobalContextRef is OpaqueJSContext *, JSContextGroupRef
// const OpaqueJSContextGroup *, JSValueRef const OpaqueJSValue *), named here so that this
// header needs no JavaScriptCore include.
struct OpaqueJSContext;
struct OpaqueJSContextGroup;
struct OpaqueJSValue;

namespace zalt {

class JSZalt;

// The calculator's host for extension scripts: one JavaScriptCore virtual machine (a context
// group) with one script context, both made on first use of jsvmContext(), whose globals are
// "log" (appends its argument and "\n" to log()), "zalt" (jsZalt()), "JSZalt" and "Context".
//
// Scripts append to `log`; an uncaught script error replaces the whole log with
// "Error on line <line>: <error>\n". The build clears the log before each script and reads it
// after; the calculator clears it at the start of every document run and copies it into each
// line it evaluates.
//
// Owned by its calculator (always through a shared_ptr). The context's callbacks hold the runner
// only weakly: after the runner is gone, "log" and errors change nothing.
//
// Threads: used by one thread at a time, the one holding the engine-wide lock: the build's
// thread while scripts are evaluated, then the calculating thread, which also runs every call of
// a script function. The virtual machine moves with it; it is never used from two threads at
// once. A script runs at most kExecutionTimeLimit seconds of processor time per entry (one
// script, one function call), then it is terminated as an uncaught error, which no catch block
// of the script sees.
class JSRunner final : public std::enable_shared_from_this<JSRunner> {
public:
    static constexpr double kExecutionTimeLimit = 2.0;

    JSRunner();
    ~JSRunner();
    JSRunner(const JSRunner &) = delete;
    JSRunner &operator=(const JSRunner &) = delete;

    // The object published as "zalt"; set by the calculator before the context is made.
    const std::shared_ptr<JSZalt> &jsZalt() const { return m_jsZalt; }
    void setJsZalt(std::shared_ptr<JSZalt> jsZalt);

    const QString &log() const { return m_log; }
    void appendLog(const QString &message) { m_log += message; }
    void setLog(const QString &log) { m_log = log; }
    void clearLog() { m_log.clear(); }

    // The script context (a JSGlobalContextRef), made with its virtual machine and globals on
    // first read; the same context afterwards.
    OpaqueJSContext *jsvmContext();
    bool hasJsvmContext() const { return m_jsvmContext != nullptr; }

    // Evaluates `script` in the script context. Its value is ignored; an uncaught error goes to
    // the exception handler. `sourceName` names the script in error stacks.
    void evaluateScript(const QString &script, const QString &sourceName = {});

    // The exception handler of every runner's context: when the runner that owns `context`
    // still exists, replaces its log with "Error on line " + the string form of the error's
    // "line" property (of undefined for a thrown value that is no object) + ": " + the string
    // form of the error + "\n". A null exception gives an empty line and error text.
    static void handleException(const OpaqueJSContext *context, const OpaqueJSValue *exception);
    // The runner that owns `context`, or null when it is gone (or the context is none of ours).
    static std::shared_ptr<JSRunner> runnerFor(const OpaqueJSContext *context);

private:
    std::shared_ptr<JSZalt> m_jsZalt;
    QString m_log;
    OpaqueJSContext *m_jsvmContext = nullptr;
    const OpaqueJSContextGroup *m_jsvm = nullptr;
};

} // namespace zalt
