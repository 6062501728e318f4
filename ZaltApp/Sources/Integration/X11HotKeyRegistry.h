#pragma once

#include "HotKeyRegistry.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace zaltapp {

// Global hot keys of an X11 session: each combination is grabbed on the root window (also with
// Caps Lock and Num Lock on, which must not stop it), and the key presses the grabs deliver run the
// actions. The X server refuses a combination another program holds; the registration then fails.
//
// The connection is not owned. In the program it is Qt's own, and the registry reads its events as
// a native event filter of the application; tests hand events in through `handleEvent`.
// Main thread only.
class X11HotKeyRegistry final : public HotKeyRegistry, public QAbstractNativeEventFilter {
public:
    // `root` is the root window the grabs are made on.
    X11HotKeyRegistry(xcb_connection_t *connection, uint32_t root);
    // Releases every grab.
    ~X11HotKeyRegistry() override;

    // The registry on Qt's own connection, reading Qt's events; none when the program does not
    // run on the xcb platform.
    static std::unique_ptr<X11HotKeyRegistry> forApplication();

    bool isAvailable() const override { return true; }
    bool registerHotKey(const QString &identifier, QKeyCombination combination,
                        std::function<void()> action) override;
    void unregisterHotKey(const QString &identifier) override;
    bool isRegistered(const QString &identifier) const override { return m_hotKeys.contains(identifier); }

    // Runs the action of a grabbed key press; true when the event was one. `event` is an
    // xcb_generic_event_t.
    bool handleEvent(const void *event);

    // The X11 key symbol of a key; empty for keys without one.
    static std::optional<uint32_t> keysym(Qt::Key key);
    // The X11 modifier mask of Shift, Control, Alt and Meta.
    static uint16_t modifierMask(Qt::KeyboardModifiers modifiers);

    // QAbstractNativeEventFilter
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct HotKey {
        uint8_t keycode;
        uint16_t modifiers;
        std::function<void()> action;
    };

    std::optional<uint8_t> keycodeFor(uint32_t keysym) const;
    bool grab(uint8_t keycode, uint16_t modifiers);
    void ungrab(uint8_t keycode, uint16_t modifiers);

    xcb_connection_t *m_connection;
    uint32_t m_root;
    QHash<QString, HotKey> m_hotKeys;
    bool m_filtering = false;
};

} // namespace zaltapp
