// JavaScriptCore is loaded on the first call into it, not with the engine.
//
// The library is large and brings GLib, GIO and their dependencies with it: linked directly, it
// made up most of the work of loading the engine (relocations and page faults), in every
// process, while most documents never run a script and zalt-eval and the widget never load
// one. So the engine does not link it: the functions it calls are defined here, hidden inside
// the engine, each forwarding to the library's own, which is opened and looked up once, on
// first use, from any thread. A missing library stops the program at that first call, with the
// reason, as a missing link dependency stopped it at start before.
#define JS_NO_EXPORT // these declarations name our hidden forwarders
#include <QtGlobal>

#include <JavaScriptCore/JavaScript.h>

#include <dlfcn.h>

namespace {

void *library()
{
    static void *const handle = [] {
        void *opened = dlopen(ZALT_JAVASCRIPTCORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!opened)
            qFatal("Cannot load JavaScriptCore (%s): %s", ZALT_JAVASCRIPTCORE_LIBRARY, dlerror());
        return opened;
    }();
    return handle;
}

void *resolve(const char *name)
{
    void *function = dlsym(library(), name);
    if (!function)
        qFatal("JavaScriptCore (%s) has no %s", ZALT_JAVASCRIPTCORE_LIBRARY, name);
    return function;
}

} // namespace

#define ZALT_HIDDEN __attribute__((visibility("hidden")))

