/*
 * Reads and writes the program's settings in a QSettings store, each under the name key() gives
 * it. A read takes the stored value when the key exists and otherwise the default registered in
 * the constructor. It parses that value leniently, because a settings file can give numbers and
 * flags back as text. A value that does not parse falls back to the registered default, and then
 * to false or zero. Window frames are stored as CBOR bytes by archiveRect() and read back by
 * unarchiveRect(), with m_defaultFrame, centred on the main screen, as the last fallback. Writes
 * skip values equal to what is already stored, and the store is synced on destruction, so it must
 * outlive Settings.
 */
#include "Settings.h"

#include "Platform/ProgramSettings.h"

#include <QCborMap>
#include <QCborValue>
#include <QGuiApplication>
#include <QMetaType>
#include <QScreen>
#include <QSettings>

#include <cmath>
#include <limits>

namespace zaltapp {

namespace {

const QString kRectType = QStringLiteral("rect");

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Numbers written by this program come back from an INI file as text, so text that reads as a
// number counts as that number.
std::optional<double> readDouble(const QVariant &value)
{
    // NaN only marks "not yet read"; every branch that reaches the finiteness check replaces it.
    double number = std::numeric_limits<double>::quiet_NaN();
    if (value.typeId() == QMetaType::Bool) {
        // A flag reads as a number: true is 1, false is 0.
        number = value.toBool() ? 1 : 0;
    } else if (isNumberType(value.typeId())) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // Example: " 3.5 " reads as 3.5; "abc" or empty text is none.
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Infinite and NaN values, including text such as "inf", are refused.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> readInteger(const QVariant &value)
{
    // Text is first read as a whole integer so that large values keep full 64-bit precision; text
    // such as "2.9" fails here and is read below as a number.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 integer = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return integer;
    } else if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float &&
               value.typeId() != QMetaType::ULongLong && isNumberType(value.typeId())) {
        return value.toLongLong();
    } else if (value.typeId() == QMetaType::ULongLong) {
        const qulonglong integer = value.toULongLong();
        // An unsigned value above the largest qint64 has no signed form, so it is none rather than
        // a wrapped negative.
        if (integer > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(integer);
    }
    // Fractions are cut towards zero, as an integer read of a stored number does.
    const std::optional<double> number = readDouble(value);
    // The bound stays below the largest qint64 (about 9.22e18), so the cast cannot overflow.
    // Examples: "2.9" gives 2, "-2.9" gives -2, true gives 1.
    if (!number || std::fabs(*number) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(*number));
}

std::optional<bool> readBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        // Case and surrounding spaces are ignored, so " YES " is true.
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"yes")
            return true;
        if (text == u"false" || text == u"no")
            return false;
    }
    // Any other readable number counts, non-zero as true: "1" and 0.5 are true, "0" is false, and
    // "maybe" is none.
    const std::optional<double> number = readDouble(value);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

// Whether `stored`, as the store gives it back, is `value`: the same value of the same type, or, for
// values a settings file keeps as text (numbers, flags, text), the same text.
bool sameStoredValue(const QVariant &stored, const QVariant &value)
{
    // With the same type the values are compared directly; a frame's bytes match only identical
    // bytes.
    if (stored.metaType() == value.metaType())
        return stored == value;
    const auto asText = [](const QVariant &variant) {
        return variant.typeId() == QMetaType::QString || variant.typeId() == QMetaType::Bool ||
               isNumberType(variant.typeId());
    };
    // Example: an INI store gives back "2" for a written 2, and 2 as text is "2", so the write is
    // skipped; true and a stored "true" match the same way.
    return asText(stored) && asText(value) && stored.toString() == value.toString();
}

