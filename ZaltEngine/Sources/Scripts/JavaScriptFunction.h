#pragma once

#include "Functions/Function.h"

#include <memory>

struct OpaqueJSContext;
struct OpaqueJSValue;

namespace zalt {

// A calculator function whose body is a script function. It is called with exactly one
// argument, an array of the line's values as scripts see them (objects with "double" and
// "unitId"), and gives back what the script returns, converted: a number is a decimal, an
// object gives "double" and "unitId", anything else (also what a throwing function gives) the
// empty value. A script error goes to the context's exception handler, into the script log.
// The line's context is not passed to the script.
//
// Keeps its script function (protected from collection) and its context alive while it lives.
// Called on the calculating thread, under the engine-wide lock.
class JavaScriptFunction final : public Function {
public:
    // From a script's description ("id" and "phrases", both required; the phrases split at
    // every ","), the script function and its context; null when the description lacks either.
    static std::shared_ptr<JavaScriptFunction>
    make(OpaqueJSContext *context, const OpaqueJSValue *description, const OpaqueJSValue *function);

    JavaScriptFunction(QString id, QStringList phrases, const OpaqueJSValue *function,
                       OpaqueJSContext *context);
    ~JavaScriptFunction() override;

    // Empty only when there is no script function or context.
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;

private:
    const OpaqueJSValue *m_function;
    OpaqueJSContext *m_jsContext;
};

} // namespace zalt
