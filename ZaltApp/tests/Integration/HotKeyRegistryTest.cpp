// Global hot keys: X11 grabs on a private X server (Xvfb), and the registry of desktops without
// global hot keys.
#include "HotKeyRegistry.h"

#include "X11HotKeyRegistry.h"

#include "support/PrivateXServer.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace zaltapp;

namespace {

using zalttest::PrivateXServer;

// A separate X client on the private display; root stays 0 when connecting failed, which ok()
// reports.
struct Connection {
    explicit Connection(const QByteArray &display) : connection(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(connection) == 0)
            root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~Connection() { xcb_disconnect(connection); }
    bool ok() const { return root != 0; }
    xcb_connection_t *connection;
    xcb_window_t root = 0;
};

// A synthetic key press with only type, keycode, modifier state and root filled in; it is handed
// straight to handleEvent and never goes through the server.
xcb_key_press_event_t keyPress(xcb_keycode_t keycode, uint16_t state, xcb_window_t root)
{
    xcb_key_press_event_t event{};
    event.response_type = XCB_KEY_PRESS;
    event.detail = keycode;
    event.state = state;
    event.root = root;
    return event;
}

class HotKeyRegistryTest : public ::testing::Test {
protected:
    // One Xvfb for the whole suite; SetUp skips each test when it gave no display.
    static void SetUpTestSuite() { server = new PrivateXServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        zalttest::application();
        if (server->display().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed or did not start";
    }
    static PrivateXServer *server;
};
PrivateXServer *HotKeyRegistryTest::server = nullptr;

TEST_F(HotKeyRegistryTest, AGrabbedCombinationRunsItsActionAndIsHeldAgainstOthers)
{
    // Two connections act as two programs competing for the same combination.
    Connection ours(server->display());
    Connection theirs(server->display());
    ASSERT_TRUE(ours.ok());
    ASSERT_TRUE(theirs.ok());
    X11HotKeyRegistry registry(ours.connection, ours.root);
    X11HotKeyRegistry other(theirs.connection, theirs.root);
    EXPECT_TRUE(registry.isAvailable());

    int pressed = 0;
    const QKeyCombination combination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Z);
    // Nothing presses keys in this test, so the action must never run, as the last check confirms.
    ASSERT_TRUE(registry.registerHotKey("globalkey", combination, [&pressed] { ++pressed; }));
    EXPECT_TRUE(registry.isRegistered("globalkey"));
    // The X server gives a combination to one program only.
    EXPECT_FALSE(other.registerHotKey("globalkey", combination, [] {}));
    EXPECT_FALSE(other.isRegistered("globalkey"));

    // Only that combination: another key with the same modifiers is free.
    EXPECT_TRUE(other.registerHotKey(
        "other", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y), [] {}));
    // Released at once, so this key stays free for the later checks.
    other.unregisterHotKey("other");

    registry.unregisterHotKey("globalkey");
    EXPECT_FALSE(registry.isRegistered("globalkey"));
    // Released: now the other program may have it.
    EXPECT_TRUE(other.registerHotKey("globalkey", combination, [] {}));
    EXPECT_EQ(pressed, 0);
}

TEST_F(HotKeyRegistryTest, KeyPressesOfTheGrabRunTheActionWhateverTheLocks)
{
    Connection ours(server->display());
    ASSERT_TRUE(ours.ok());
    X11HotKeyRegistry registry(ours.connection, ours.root);
    int pressed = 0;
    ASSERT_TRUE(registry.registerHotKey("globalkey",
                                        QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_K),
                                        [&pressed] { ++pressed; }));

    // The keycode of K on this server's keyboard: the one a grab of K with other modifiers takes.
    const xcb_setup_t *setup = xcb_get_setup(ours.connection);
    std::optional<xcb_keycode_t> keycode;
    // Tries every keycode of the server's range until handleEvent claims one; the keycode for K
    // depends on the server's keymap, so it is found rather than written in.
    for (int code = setup->min_keycode; code <= setup->max_keycode && !keycode; ++code) {
        const xcb_key_press_event_t probe =
            keyPress(xcb_keycode_t(code), XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT, ours.root);
        if (registry.handleEvent(&probe))
            keycode = xcb_keycode_t(code);
    }
    ASSERT_TRUE(keycode.has_value());
    // The probe that found the keycode also ran the action, hence exactly one press.
    EXPECT_EQ(pressed, 1);

    struct Row {
        const char *why;
        uint16_t state;
        bool runs;
    };
    // Caps Lock and Num Lock are ignored, while any other missing or extra modifier makes the
    // press no match.
    const Row rows[] = {
        {"the combination", XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT, true},
        {"with Caps Lock", XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK, true},
        {"with Num Lock", XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_2, true},
        {"a modifier short", XCB_MOD_MASK_4, false},
        {"a modifier more", XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        pressed = 0;
        const xcb_key_press_event_t event = keyPress(*keycode, row.state, ours.root);
        EXPECT_EQ(registry.handleEvent(&event), row.runs);
        EXPECT_EQ(pressed, row.runs ? 1 : 0);
    }
    xcb_key_press_event_t release = keyPress(*keycode, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT, ours.root);
    // The same key and modifiers as a release event must not run the action.
    release.response_type = XCB_KEY_RELEASE;
    pressed = 0;
    EXPECT_FALSE(registry.handleEvent(&release));
    EXPECT_EQ(pressed, 0);
}

