/*
 * Checks how `Settings` reads and writes its values through a `QSettings` INI file. It covers the
 * registered defaults, the stored key names, round trips through a fresh process, the default
 * window frame for a screen size, and values of the wrong kind that fall back to the default. Each
 * test gets its own temporary folder and a store on `settings.ini` inside it. A test reopens the
 * store with `openStore()` whenever it needs to read what was actually written to disk. Each
 * `Settings` is built on that store and a screen size.
 */
#include "Settings.h"

#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <utility>

using zaltapp::Settings;
using FontSize = zaltview::CalculatorView::FontSize;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Runs before every test, so each `Settings` is built only after the shared test application
    // helper has run.
    void SetUp() override { zalttest::application(); }

    // Every store a test opens, first or reopened, points at this one file inside the test's own
    // folder.
    QString path() const { return m_folder.filePath(QStringLiteral("settings.ini")); }
    // A store on the settings file, as a fresh process would open it.
    std::unique_ptr<QSettings> openStore() const
    {
        return std::make_unique<QSettings>(path(), QSettings::IniFormat);
    }

    zalttest::TempFolder m_folder;
    // Initialised after `m_folder` because of declaration order; `openStore()` needs the folder's
    // path, so swapping these two members would open a store on a folder not yet made.
    std::unique_ptr<QSettings> m_store = openStore();
};

// Every start sets a few flags to what they mostly are; rewriting the settings file for that would make
// each start wait for the disk. A value the file holds already (as a fresh process reads it back, as
// text) leaves the file as it is; a changed one is written.
TEST_F(SettingsTest, SettingAValueTheStoreHoldsLeavesTheFileUntouched)
{
    // Identifies the file on disk by inode and size; a failed `stat`, such as on a missing file,
    // gives (-1, -1). Changing `hasLaunchedBefore` from true to false makes the text longer, so
    // the size differs even if the inode stays the same.
    const auto fileIdentity = [this] {
        struct stat status {};
        return ::stat(QFile::encodeName(path()).constData(), &status) == 0
                   ? std::pair<qint64, qint64>(qint64(status.st_ino), qint64(status.st_size))
                   : std::pair<qint64, qint64>(-1, -1);
    };
    // Only `flag` varies between calls; every other value is the same each time, so a second call
    // with the same flag should find nothing to write.
    const auto setAll = [](Settings &settings, bool flag) {
        settings.setActivationOnUpdate(false);
        settings.setHasLaunchedBefore(flag);
        settings.setPrecision(4);
        settings.setResultPaneWidth(150.5);
        settings.setWindowFrame(QRect(10, 20, 370, 360));
        settings.setShortcutObject(QVariantMap{{QStringLiteral("keyCode"), 49}});
        settings.setDocumentsFolder(QStringLiteral("/home/me/Sync"));
        settings.synchronize();
    };
    {
        // The scope ends the object before the file is measured, so whatever it writes on
        // destruction is already on disk.
        Settings settings(*m_store, QSize(1920, 1080));
        setAll(settings, true);
    }
    const std::pair<qint64, qint64> written = fileIdentity();
    ASSERT_NE(written.first, -1);

    // Reopened so the second object reads the values back from the file as text, not from the
    // first store's memory.
    m_store = openStore();
    {
        Settings settings(*m_store, QSize(1920, 1080));
        setAll(settings, true);
        // Same values as the file already holds, including the rect archive and 150.5 read back
        // from text: the identity must not change.
        EXPECT_EQ(fileIdentity(), written);
        setAll(settings, false);
        // Only the flag differs, and that alone must cause a write.
        EXPECT_NE(fileIdentity(), written);
        EXPECT_FALSE(settings.hasLaunchedBefore());
        EXPECT_EQ(settings.precision(), 4);
        EXPECT_EQ(settings.resultPaneWidth(), 150.5);
        EXPECT_EQ(settings.windowFrame(), QRect(10, 20, 370, 360));
    }
}