// Defines `name` with these parameters as a call of the library's own `name` with `args`.
#define ZALT_FORWARD(result, name, parameters, args)                                                         \
    extern "C" ZALT_HIDDEN result name parameters                                                            \
    {                                                                                                        \
        static const auto real = reinterpret_cast<decltype(&name)>(resolve(#name));                          \
        return real args;                                                                                    \
    }

// The library's empty class definition is all zeros.
extern "C" ZALT_HIDDEN const JSClassDefinition kJSClassDefinitionEmpty = {};

// The GLib face of the library: only the process-wide options (gboolean, guint).
extern "C" int jsc_options_set_uint(const char *option, unsigned int value);
ZALT_FORWARD(int, jsc_options_set_uint, (const char *option, unsigned int value), (option, value))

// Contexts and groups.
ZALT_FORWARD(JSContextGroupRef, JSContextGroupCreate, (void), ())
ZALT_FORWARD(void, JSContextGroupRelease, (JSContextGroupRef group), (group))
ZALT_FORWARD(JSGlobalContextRef, JSGlobalContextCreateInGroup,
             (JSContextGroupRef group, JSClassRef globalClass), (group, globalClass))
ZALT_FORWARD(JSGlobalContextRef, JSGlobalContextRetain, (JSGlobalContextRef ctx), (ctx))
ZALT_FORWARD(void, JSGlobalContextRelease, (JSGlobalContextRef ctx), (ctx))
ZALT_FORWARD(JSObjectRef, JSContextGetGlobalObject, (JSContextRef ctx), (ctx))
ZALT_FORWARD(JSValueRef, JSEvaluateScript,
             (JSContextRef ctx, JSStringRef script, JSObjectRef thisObject, JSStringRef sourceURL,
              int startingLineNumber, JSValueRef *exception),
             (ctx, script, thisObject, sourceURL, startingLineNumber, exception))

// Classes and objects.
ZALT_FORWARD(JSClassRef, JSClassCreate, (const JSClassDefinition *definition), (definition))
ZALT_FORWARD(JSObjectRef, JSObjectMake, (JSContextRef ctx, JSClassRef jsClass, void *data),
             (ctx, jsClass, data))
ZALT_FORWARD(JSObjectRef, JSObjectMakeConstructor,
             (JSContextRef ctx, JSClassRef jsClass, JSObjectCallAsConstructorCallback callAsConstructor),
             (ctx, jsClass, callAsConstructor))
ZALT_FORWARD(JSObjectRef, JSObjectMakeFunctionWithCallback,
             (JSContextRef ctx, JSStringRef name, JSObjectCallAsFunctionCallback callAsFunction),
             (ctx, name, callAsFunction))
ZALT_FORWARD(JSObjectRef, JSObjectMakeError,
             (JSContextRef ctx, size_t argumentCount, const JSValueRef arguments[], JSValueRef *exception),
             (ctx, argumentCount, arguments, exception))
ZALT_FORWARD(JSObjectRef, JSObjectMakeArray,
             (JSContextRef ctx, size_t argumentCount, const JSValueRef arguments[], JSValueRef *exception),
             (ctx, argumentCount, arguments, exception))
ZALT_FORWARD(void *, JSObjectGetPrivate, (JSObjectRef object), (object))
ZALT_FORWARD(bool, JSObjectSetPrivate, (JSObjectRef object, void *data), (object, data))
ZALT_FORWARD(bool, JSObjectHasProperty, (JSContextRef ctx, JSObjectRef object, JSStringRef propertyName),
             (ctx, object, propertyName))
ZALT_FORWARD(JSValueRef, JSObjectGetProperty,
             (JSContextRef ctx, JSObjectRef object, JSStringRef propertyName, JSValueRef *exception),
             (ctx, object, propertyName, exception))
ZALT_FORWARD(void, JSObjectSetProperty,
             (JSContextRef ctx, JSObjectRef object, JSStringRef propertyName, JSValueRef value,
              JSPropertyAttributes attributes, JSValueRef *exception),
             (ctx, object, propertyName, value, attributes, exception))
ZALT_FORWARD(void, JSObjectSetPropertyAtIndex,
             (JSContextRef ctx, JSObjectRef object, unsigned propertyIndex, JSValueRef value,
              JSValueRef *exception),
             (ctx, object, propertyIndex, value, exception))
ZALT_FORWARD(bool, JSObjectIsFunction, (JSContextRef ctx, JSObjectRef object), (ctx, object))
ZALT_FORWARD(bool, JSObjectIsConstructor, (JSContextRef ctx, JSObjectRef object), (ctx, object))
ZALT_FORWARD(JSValueRef, JSObjectCallAsFunction,
             (JSContextRef ctx, JSObjectRef object, JSObjectRef thisObject, size_t argumentCount,
              const JSValueRef arguments[], JSValueRef *exception),
             (ctx, object, thisObject, argumentCount, arguments, exception))
ZALT_FORWARD(JSObjectRef, JSObjectCallAsConstructor,
             (JSContextRef ctx, JSObjectRef object, size_t argumentCount, const JSValueRef arguments[],
              JSValueRef *exception),
             (ctx, object, argumentCount, arguments, exception))

// Values.
ZALT_FORWARD(JSValueRef, JSValueMakeUndefined, (JSContextRef ctx), (ctx))
ZALT_FORWARD(JSValueRef, JSValueMakeNumber, (JSContextRef ctx, double number), (ctx, number))
ZALT_FORWARD(JSValueRef, JSValueMakeString, (JSContextRef ctx, JSStringRef string), (ctx, string))
ZALT_FORWARD(bool, JSValueIsUndefined, (JSContextRef ctx, JSValueRef value), (ctx, value))
ZALT_FORWARD(bool, JSValueIsNull, (JSContextRef ctx, JSValueRef value), (ctx, value))
ZALT_FORWARD(bool, JSValueIsNumber, (JSContextRef ctx, JSValueRef value), (ctx, value))
ZALT_FORWARD(bool, JSValueIsObject, (JSContextRef ctx, JSValueRef value), (ctx, value))
ZALT_FORWARD(bool, JSValueIsObjectOfClass, (JSContextRef ctx, JSValueRef value, JSClassRef jsClass),
             (ctx, value, jsClass))
ZALT_FORWARD(double, JSValueToNumber, (JSContextRef ctx, JSValueRef value, JSValueRef *exception),
             (ctx, value, exception))
ZALT_FORWARD(JSStringRef, JSValueToStringCopy, (JSContextRef ctx, JSValueRef value, JSValueRef *exception),
             (ctx, value, exception))
ZALT_FORWARD(JSObjectRef, JSValueToObject, (JSContextRef ctx, JSValueRef value, JSValueRef *exception),
             (ctx, value, exception))
ZALT_FORWARD(void, JSValueProtect, (JSContextRef ctx, JSValueRef value), (ctx, value))
ZALT_FORWARD(void, JSValueUnprotect, (JSContextRef ctx, JSValueRef value), (ctx, value))

// Strings.
ZALT_FORWARD(JSStringRef, JSStringCreateWithCharacters, (const JSChar *chars, size_t numChars),
             (chars, numChars))
ZALT_FORWARD(JSStringRef, JSStringCreateWithUTF8CString, (const char *string), (string))
ZALT_FORWARD(void, JSStringRelease, (JSStringRef string), (string))
ZALT_FORWARD(size_t, JSStringGetLength, (JSStringRef string), (string))
ZALT_FORWARD(const JSChar *, JSStringGetCharactersPtr, (JSStringRef string), (string))
