/*
 * Implements global hot keys on X11 by grabbing key combinations on the root window through xcb
 * and matching the key presses the grabs deliver. registerHotKey turns a Qt key into a key symbol,
 * finds a keycode carrying it in the keyboard mapping, and grabs that keycode with the modifier
 * mask once per Caps Lock and Num Lock mix. The hash from identifier to keycode, modifiers and
 * action is what unregistering, the destructor and handleEvent all work from.
 */
#include "X11HotKeyRegistry.h"

#include "AppLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>

#include <xcb/xcb.h>

#include <cstdlib>

namespace zaltapp {

namespace {

// Caps Lock and Num Lock (usually the second modifier) must not stop a hot key: each combination
// is grabbed with every mix of them.
constexpr uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                     XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// These are the same four modifiers that modifierMask produces. Masking a press's state with them
// drops Lock and Mod2, so a press with Caps Lock or Num Lock on matches the grab made without
// them.
constexpr uint16_t relevantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// xcb replies and errors are allocated with malloc and must be released with free.
template <typename Reply> struct FreeReply {
    void operator()(Reply *reply) const { std::free(reply); }
};
} // namespace

X11HotKeyRegistry::X11HotKeyRegistry(xcb_connection_t *connection, uint32_t root)
    : m_connection(connection), m_root(root)
{
}

X11HotKeyRegistry::~X11HotKeyRegistry()
{
    // The filter is removed only if forApplication installed it and the application still exists.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const HotKey &hotKey : std::as_const(m_hotKeys))
        ungrab(hotKey.keycode, hotKey.modifiers);
    xcb_flush(m_connection);
}

std::unique_ptr<X11HotKeyRegistry> X11HotKeyRegistry::forApplication()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    // The grabs go on the root window of the connection's first screen; a setup listing no screen
    // gives no registry.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return nullptr;
    auto registry = std::make_unique<X11HotKeyRegistry>(connection, screens.data->root);
    application->installNativeEventFilter(registry.get());
    registry->m_filtering = true;
    return registry;
}

std::optional<uint32_t> X11HotKeyRegistry::keysym(Qt::Key key)
{
    const int code = int(key);
    // This check comes before the ASCII range, which Key_A to Key_Z fall in too. Key_C gives 0x43
    // - 0x41 + 'a', the lowercase 'c'.
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        return uint32_t(code - Qt::Key_A + 'a');
    // Qt's codes for these keys are their ASCII values, which X11 uses as their key symbols too.
    if (code >= 0x20 && code <= 0x7e)
        return uint32_t(code); // digits, space and the other printable ASCII keys
    // F keys are consecutive in both: Key_F3 gives 0xffbe + 2 = 0xffc0.
    if (code >= Qt::Key_F1 && code <= Qt::Key_F35)
        return uint32_t(0xffbe + (code - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Pause:
        return 0xff13;
    case Qt::Key_Print:
        return 0xff61;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    default:
        return std::nullopt;
    }
}

uint16_t X11HotKeyRegistry::modifierMask(Qt::KeyboardModifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

std::optional<uint8_t> X11HotKeyRegistry::keycodeFor(uint32_t wanted) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const uint8_t first = setup->min_keycode;
    // This is the number of keycodes in the server's range, counting both ends: 8 to 255 gives
    // 248.
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeReply<xcb_get_keyboard_mapping_reply_t>>
        mapping(xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return std::nullopt;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    // The keysyms come keycode by keycode, perKeycode at a time. With 4 per keycode and first 8,
    // index 42 belongs to keycode 8 + 42 / 4 = 18. The first keycode carrying the symbol at any
    // level wins.
    for (int i = 0; i < length; ++i) {
        if (keysyms[i] == wanted)
            return uint8_t(first + i / perKeycode);
    }
    return std::nullopt;
}

bool X11HotKeyRegistry::grab(uint8_t keycode, uint16_t modifiers)
{
    for (qsizetype i = 0; i < qsizetype(std::size(lockVariants)); ++i) {
        // Each variant is a checked request, so a refusal, such as another client already grabbing
        // the combination, is seen here rather than as a later error.
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, modifiers | lockVariants[i], keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            // Releases the variants already grabbed, so a failed registration leaves no partial
            // grab.
            for (qsizetype done = 0; done < i; ++done)
                xcb_ungrab_key(m_connection, keycode, m_root, modifiers | lockVariants[done]);
            xcb_flush(m_connection);
            return false;
        }
    }
    return true;
}

void X11HotKeyRegistry::ungrab(uint8_t keycode, uint16_t modifiers)
{
    // Waits for the server: once this returns, another program may take the combination.
    xcb_void_cookie_t cookies[std::size(lockVariants)];
    // All four requests are sent before the first check waits, so their answers are awaited
    // together; the errors are freed unread.
    for (size_t i = 0; i < std::size(lockVariants); ++i)
        cookies[i] = xcb_ungrab_key_checked(m_connection, keycode, m_root, modifiers | lockVariants[i]);
    for (const xcb_void_cookie_t cookie : cookies)
        std::free(xcb_request_check(m_connection, cookie));
}

bool X11HotKeyRegistry::registerHotKey(const QString &identifier, QKeyCombination combination,
                                       std::function<void()> action)
{
    // The identifier's old grab is released first, so after a failure the identifier holds
    // nothing.
    unregisterHotKey(identifier);
    const std::optional<uint32_t> symbol = keysym(combination.key());
    const std::optional<uint8_t> keycode = symbol ? keycodeFor(*symbol) : std::nullopt;
    const uint16_t modifiers = modifierMask(combination.keyboardModifiers());
    // A combination without Shift, Control, Alt or Meta is refused as well, so no key is grabbed
    // bare.
    if (!keycode || modifiers == 0) {
        qCInfo(lcApp).noquote() << "The hot key has no place on this keyboard:"
                                << QKeySequence(combination).toString();
        return false;
    }
    if (!grab(*keycode, modifiers)) {
        qCInfo(lcApp).noquote() << "Another program holds the hot key"
                                << QKeySequence(combination).toString();
        return false;
    }
    xcb_flush(m_connection);
    m_hotKeys.insert(identifier, HotKey{*keycode, modifiers, std::move(action)});
    return true;
}

void X11HotKeyRegistry::unregisterHotKey(const QString &identifier)
{
    const auto found = m_hotKeys.constFind(identifier);
    if (found == m_hotKeys.constEnd())
        return;
    ungrab(found->keycode, found->modifiers);
    m_hotKeys.erase(found);
}

bool X11HotKeyRegistry::handleEvent(const void *event)
{
    const auto *generic = static_cast<const xcb_generic_event_t *>(event);
    // The high bit of response_type marks events sent by another client; masking it lets such key
    // presses match too.
    if (!generic || (generic->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(event);
    // Key presses reported for another root window are left to Qt.
    if (press->root != m_root)
        return false;
    const uint16_t modifiers = press->state & relevantModifiers;
    for (const HotKey &hotKey : std::as_const(m_hotKeys)) {
        if (hotKey.keycode == press->detail && hotKey.modifiers == modifiers) {
            // A copy: the action may register hot keys anew.
            const std::function<void()> action = hotKey.action;
            if (action)
                action();
            // Returning true tells Qt the event is consumed, so the grabbed press reaches no
            // window.
            return true;
        }
    }
    return false;
}

bool X11HotKeyRegistry::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    return handleEvent(message);
}

} // namespace zaltapp