std::optional<int> readCoordinate(const QCborValue &value)
{
    double number = 0;
    // Only a CBOR integer or float is accepted; text or anything else is none.
    if (value.isInteger())
        number = static_cast<double>(value.toInteger());
    else if (value.isDouble())
        number = value.toDouble();
    else
        return std::nullopt;
    if (!std::isfinite(number))
        return std::nullopt;
    // Rounds half away from zero: 10.5 becomes 11 and -10.5 becomes -11. Results beyond int's
    // range are none.
    const double rounded = std::round(number);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

QSize primaryScreenSize()
{
    // QGuiApplication::primaryScreen() needs a GUI application; without one the size is invalid
    // and the constructor puts the frame at 0,0.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return {};
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

} // namespace

QString Settings::key(SettingKey settingKey)
{
    // Each name is the key in the store; renaming one leaves values stored under the old name
    // unread.
    switch (settingKey) {
    case SettingKey::Precision:
        return QStringLiteral("precision");
    case SettingKey::FontSize:
        return QStringLiteral("fontSize");
    case SettingKey::WindowFrame:
        return QStringLiteral("windowFrame");
    case SettingKey::ResultPaneWidth:
        return QStringLiteral("resultPaneWidth");
    case SettingKey::ShortcutObject:
        return QStringLiteral("shortcutObject");
    case SettingKey::MenuBarMode:
        return QStringLiteral("menuBarMode");
    case SettingKey::UserWindowFrame:
        return QStringLiteral("userWindowFrame");
    case SettingKey::NightTheme:
        return platform::programsettings::nightThemeKey;
    case SettingKey::AlwaysOnTop:
        return QStringLiteral("alwaysOnTop");
    case SettingKey::HasLaunchedBefore:
        return QStringLiteral("hasLaunchedBefore");
    case SettingKey::ActivationOnUpdate:
        return QStringLiteral("activationOnUpdate");
    case SettingKey::WhatsNewVersion:
        return QStringLiteral("whatsNewVersion");
    case SettingKey::AlfredIntegration:
        return QStringLiteral("alfredIntegration");
    case SettingKey::DevMode:
        return devModeKey;
    case SettingKey::UnsavedTextAnnounced:
        return QStringLiteral("unsavedTextAnnounced");
    case SettingKey::DocumentsFolder:
        return QStringLiteral("documentsFolder");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

Settings::Settings(QSettings &store, std::optional<QSize> mainScreenSize) : m_store(store)
{
    // A size passed in takes precedence over the real primary screen.
    const QSize screen = mainScreenSize ? *mainScreenSize : primaryScreenSize();
    if (screen.isValid() && !screen.isEmpty()) {
        // The screen's own origin is not added: the frame is centred on the screen's size.
        const auto centered = [](int screenExtent, int extent) {
            // Example: a 1920-wide screen and a 400-wide frame give lround(1520 × 0.5) = 760; a
            // difference of 1521 rounds 760.5 up to 761. A frame larger than the screen gets a
            // negative origin.
            return static_cast<int>(std::lround((screenExtent - extent) * 0.5));
        };
        m_defaultFrame = QRect(QPoint(centered(screen.width(), defaultFrameSize.width()),
                                      centered(screen.height(), defaultFrameSize.height())),
                               defaultFrameSize);
    } else {
        m_defaultFrame = QRect(QPoint(0, 0), defaultFrameSize);
    }

    const QByteArray archivedFrame = archiveRect(m_defaultFrame);
    // Keys not registered here (shortcutObject, whatsNewVersion, documentsFolder, devMode,
    // unsavedTextAnnounced) have no default and read as none or false.
    m_registered = {
        {key(SettingKey::Precision), 2},
        {key(SettingKey::WindowFrame), archivedFrame},
        {key(SettingKey::ResultPaneWidth), 120},
        {key(SettingKey::MenuBarMode), false},
        {key(SettingKey::UserWindowFrame), archivedFrame},
        {key(SettingKey::NightTheme), platform::programsettings::nightThemeByDefault},
        {key(SettingKey::AlwaysOnTop), false},
        {key(SettingKey::HasLaunchedBefore), false},
        {key(SettingKey::FontSize), 0},
        {key(SettingKey::ActivationOnUpdate), false},
        {key(SettingKey::AlfredIntegration), false},
    };
}

Settings::~Settings()
{
    // m_store is a reference, so the store must still exist when this sync runs.
    m_store.sync();
}

QVariant Settings::storedOrRegistered(SettingKey settingKey) const
{
    const QString name = key(settingKey);
    // A stored value wins even when it does not parse; the typed readers then fall back to the
    // registered value on their own.
    if (m_store.contains(name))
        return m_store.value(name);
    return m_registered.value(name);
}

bool Settings::boolValue(SettingKey settingKey) const
{
    if (const std::optional<bool> value = readBool(storedOrRegistered(settingKey)))
        return *value;
    // Example: a stored "maybe" for alwaysOnTop cannot be read, so the registered false is used;
    // with no registered value either, the result is false.
    return readBool(m_registered.value(key(settingKey))).value_or(false);
}

qint64 Settings::integerValue(SettingKey settingKey) const
{
    if (const std::optional<qint64> value = readInteger(storedOrRegistered(settingKey)))
        return *value;
    return readInteger(m_registered.value(key(settingKey))).value_or(0);
}

double Settings::doubleValue(SettingKey settingKey) const
{
    if (const std::optional<double> value = readDouble(storedOrRegistered(settingKey)))
        return *value;
    return readDouble(m_registered.value(key(settingKey))).value_or(0);
}

QRect Settings::frameValue(SettingKey settingKey) const
{
    // An unreadable stored frame, such as one with a negative width, gives m_defaultFrame, the
    // same frame the registered bytes hold.
    return unarchiveRect(storedOrRegistered(settingKey)).value_or(m_defaultFrame);
}

void Settings::write(SettingKey settingKey, const QVariant &value)
{
    const QString name = key(settingKey);
    // Skips the write when the store already holds the same value, so setting an unchanged setting
    // leaves the store untouched.
    if (m_store.contains(name) && sameStoredValue(m_store.value(name), value))
        return;
    m_store.setValue(name, value);
}

int Settings::precision() const
{
    const qint64 value = integerValue(SettingKey::Precision);
    // An integer outside int's range gives 2, the registered default.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 2;
    return static_cast<int>(value);
}

void Settings::setPrecision(int precision)
{
    write(SettingKey::Precision, precision);
}

zaltview::CalculatorView::FontSize Settings::fontSize() const
{
    const qint64 raw = integerValue(SettingKey::FontSize);
    // Only raw values 0 to 3 can be sizes; anything else, such as 7 or -1, is Auto.
    if (raw < 0 || raw > 3)
        return zaltview::CalculatorView::FontSize::Auto;
    return zaltview::CalculatorView::fontSizeFromRawValue(static_cast<int>(raw))
        .value_or(zaltview::CalculatorView::FontSize::Auto);
}

void Settings::setFontSize(zaltview::CalculatorView::FontSize fontSize)
{
    write(SettingKey::FontSize, static_cast<int>(fontSize));
}

QRect Settings::windowFrame() const
{
    return frameValue(SettingKey::WindowFrame);
}

void Settings::setWindowFrame(const QRect &frame)
{
    write(SettingKey::WindowFrame, archiveRect(frame));
}

double Settings::resultPaneWidth() const
{
    return doubleValue(SettingKey::ResultPaneWidth);
}

void Settings::setResultPaneWidth(double width)
{
    write(SettingKey::ResultPaneWidth, width);
}

std::optional<QVariantMap> Settings::shortcutObject() const
{
    const QString name = key(SettingKey::ShortcutObject);
    if (!m_store.contains(name))
        return std::nullopt;
    const QVariant value = m_store.value(name);
    // Only a dictionary counts; a stored value of any other type reads as no shortcut.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

void Settings::setShortcutObject(const std::optional<QVariantMap> &shortcut)
{
    // None removes the key rather than storing an empty value, so shortcutObject() then reads
    // none.
    if (shortcut)
        write(SettingKey::ShortcutObject, *shortcut);
    else
        m_store.remove(key(SettingKey::ShortcutObject));
}

bool Settings::menuBarMode() const
{
    return boolValue(SettingKey::MenuBarMode);
}

void Settings::setMenuBarMode(bool on)
{
    write(SettingKey::MenuBarMode, on);
}

QRect Settings::userWindowFrame() const
{
    return frameValue(SettingKey::UserWindowFrame);
}

void Settings::setUserWindowFrame(const QRect &frame)
{
    write(SettingKey::UserWindowFrame, archiveRect(frame));
}

bool Settings::nightTheme() const
{
    return boolValue(SettingKey::NightTheme);
}

void Settings::setNightTheme(bool on)
{
    write(SettingKey::NightTheme, on);
}

bool Settings::alwaysOnTop() const
{
    return boolValue(SettingKey::AlwaysOnTop);
}

void Settings::setAlwaysOnTop(bool on)
{
    write(SettingKey::AlwaysOnTop, on);
}

bool Settings::hasLaunchedBefore() const
{
    return boolValue(SettingKey::HasLaunchedBefore);
}

void Settings::setHasLaunchedBefore(bool launched)
{
    write(SettingKey::HasLaunchedBefore, launched);
}

bool Settings::activationOnUpdate() const
{
    return boolValue(SettingKey::ActivationOnUpdate);
}

void Settings::setActivationOnUpdate(bool on)
{
    write(SettingKey::ActivationOnUpdate, on);
}

std::optional<QString> Settings::whatsNewVersion() const
{
    const QString name = key(SettingKey::WhatsNewVersion);
    if (!m_store.contains(name))
        return std::nullopt;
    const QVariant value = m_store.value(name);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void Settings::setWhatsNewVersion(const std::optional<QString> &version)
{
    if (version)
        write(SettingKey::WhatsNewVersion, *version);
    else
        m_store.remove(key(SettingKey::WhatsNewVersion));
}

std::optional<QString> Settings::documentsFolder() const
{
    const QVariant value = m_store.value(key(SettingKey::DocumentsFolder));
    // Empty stored text means the default folder, the same as having no key.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

void Settings::setDocumentsFolder(const std::optional<QString> &folder)
{
    // A missing or empty folder both remove the key, matching the General pane's use of empty for
    // the default folder.
    if (folder && !folder->isEmpty())
        write(SettingKey::DocumentsFolder, *folder);
    else
        m_store.remove(key(SettingKey::DocumentsFolder));
}

bool Settings::alfredIntegration() const
{
    return boolValue(SettingKey::AlfredIntegration);
}

void Settings::setAlfredIntegration(bool on)
{
    write(SettingKey::AlfredIntegration, on);
}

bool Settings::devMode() const
{
    return boolValue(SettingKey::DevMode);
}

std::optional<QString> Settings::unsavedTextAnnounced() const
{
    const QVariant value = m_store.value(key(SettingKey::UnsavedTextAnnounced));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

void Settings::setUnsavedTextAnnounced(const std::optional<QString> &fileName)
{
    // Empty text is stored as given, but unsavedTextAnnounced() reads it back as none.
    if (fileName)
        write(SettingKey::UnsavedTextAnnounced, *fileName);
    else
        m_store.remove(key(SettingKey::UnsavedTextAnnounced));
}

void Settings::synchronize()
{
    m_store.sync();
}

QByteArray Settings::archiveRect(const QRect &rect)
{
    QCborMap map;
    // The type tag lets unarchiveRect() refuse CBOR maps that are not rectangles.
    map.insert(QStringLiteral("type"), kRectType);
    map.insert(QStringLiteral("x"), rect.x());
    map.insert(QStringLiteral("y"), rect.y());
    map.insert(QStringLiteral("width"), rect.width());
    map.insert(QStringLiteral("height"), rect.height());
    return map.toCborValue().toCbor();
}

std::optional<QRect> Settings::unarchiveRect(const QVariant &archived)
{
    // Anything other than bytes is none.
    if (archived.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(archived.toByteArray(), &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    if (map.value(QStringLiteral("type")).toString() != kRectType)
        return std::nullopt;
    const std::optional<int> x = readCoordinate(map.value(QStringLiteral("x")));
    const std::optional<int> y = readCoordinate(map.value(QStringLiteral("y")));
    const std::optional<int> width = readCoordinate(map.value(QStringLiteral("width")));
    const std::optional<int> height = readCoordinate(map.value(QStringLiteral("height")));
    // Coordinates may be negative and sizes may be zero, but a negative width or height makes the
    // whole frame none.
    if (!x || !y || !width || !height || *width < 0 || *height < 0)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

} // namespace zaltapp
