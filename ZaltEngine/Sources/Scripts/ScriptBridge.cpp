/*
 * Converts between JavaScriptCore values and the engine's values, units and function descriptions,
 * and defines the classes scripts see. installGlobals publishes log, zalt, JSZalt and Context in a
 * context. Their callbacks check that this is an object of the right class, read missing arguments
 * as undefined, and hand the work to a JSZalt or to a Context kept as the object's private data. A
 * conversion that throws is reported through JSRunner::handleException and falls back to
 * undefined, NaN or no value; the error does not propagate. Each class object is made on first use
 * and kept for the process.
 */
#include "Scripts/ScriptBridge.h"

#include "Core/EngineLog.h"
#include "Scripts/JSRunner.h"
#include "Scripts/JSZalt.h"
#include "Units/Unit.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/IsEquatable.h"

#include <cmath>
#include <limits>

namespace zalt::script {

namespace {

// Splits phrase lists without trimming, so "kg,kilogram" gives kg and kilogram, and "kg, kilogram"
// keeps the blank before kilogram.
const QLatin1Char kPhraseSeparator(',');

JSValueRef argumentAt(JSContextRef context, size_t count, const JSValueRef arguments[], size_t index)
{
    // An index past the count reads as undefined, as when a script omits the argument, so no
    // callback reads outside the array.
    return index < count ? arguments[index] : JSValueMakeUndefined(context);
}

// A property's string form when the object has the property; empty otherwise or when the
// conversion throws.
std::optional<QString> stringProperty(JSContextRef context, JSObjectRef object, const char *name)
{
    // The check comes first so that a missing property gives no value, while a property set to
    // undefined still converts to the text "undefined".
    if (!hasProperty(context, object, name))
        return std::nullopt;
    return stringOf(context, property(context, object, name));
}

// Script callbacks on objects of our classes must find their own kind of object as `this`
// (a method taken off its object gets the global object or anything else instead).
bool isObjectOf(JSContextRef context, JSObjectRef thisObject, JSClassRef jsClass, const char *method,
                JSValueRef *exception)
{
    // A null this and an object of another class both fail. The TypeError is handed back through
    // *exception and becomes the script's exception.
    if (thisObject && JSValueIsObjectOfClass(context, thisObject, jsClass))
        return true;
    *exception =
        typeError(context, QStringLiteral("%1 must be called on its object").arg(QLatin1String(method)));
    return false;
}

// "log": the message as text to the engine log (as data, never as a format) and to the
// runner's log with a line feed.
JSValueRef logMessage(JSContextRef context, JSObjectRef, JSObjectRef, size_t count,
                      const JSValueRef arguments[], JSValueRef *)
{
    // A message whose conversion throws is dropped after its error has replaced the log. When the
    // runner is gone, the message is dropped too.
    const std::optional<QString> message = stringOf(context, argumentAt(context, count, arguments, 0));
    const std::shared_ptr<JSRunner> runner = JSRunner::runnerFor(context);
    if (!runner || !message)
        return JSValueMakeUndefined(context);
    // noquote writes the text as it stands, without added quotes.
    qCInfo(lcZaltEngine).noquote() << *message;
    runner->appendLog(*message + u'\n');
    return JSValueMakeUndefined(context);
}

// The JSZalt object behind `thisObject`; null for an object that scripts made themselves.
std::shared_ptr<JSZalt> jsZaltOf(JSObjectRef thisObject)
{
    // Returns a copy of the shared pointer, so the JSZalt stays alive for the whole call.
    const auto *jsZalt = static_cast<std::shared_ptr<JSZalt> *>(JSObjectGetPrivate(thisObject));
    return jsZalt ? *jsZalt : nullptr;
}

JSValueRef zaltSetVariable(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t count,
                           const JSValueRef arguments[], JSValueRef *exception)
{
    if (!isObjectOf(context, thisObject, jsZaltClass(), "setVariable", exception))
        return JSValueMakeUndefined(context);
    const std::optional<QString> name = stringOf(context, argumentAt(context, count, arguments, 0));
    // The value is converted even when the name failed. Both conversions can then report errors,
    // and the later one replaces the earlier log.
    const Value value = makeValue(context, argumentAt(context, count, arguments, 1));
    if (const std::shared_ptr<JSZalt> jsZalt = jsZaltOf(thisObject); jsZalt && name)
        jsZalt->setVariable(*name, value);
    return JSValueMakeUndefined(context);
}

JSValueRef zaltAddUnit(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t count,
                       const JSValueRef arguments[], JSValueRef *exception)
{
    if (!isObjectOf(context, thisObject, jsZaltClass(), "addUnit", exception))
        return JSValueMakeUndefined(context);
    // A description without an id gives no unit, and nothing is added.
    const std::optional<Unit> unit = unitFromDescription(context, argumentAt(context, count, arguments, 0));
    if (const std::shared_ptr<JSZalt> jsZalt = jsZaltOf(thisObject); jsZalt && unit)
        jsZalt->addUnit(*unit);
    return JSValueMakeUndefined(context);
}

JSValueRef zaltAddFunction(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t count,
                           const JSValueRef arguments[], JSValueRef *exception)
{
    if (!isObjectOf(context, thisObject, jsZaltClass(), "addFunction", exception))
        return JSValueMakeUndefined(context);
    // The arguments go on unconverted; JSZalt::addFunction reads the description and keeps the
    // function value.
    if (const std::shared_ptr<JSZalt> jsZalt = jsZaltOf(thisObject)) {
        jsZalt->addFunction(argumentAt(context, count, arguments, 0),
                            argumentAt(context, count, arguments, 1));
    }
    return JSValueMakeUndefined(context);
}

void finalizeJSZalt(JSObjectRef object)
{
    // Frees the heap shared pointer made by installGlobals. This ends this object's hold on the
    // JSZalt, which lives on while other owners share it.
    delete static_cast<std::shared_ptr<JSZalt> *>(JSObjectGetPrivate(object));
}

// "Context": scripts get no context of the calculator's; one they construct themselves is a
// store of their own, with the variable operations of every context.
JSObjectRef constructContext(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef *)
{
    // The new Context is owned by the script object and deleted by finalizeContext when the object
    // is collected.
    return JSObjectMake(context, contextClass(), new Context());
}

void finalizeContext(JSObjectRef object)
{
    delete static_cast<Context *>(JSObjectGetPrivate(object));
}

JSValueRef contextSetValueForVariable(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t count,
                                      const JSValueRef arguments[], JSValueRef *exception)
{
    if (!isObjectOf(context, thisObject, contextClass(), "setValueForVariable", exception))
        return JSValueMakeUndefined(context);
    // The value comes first and the name second, unlike getVariable, whose only argument is the
    // name.
    JSValueRef value = argumentAt(context, count, arguments, 0);
    // null and undefined stand for no value: the variable is removed.
    std::optional<Value> converted;
    if (!JSValueIsUndefined(context, value) && !JSValueIsNull(context, value))
        converted = makeValue(context, value);
    const std::optional<QString> name = stringOf(context, argumentAt(context, count, arguments, 1));
    // A name that fails to convert leaves the store unchanged, even when the value was converted.
    if (auto *target = static_cast<Context *>(JSObjectGetPrivate(thisObject)); target && name)
        target->setVariable(converted, *name);
    return JSValueMakeUndefined(context);
}

JSValueRef contextGetVariable(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t count,
                              const JSValueRef arguments[], JSValueRef *exception)
{
    if (!isObjectOf(context, thisObject, contextClass(), "getVariable", exception))
        return JSValueMakeUndefined(context);
    const std::optional<QString> name = stringOf(context, argumentAt(context, count, arguments, 0));
    const auto *source = static_cast<const Context *>(JSObjectGetPrivate(thisObject));
    if (!source || !name)
        return JSValueMakeUndefined(context);
    // A stored value comes back as a fresh object each time, so a script that changes the returned
    // object does not change the store.
    const std::optional<Value> value = source->getVariable(*name);
    return value ? makeJSValue(context, *value) : JSValueMakeUndefined(context);
}

void finalizeGlobal(JSObjectRef object)
{
    // The global object's private data is a heap weak pointer to the runner; delete of null does
    // nothing, so a global without one is simply skipped.
    delete static_cast<std::weak_ptr<JSRunner> *>(JSObjectGetPrivate(object));
}

void setGlobal(JSGlobalContextRef context, const char *name, JSValueRef value)
{
    setProperty(context, JSContextGetGlobalObject(context), name, value);
}

} // namespace

// Passes the UTF-16 code units directly as JSChar, so the length counts code units: an emoji
// counts as two.
String::String(const QString &text)
    : m_string(JSStringCreateWithCharacters(reinterpret_cast<const JSChar *>(text.utf16()),
                                            static_cast<size_t>(text.size())))
{
}

// The text is read as a null-terminated UTF-8 string.
String::String(const char *latin1) : m_string(JSStringCreateWithUTF8CString(latin1))
{
}

String::~String()
{
    JSStringRelease(m_string);
}

QString toQString(JSStringRef string)
{
    if (!string)
        return {};
    return QString(reinterpret_cast<const QChar *>(JSStringGetCharactersPtr(string)),
                   static_cast<qsizetype>(JSStringGetLength(string)));
}

std::optional<QString> stringOf(JSContextRef context, JSValueRef value)
{
    JSValueRef exception = nullptr;
    JSStringRef string = JSValueToStringCopy(context, value, &exception);
    // A conversion can throw, for example when an object's toString throws. Any string made is
    // released, the error is reported, and the caller sees no value.
    if (exception || !string) {
        if (string)
            JSStringRelease(string);
        JSRunner::handleException(context, exception);
        return std::nullopt;
    }
    QString text = toQString(string);
    JSStringRelease(string);
    return text;
}

double numberOf(JSContextRef context, JSValueRef value)
{
    JSValueRef exception = nullptr;
    const double number = JSValueToNumber(context, value, &exception);
    // A throwing conversion gives NaN, the same result as a non-numeric string such as "abc", so
    // callers cannot tell the two apart.
    if (exception) {
        JSRunner::handleException(context, exception);
        return std::numeric_limits<double>::quiet_NaN();
    }
    return number;
}

JSObjectRef objectOf(JSContextRef context, JSValueRef value)
{
    if (!value || !JSValueIsObject(context, value))
        return nullptr;
    // Only objects reach this conversion, which is why its exception is not requested.
    return JSValueToObject(context, value, nullptr);
}

bool hasProperty(JSContextRef context, JSObjectRef object, const char *name)
{
    if (!object)
        return false;
    const String key(name);
    // Inherited properties count too, so an id or phrases on the object's prototype satisfies the
    // check.
    return JSObjectHasProperty(context, object, key.get());
}

JSValueRef property(JSContextRef context, JSObjectRef object, const char *name)
{
    if (!object)
        return JSValueMakeUndefined(context);
    const String key(name);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(context, object, key.get(), &exception);
    // A getter that throws is reported, and its property reads as undefined.
    if (exception) {
        JSRunner::handleException(context, exception);
        return JSValueMakeUndefined(context);
    }
    return value ? value : JSValueMakeUndefined(context);
}

void setProperty(JSContextRef context, JSObjectRef object, const char *name, JSValueRef value)
{
    const String key(name);
    // Errors from setting the property are ignored, because no exception is requested.
    JSObjectSetProperty(context, object, key.get(), value, kJSPropertyAttributeNone, nullptr);
}

JSValueRef typeError(JSContextRef context, const QString &message)
{
    JSValueRef text = nullptr;
    {
        const String string(message);
        text = JSValueMakeString(context, string.get());
    }
    JSObjectRef constructor =
        objectOf(context, property(context, JSContextGetGlobalObject(context), "TypeError"));
    if (constructor && JSObjectIsConstructor(context, constructor)) {
        if (JSObjectRef error = JSObjectCallAsConstructor(context, constructor, 1, &text, nullptr))
            return error;
    }
    return JSObjectMakeError(context, 1, &text, nullptr);
}

JSObjectRef makeJSValue(JSContextRef context, const Value &value)
{
    // A plain object with no class. A value without a decimal or unit simply lacks that property,
    // so a unit-only value gives {unitId: ...}.
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    if (const Decimal *decimal = value.decimal())
        setProperty(context, object, "double", JSValueMakeNumber(context, decimal->toDouble()));
    if (const QString *unit = value.unit()) {
        const String string(*unit);
        setProperty(context, object, "unitId", JSValueMakeString(context, string.get()));
    }
    return object;
}

JSObjectRef makeJSValue(JSContextRef context, const QList<Value> &values)
{
    // Each object goes into the array as soon as it is made: a reference held only in heap
    // memory would not keep it from the collector.
    JSObjectRef array = JSObjectMakeArray(context, 0, nullptr, nullptr);
    for (qsizetype i = 0; i < values.size(); ++i) {
        JSObjectRef object = makeJSValue(context, values.at(i));
        JSObjectSetPropertyAtIndex(context, array, static_cast<unsigned>(i), object, nullptr);
    }
    return array;
}

Value makeValue(JSContextRef context, JSValueRef value)
{
    if (!value)
        return Value();
    // A plain number becomes a decimal with no unit.
    if (JSValueIsNumber(context, value))
        return Value::fromDouble(JSValueToNumber(context, value, nullptr));
    Value result;
    JSObjectRef object = objectOf(context, value);
    // Strings, booleans, null and undefined all give the empty value.
    if (!object)
        return result;
    // The decimal is set only when the property exists, so {unitId: "m"} gives a value with a unit
    // and no number.
    if (hasProperty(context, object, "double")) {
        const double number = numberOf(context, property(context, object, "double"));
        result = result.with(IsEquatable(Decimal::fromDouble(number)), keys::decimal);
    }
    if (const std::optional<QString> unit = stringProperty(context, object, "unitId"))
        result = result.with(IsEquatable(*unit), keys::unit);
    return result;
}

std::optional<Unit> unitFromDescription(JSContextRef context, JSValueRef description)
{
    JSObjectRef object = objectOf(context, description);
    // When the description is no object, object is null, every property then reads as absent, and
    // the id check refuses the description.
    std::optional<QString> id = stringProperty(context, object, "id");
    if (!id)
        return std::nullopt;
    // Every other field starts empty and is filled only from properties the description has.
    Unit unit(std::move(*id), std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
              std::nullopt, nullptr, nullptr);
    if (const std::optional<QString> phrases = stringProperty(context, object, "phrases"))
        unit.setPhrases(phrases->split(kPhraseSeparator));
    if (std::optional<QString> base = stringProperty(context, object, "baseUnitId"))
        unit.setBaseUnitId(std::move(base));
    if (std::optional<QString> format = stringProperty(context, object, "format"))
        unit.setFormat(std::move(format));
    if (std::optional<QString> symbol = stringProperty(context, object, "internationalSymbol"))
        unit.setInternationalSymbol(std::move(symbol));
    // The ratio is read as a number, so "1000" gives 1000; without a ratio, the base ratio stays
    // unset.
    if (hasProperty(context, object, "ratio"))
        unit.setBaseRatio(Decimal::fromDouble(numberOf(context, property(context, object, "ratio"))));
    return unit;
}

std::optional<FunctionDescription> functionDescription(JSContextRef context, JSValueRef description)
{
    JSObjectRef object = objectOf(context, description);
    // Both properties must exist before either is converted, so a description missing phrases
    // reports no error from converting its id.
    if (!hasProperty(context, object, "id") || !hasProperty(context, object, "phrases"))
        return std::nullopt;
    std::optional<QString> id = stringProperty(context, object, "id");
    const std::optional<QString> phrases = stringProperty(context, object, "phrases");
    if (!id || !phrases)
        return std::nullopt;
    // The phrases "sq,square" give the two phrases sq and square.
    return FunctionDescription{std::move(*id), phrases->split(kPhraseSeparator)};
}

// A class made once: its name, its static functions (ending with a null entry, or none) and
// what frees an instance's private data.
JSClassRef makeClass(const char *name, const JSStaticFunction *functions, JSObjectFinalizeCallback finalize)
{
    // Starting from the library's empty definition leaves every callback not named here null.
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.staticFunctions = functions;
    definition.finalize = finalize;
    return JSClassCreate(&definition);
}

JSClassRef jsZaltClass()
{
    // Made on the first call and then reused, so every context shares one JSZalt class.
    static const JSStaticFunction functions[] = {
        {"setVariable", zaltSetVariable, kJSPropertyAttributeNone},
        {"addUnit", zaltAddUnit, kJSPropertyAttributeNone},
        {"addFunction", zaltAddFunction, kJSPropertyAttributeNone},
        {nullptr, nullptr, 0},
    };
    static const JSClassRef jsClass = makeClass("JSZalt", functions, finalizeJSZalt);
    return jsClass;
}

JSClassRef contextClass()
{
    static const JSStaticFunction functions[] = {
        {"setValueForVariable", contextSetValueForVariable, kJSPropertyAttributeNone},
        {"getVariable", contextGetVariable, kJSPropertyAttributeNone},
        {nullptr, nullptr, 0},
    };
    static const JSClassRef jsClass = makeClass("Context", functions, finalizeContext);
    return jsClass;
}

JSClassRef globalClass()
{
    // This class has no functions. Its finalizer frees the runner reference kept as the global
    // object's private data.
    static const JSClassRef jsClass = makeClass("ZaltGlobal", nullptr, finalizeGlobal);
    return jsClass;
}

void installGlobals(JSGlobalContextRef context, const std::shared_ptr<JSZalt> &jsZalt)
{
    {
        const String name("log");
        // log is a plain function, so it works without any this object.
        setGlobal(context, "log", JSObjectMakeFunctionWithCallback(context, name.get(), logMessage));
    }
    setGlobal(context, "JSZalt", JSObjectMakeConstructor(context, jsZaltClass(), nullptr));
    // The zalt object owns a heap copy of the shared pointer, freed by finalizeJSZalt, which keeps
    // the JSZalt alive while the object lives.
    setGlobal(context, "zalt", JSObjectMake(context, jsZaltClass(), new std::shared_ptr<JSZalt>(jsZalt)));
    // Unlike JSZalt, Context gets a construct callback, so new Context() gives the script a store
    // of its own.
    setGlobal(context, "Context", JSObjectMakeConstructor(context, contextClass(), constructContext));
}

} // namespace zalt::script
