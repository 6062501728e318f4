#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <utility>

struct xcb_connection_t;

namespace zalttest {

// The keyboard of an X server, pressed through its XTEST extension: keys go to the window with the
// focus as a person's would, with Shift and Control held where asked. For tests that type into a
// program of their own on a private X server (PrivateXServer).
class XKeyboard {
public:
    // X keysyms of the keys that are not characters.
    static constexpr uint32_t home = 0xff50;
    static constexpr uint32_t end = 0xff57;
    static constexpr uint32_t returnKey = 0xff0d;

    explicit XKeyboard(const QByteArray &display);
    ~XKeyboard();
    XKeyboard(const XKeyboard &) = delete;
    XKeyboard &operator=(const XKeyboard &) = delete;

    // False when the server could not be reached or has no XTEST.
    bool isConnected() const { return m_connection != nullptr; }

    // A shown top-level window titled `title`; 0 while there is none.
    uint32_t shownWindow(const QString &title) const;
    // Gives `window` the keyboard focus.
    void focus(uint32_t window);
    // Types `text` as a US keyboard does: ASCII letters, digits, space and punctuation, "\n" as
    // Return. False, with nothing typed, when a character has no key.
    bool type(const QString &text);
    // Presses and lets go the key of `keysym`, with Control and Shift held as asked.
    bool press(uint32_t keysym, bool control = false, bool shift = false);
    // The window that owns the selection `name` ("PRIMARY", "CLIPBOARD"); 0 when none does.
    uint32_t selectionOwner(const QByteArray &name) const;
    // Returns once the server has handled every key pressed so far, and so has sent the events
    // to the window with the focus.
    void sync() const;

private:
    struct Key {
        uint8_t keycode = 0;
        bool shifted = false;
    };

    void send(uint8_t type, uint8_t keycode);
    uint32_t atom(const QByteArray &name) const;

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    QHash<uint32_t, Key> m_keys;
};

} // namespace zalttest
