#pragma once

// What the engine and extension scripts exchange, in JavaScriptCore's C API. Only the engine's
// own sources include this header: JavaScriptCore stays a private dependency of the library.
//
// Every helper here runs inside a call that holds the engine-wide lock (the calculator build or
// a document run), on that thread. An exception that a helper meets (a throwing getter,
// toString or valueOf of the script's object) goes to the context's exception handler
// (JSRunner::handleException) and the helper goes on as if the property or conversion gave
// nothing.

#include "ZaltEngine/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <JavaScriptCore/JavaScript.h>

#include <optional>

namespace zalt {

class JSRunner;
class JSZalt;
class Unit;

namespace script {

// An owned JSStringRef, released on destruction.
class String {
public:
    explicit String(const QString &text);
    explicit String(const char *latin1);
    ~String();
    String(const String &) = delete;
    String &operator=(const String &) = delete;
    JSStringRef get() const { return m_string; }

private:
    JSStringRef m_string;
};

QString toQString(JSStringRef string);

// The script's string form of `value` (its toString); empty when the conversion throws.
std::optional<QString> stringOf(JSContextRef context, JSValueRef value);
// The script's number form of `value`; NaN when the conversion throws.
double numberOf(JSContextRef context, JSValueRef value);
// `value` as an object when it is one (primitives have no properties of their own here).
JSObjectRef objectOf(JSContextRef context, JSValueRef value);
bool hasProperty(JSContextRef context, JSObjectRef object, const char *name);
// The property's value; undefined when it is missing or its getter throws.
JSValueRef property(JSContextRef context, JSObjectRef object, const char *name);
void setProperty(JSContextRef context, JSObjectRef object, const char *name, JSValueRef value);
// A new TypeError with `message`, to hand back as a callback's exception.
JSValueRef typeError(JSContextRef context, const QString &message);

// A calculator value as scripts see it: a new object with "double" (the "decimal" attribute,
// when it is a decimal number) and "unitId" (the "unit" attribute, when it is a string).
JSObjectRef makeJSValue(JSContextRef context, const Value &value);
// The values in order, as one new script array of such objects.
JSObjectRef makeJSValue(JSContextRef context, const QList<Value> &values);
// A script value as a calculator value: a number gives its decimal; an object gives "decimal"
// from its "double" property and "unit" from its "unitId" property, each when present;
// anything else (strings, booleans, null, undefined) gives the empty value.
Value makeValue(JSContextRef context, JSValueRef value);

// A unit from a script's description: "id" (required), "phrases" (split at every ","),
// "baseUnitId", "format", "internationalSymbol", "ratio" (a number or a text holding one).
// Empty when there is no "id" or its string form cannot be made.
std::optional<Unit> unitFromDescription(JSContextRef context, JSValueRef description);

// The identifier and phrases of a script function's description ("id" and "phrases", both
// required; the phrases split at every ","). Empty when either is missing.
struct FunctionDescription {
    QString id;
    QStringList phrases;
};
std::optional<FunctionDescription> functionDescription(JSContextRef context, JSValueRef description);

// The classes behind the globals "JSZalt" and "Context"; made once per process.
JSClassRef jsZaltClass();
JSClassRef contextClass();
// The class of a runner's global object, whose private data leads back to the runner.
JSClassRef globalClass();

// Publishes "log", "JSZalt", "zalt" (an object of the JSZalt class standing for `jsZalt`,
// which may be null: then its methods do nothing) and "Context" on the context's global object.
void installGlobals(JSGlobalContextRef context, const std::shared_ptr<JSZalt> &jsZalt);

} // namespace script
} // namespace zalt