TEST_F(SettingsTest, FirstLaunchReadsTheRegisteredDefaultsAndStoresNothing)
{
    {
        Settings settings(*m_store, QSize(1920, 1080));
        EXPECT_EQ(settings.precision(), 2);
        EXPECT_EQ(settings.fontSize(), FontSize::Auto);
        // Centred on a 1920x1080 screen: x = (1920 - 370) / 2 = 775 and y = (1080 - 360) / 2 =
        // 360.
        EXPECT_EQ(settings.windowFrame(), QRect(775, 360, 370, 360));
        EXPECT_EQ(settings.userWindowFrame(), QRect(775, 360, 370, 360));
        EXPECT_EQ(settings.resultPaneWidth(), 120.0);
        EXPECT_FALSE(settings.shortcutObject().has_value());
        EXPECT_FALSE(settings.menuBarMode());
        EXPECT_TRUE(settings.nightTheme());
        EXPECT_FALSE(settings.alwaysOnTop());
        EXPECT_FALSE(settings.hasLaunchedBefore());
        EXPECT_FALSE(settings.activationOnUpdate());
        EXPECT_FALSE(settings.whatsNewVersion().has_value());
        EXPECT_FALSE(settings.alfredIntegration());
        EXPECT_FALSE(settings.devMode());
        EXPECT_FALSE(settings.documentsFolder().has_value());

        const QStringList registered = settings.registeredDefaults().keys();
        // Fifteen keys in all, counting devMode, but only eleven have registered defaults;
        // shortcutObject, whatsNewVersion, documentsFolder and devMode have none, which is why
        // their getters read as empty or false.
        EXPECT_EQ(registered.size(), 11);
        for (const char *name :
             {"precision", "windowFrame", "resultPaneWidth", "menuBarMode", "userWindowFrame", "nightTheme",
              "alwaysOnTop", "hasLaunchedBefore", "fontSize", "activationOnUpdate", "alfredIntegration"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(registered.contains(QString::fromLatin1(name)));
        }
    }
    // The object synchronised when it went away; still nothing was written.
    EXPECT_TRUE(openStore()->allKeys().isEmpty());
}

TEST_F(SettingsTest, KeysAreTheStoredNames)
{
    using Key = Settings::SettingKey;
    // Pins every stored name, so renaming an enumerator's string would orphan values already in
    // users' settings files.
    const std::pair<Key, const char *> rows[] = {
        {Key::Precision, "precision"},
        {Key::FontSize, "fontSize"},
        {Key::WindowFrame, "windowFrame"},
        {Key::ResultPaneWidth, "resultPaneWidth"},
        {Key::ShortcutObject, "shortcutObject"},
        {Key::MenuBarMode, "menuBarMode"},
        {Key::UserWindowFrame, "userWindowFrame"},
        {Key::NightTheme, "nightTheme"},
        {Key::AlwaysOnTop, "alwaysOnTop"},
        {Key::HasLaunchedBefore, "hasLaunchedBefore"},
        {Key::ActivationOnUpdate, "activationOnUpdate"},
        {Key::WhatsNewVersion, "whatsNewVersion"},
        {Key::AlfredIntegration, "alfredIntegration"},
        {Key::DocumentsFolder, "documentsFolder"},
    };
    for (const auto &[settingKey, name] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Settings::key(settingKey), QString::fromLatin1(name));
    }
    // The dev mode key is checked against the class's own constant rather than a literal.
    EXPECT_EQ(Settings::key(Key::DevMode), Settings::devModeKey);
}

// Every value survives the settings file: a new process reads back what this one wrote.
TEST_F(SettingsTest, WrittenValuesReadBackFromTheFile)
{
    // Both the key code and the modifiers must come back unchanged through the file.
    const QVariantMap shortcut{{QStringLiteral("keyCode"), 49}, {QStringLiteral("modifiers"), 1179648}};
    {
        Settings settings(*m_store, QSize(1920, 1080));
        settings.setPrecision(5);
        settings.setFontSize(FontSize::Large);
        settings.setWindowFrame(QRect(-40, 12, 500, 420));
        settings.setResultPaneWidth(133.5);
        settings.setShortcutObject(shortcut);
        settings.setMenuBarMode(true);
        settings.setUserWindowFrame(QRect(10, 20, 300, 200));
        settings.setNightTheme(false);
        settings.setAlwaysOnTop(true);
        settings.setHasLaunchedBefore(true);
        settings.setActivationOnUpdate(true);
        settings.setWhatsNewVersion(QStringLiteral("3.2"));
        settings.setAlfredIntegration(true);
        // A space and a non-ASCII letter check that the path survives the INI encoding.
        settings.setDocumentsFolder(QStringLiteral("/home/ada/Sync/Zalt Ünterlagen"));
    }
    m_store = openStore();
    // A different screen size on reading must not disturb any stored value.
    const Settings settings(*m_store, QSize(2560, 1440));
    EXPECT_EQ(settings.precision(), 5);
    EXPECT_EQ(settings.fontSize(), FontSize::Large);
    EXPECT_EQ(settings.windowFrame(), QRect(-40, 12, 500, 420));
    EXPECT_EQ(settings.resultPaneWidth(), 133.5);
    EXPECT_EQ(settings.shortcutObject(), shortcut);
    EXPECT_TRUE(settings.menuBarMode());
    EXPECT_EQ(settings.userWindowFrame(), QRect(10, 20, 300, 200));
    EXPECT_FALSE(settings.nightTheme());
    EXPECT_TRUE(settings.alwaysOnTop());
    EXPECT_TRUE(settings.hasLaunchedBefore());
    EXPECT_TRUE(settings.activationOnUpdate());
    EXPECT_EQ(settings.whatsNewVersion(), QStringLiteral("3.2"));
    EXPECT_TRUE(settings.alfredIntegration());
    EXPECT_EQ(settings.documentsFolder(), QStringLiteral("/home/ada/Sync/Zalt Ünterlagen"));
}