TEST_F(HotKeyRegistryTest, ReRegisteringReplacesAndKeysWithoutPlaceAreRefused)
{
    Connection ours(server->display());
    Connection theirs(server->display());
    ASSERT_TRUE(ours.ok());
    X11HotKeyRegistry registry(ours.connection, ours.root);
    X11HotKeyRegistry other(theirs.connection, theirs.root);

    ASSERT_TRUE(
        registry.registerHotKey("globalkey", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), [] {}));
    ASSERT_TRUE(
        registry.registerHotKey("globalkey", QKeyCombination(Qt::ControlModifier, Qt::Key_F6), [] {}));
    // The first combination was released when the identifier took the second.
    EXPECT_TRUE(other.registerHotKey("x", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), [] {}));
    EXPECT_FALSE(other.registerHotKey("y", QKeyCombination(Qt::ControlModifier, Qt::Key_F6), [] {}));

    // Media Play has no keysym, so the registration fails, and the identifier then holds nothing
    // at all, not even its earlier F6.
    EXPECT_FALSE(
        registry.registerHotKey("globalkey", QKeyCombination(Qt::ControlModifier, Qt::Key_MediaPlay), [] {}));
    EXPECT_FALSE(registry.isRegistered("globalkey"));
    // A key with no modifier is refused as well.
    EXPECT_FALSE(registry.registerHotKey("globalkey", QKeyCombination(Qt::NoModifier, Qt::Key_A), [] {}));
}

TEST(X11HotKeyKeysTest, KeysAndModifiersMapToX11)
{
    EXPECT_EQ(X11HotKeyRegistry::keysym(Qt::Key_A), 0x61u);
    EXPECT_EQ(X11HotKeyRegistry::keysym(Qt::Key_Z), 0x7au);
    EXPECT_EQ(X11HotKeyRegistry::keysym(Qt::Key_5), 0x35u);
    EXPECT_EQ(X11HotKeyRegistry::keysym(Qt::Key_Space), 0x20u);
    EXPECT_EQ(X11HotKeyRegistry::keysym(Qt::Key_F1), 0xffbeu);
    EXPECT_EQ(X11HotKeyRegistry::keysym(Qt::Key_F12), 0xffc9u);
    EXPECT_EQ(X11HotKeyRegistry::keysym(Qt::Key_Escape), 0xff1bu);
    EXPECT_FALSE(X11HotKeyRegistry::keysym(Qt::Key_MediaPlay).has_value());
    // Alt maps to XCB_MOD_MASK_1 and Meta to XCB_MOD_MASK_4; the keypad modifier adds no bit.
    EXPECT_EQ(X11HotKeyRegistry::modifierMask(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                              Qt::MetaModifier | Qt::KeypadModifier),
              XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
}

TEST(UnavailableHotKeyRegistryTest, EveryRegistrationFails)
{
    zalttest::application();
    // The offscreen test platform is no X11 desktop.
    const std::unique_ptr<HotKeyRegistry> registry = HotKeyRegistry::create();
    EXPECT_FALSE(registry->isAvailable());
    EXPECT_FALSE(
        registry->registerHotKey("globalkey", QKeyCombination(Qt::ControlModifier, Qt::Key_Z), [] {}));
    EXPECT_FALSE(registry->isRegistered("globalkey"));
    // Unregistering an identifier that was never registered must do nothing and not fail.
    registry->unregisterHotKey("globalkey");
}

} // namespace
