#include "support/XKeyboard.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace zalttest {

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

constexpr uint32_t controlKey = 0xffe3; // Control_L
constexpr uint32_t shiftKey = 0xffe1;   // Shift_L

} // namespace

XKeyboard::XKeyboard(const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const ReplyPtr<xcb_test_get_version_reply_t> xtest(
        xcb_test_get_version_reply(connection, xcb_test_get_version(connection, 2, 2), nullptr));
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!xtest || !screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_root = screens.data->root;

    // Each key's first column is its symbol alone, the second with Shift; the first key found for a
    // symbol is the one pressed.
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    const ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    if (!mapping) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int key = 0; key < count; ++key) {
        for (int column = 0; column < std::min(perKey, 2); ++column) {
            const xcb_keysym_t symbol = symbols[key * perKey + column];
            if (symbol != 0 && !m_keys.contains(symbol))
                m_keys.insert(symbol, Key{uint8_t(setup->min_keycode + key), column == 1});
        }
    }
    m_connection = connection;
}

XKeyboard::~XKeyboard()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

uint32_t XKeyboard::atom(const QByteArray &name) const
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : 0;
}

uint32_t XKeyboard::shownWindow(const QString &title) const
{
    if (!m_connection)
        return 0;
    const uint32_t nameAtom = atom("_NET_WM_NAME");
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const ReplyPtr<xcb_get_property_reply_t> name(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, children[i], nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        if (!name)
            continue;
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get()));
        if (QString::fromUtf8(value) == title)
            return children[i];
    }
    return 0;
}

void XKeyboard::focus(uint32_t window)
{
    if (!m_connection)
        return;
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void XKeyboard::send(uint8_t type, uint8_t keycode)
{
    xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

bool XKeyboard::press(uint32_t keysym, bool control, bool shift)
{
    if (!m_connection || !m_keys.contains(keysym) || !m_keys.contains(controlKey) ||
        !m_keys.contains(shiftKey))
        return false;
    const Key key = m_keys.value(keysym);
    shift = shift || key.shifted;
    if (control)
        send(XCB_KEY_PRESS, m_keys.value(controlKey).keycode);
    if (shift)
        send(XCB_KEY_PRESS, m_keys.value(shiftKey).keycode);
    send(XCB_KEY_PRESS, key.keycode);
    send(XCB_KEY_RELEASE, key.keycode);
    if (shift)
        send(XCB_KEY_RELEASE, m_keys.value(shiftKey).keycode);
    if (control)
        send(XCB_KEY_RELEASE, m_keys.value(controlKey).keycode);
    xcb_flush(m_connection);
    return true;
}

bool XKeyboard::type(const QString &text)
{
    for (const QChar character : text) {
        const uint32_t symbol = character == u'\n' ? returnKey : character.unicode();
        if (symbol != returnKey && (symbol < 0x20 || symbol > 0x7e))
            return false;
        if (!m_keys.contains(symbol))
            return false;
    }
    for (const QChar character : text)
        press(character == u'\n' ? returnKey : character.unicode());
    return true;
}

uint32_t XKeyboard::selectionOwner(const QByteArray &name) const
{
    if (!m_connection)
        return 0;
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom(name)), nullptr));
    return owner ? owner->owner : 0;
}

void XKeyboard::sync() const
{
    if (!m_connection)
        return;
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace zalttest