TEST_F(SettingsTest, ALargerScreenMovesTheDefaultFrameButNotAStoredOne)
{
    {
        Settings settings(*m_store, QSize(1440, 900));
        // On 1440x900: (1440 - 370) / 2 = 535 and (900 - 360) / 2 = 270.
        EXPECT_EQ(settings.windowFrame(), QRect(535, 270, 370, 360));
        EXPECT_EQ(settings.userWindowFrame(), QRect(535, 270, 370, 360));
        // Writing the default frame out stores it, so it is fixed from then on; userWindowFrame is
        // never written and keeps following the default.
        settings.setWindowFrame(settings.windowFrame());
    }
    const Settings settings(*m_store, QSize(2560, 1440));
    // On 2560x1440: (2560 - 370) / 2 = 1095 and (1440 - 360) / 2 = 540.
    EXPECT_EQ(settings.defaultFrame(), QRect(1095, 540, 370, 360));
    EXPECT_EQ(settings.userWindowFrame(), QRect(1095, 540, 370, 360));
    EXPECT_EQ(settings.windowFrame(), QRect(535, 270, 370, 360));
}

TEST_F(SettingsTest, WithoutAScreenTheDefaultFrameStandsAtTheOrigin)
{
    // An empty `QSize` gives a frame at (0, 0) with the usual 370x360 size.
    const Settings settings(*m_store, QSize());
    EXPECT_EQ(settings.windowFrame(), QRect(0, 0, 370, 360));
}

// Only something outside the program writes these; each reads as the key's default.
TEST_F(SettingsTest, ValuesOfAnotherKindReadAsTheDefault)
{
    // A well-formed CBOR map whose type is not "rect" must still be rejected.
    QCborMap notARect;
    notARect.insert(QStringLiteral("type"), QStringLiteral("point"));
    notARect.insert(QStringLiteral("x"), 1);
    // The fields are complete, but a negative width makes it unusable as a frame.
    QCborMap negativeSize;
    negativeSize.insert(QStringLiteral("type"), QStringLiteral("rect"));
    negativeSize.insert(QStringLiteral("x"), 0);
    negativeSize.insert(QStringLiteral("y"), 0);
    negativeSize.insert(QStringLiteral("width"), -5);
    negativeSize.insert(QStringLiteral("height"), 10);

    // Each key gets a value that cannot be read as its kind: text for numbers, a map for a flag or
    // a string, bytes that are not an archive, and a list for a path.
    m_store->setValue(QStringLiteral("precision"), QStringLiteral("many"));
    m_store->setValue(QStringLiteral("fontSize"), 7);
    m_store->setValue(QStringLiteral("resultPaneWidth"), QStringLiteral("wide"));
    m_store->setValue(QStringLiteral("nightTheme"), QStringLiteral("maybe"));
    m_store->setValue(QStringLiteral("alwaysOnTop"), QVariantMap{{QStringLiteral("a"), 1}});
    m_store->setValue(QStringLiteral("windowFrame"), QStringLiteral("0 0 100 100"));
    m_store->setValue(QStringLiteral("userWindowFrame"), QByteArray("\xff\x00\x13", 3));
    m_store->setValue(QStringLiteral("shortcutObject"), QStringLiteral("cmd-space"));
    m_store->setValue(QStringLiteral("whatsNewVersion"), QVariantMap{{QStringLiteral("v"), 1}});
    m_store->setValue(Settings::devModeKey, QStringLiteral("perhaps"));
    m_store->setValue(QStringLiteral("documentsFolder"), QStringList({"/a", "/b"}));
    // Synced and reopened so the bad values are read as a fresh process would read them from the
    // file.
    m_store->sync();
    m_store = openStore();

    Settings settings(*m_store, QSize(1920, 1080));
    EXPECT_EQ(settings.precision(), 2);
    EXPECT_EQ(settings.fontSize(), FontSize::Auto);
    EXPECT_EQ(settings.resultPaneWidth(), 120.0);
    EXPECT_TRUE(settings.nightTheme());
    EXPECT_FALSE(settings.alwaysOnTop());
    EXPECT_EQ(settings.windowFrame(), settings.defaultFrame());
    EXPECT_EQ(settings.userWindowFrame(), settings.defaultFrame());
    EXPECT_FALSE(settings.shortcutObject().has_value());
    EXPECT_FALSE(settings.whatsNewVersion().has_value());
    EXPECT_FALSE(settings.devMode());
    EXPECT_FALSE(settings.documentsFolder().has_value());

    const struct {
        const char *name;
        QVariant stored;
    } frames[] = {
        {"another map", notARect.toCborValue().toCbor()},
        {"negative size", negativeSize.toCborValue().toCbor()},
        {"empty bytes", QByteArray()},
    };
    // Written through the same store the object reads from, so each row shows at the next read
    // without reopening.
    for (const auto &row : frames) {
        SCOPED_TRACE(row.name);
        m_store->setValue(QStringLiteral("windowFrame"), row.stored);
        EXPECT_EQ(settings.windowFrame(), settings.defaultFrame());
    }
}

TEST_F(SettingsTest, NumbersWrittenFromOutsideAsTextAreRead)
{
    const struct {
        const char *key;
        const char *text;
    } rows[] = {
        {"precision", "4"},     {"fontSize", "2"},   {"resultPaneWidth", "97.25"},
        {"menuBarMode", "YES"}, {"nightTheme", "0"}, {"alwaysOnTop", "1"},
    };
    // Stored as text, as another program editing the INI file would store them; "YES" and "1" read
    // as true and "0" as false.
    for (const auto &row : rows)
        m_store->setValue(QString::fromLatin1(row.key), QString::fromLatin1(row.text));
    // Dev mode is written as a real boolean rather than as text.
    m_store->setValue(Settings::devModeKey, true);

    const Settings settings(*m_store, QSize(1920, 1080));
    EXPECT_EQ(settings.precision(), 4);
    EXPECT_EQ(settings.fontSize(), FontSize::Medium);
    EXPECT_EQ(settings.resultPaneWidth(), 97.25);
    EXPECT_TRUE(settings.menuBarMode());
    EXPECT_FALSE(settings.nightTheme());
    EXPECT_TRUE(settings.alwaysOnTop());
    EXPECT_TRUE(settings.devMode());
}

TEST_F(SettingsTest, StoringNoneRemovesTheOptionalKeys)
{
    Settings settings(*m_store, QSize(1920, 1080));
    settings.setShortcutObject(QVariantMap{{QStringLiteral("keyCode"), 49}});
    settings.setWhatsNewVersion(QStringLiteral("3.1"));
    settings.setDocumentsFolder(QStringLiteral("/srv/notes"));
    ASSERT_TRUE(settings.shortcutObject().has_value());

    // Passing `std::nullopt` removes the key from the store instead of storing an empty value.
    settings.setShortcutObject(std::nullopt);
    settings.setWhatsNewVersion(std::nullopt);
    settings.setDocumentsFolder(std::nullopt);
    EXPECT_FALSE(settings.shortcutObject().has_value());
    EXPECT_FALSE(settings.whatsNewVersion().has_value());
    EXPECT_FALSE(m_store->contains(QStringLiteral("shortcutObject")));
    EXPECT_FALSE(m_store->contains(QStringLiteral("whatsNewVersion")));
    EXPECT_FALSE(m_store->contains(QStringLiteral("documentsFolder")));
}

// No value is cached: a write through the store itself (another part of the program) shows at once.
TEST_F(SettingsTest, EveryReadSeesTheStoreAsItIsNow)
{
    const Settings settings(*m_store, QSize(1920, 1080));
    m_store->setValue(QStringLiteral("precision"), 7);
    m_store->setValue(QStringLiteral("alwaysOnTop"), true);
    EXPECT_EQ(settings.precision(), 7);
    EXPECT_TRUE(settings.alwaysOnTop());
    m_store->remove(QStringLiteral("precision"));
    // With the key gone, the registered default of 2 applies again.
    EXPECT_EQ(settings.precision(), 2);
}

TEST_F(SettingsTest, RectanglesArchiveAndComeBack)
{
    // A negative origin and a zero size must round-trip, while a negative size is rejected on
    // reading.
    for (const QRect &rect : {QRect(0, 0, 370, 360), QRect(-1200, -30, 1, 1), QRect(5, 6, 0, 0)}) {
        SCOPED_TRACE(rect.width());
        EXPECT_EQ(Settings::unarchiveRect(Settings::archiveRect(rect)), rect);
    }
    // The archive is self-describing CBOR with its named fields.
    const QCborMap map = QCborValue::fromCbor(Settings::archiveRect(QRect(1, 2, 3, 4))).toMap();
    EXPECT_EQ(map.value(QStringLiteral("type")).toString(), QStringLiteral("rect"));
    EXPECT_EQ(map.value(QStringLiteral("width")).toInteger(), 3);
    EXPECT_EQ(map.value(QStringLiteral("height")).toInteger(), 4);
    // A value that is not CBOR bytes unarchives to no rect at all.
    EXPECT_FALSE(Settings::unarchiveRect(QVariant(QStringLiteral("rect"))).has_value());
}

} // namespace
