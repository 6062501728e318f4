#pragma once

#include "ZaltView/CalculatorView.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QSettings;

namespace zaltapp {

// The typed face of the program's preferences and flags. It keeps no values of its own: every
// getter reads the settings store at the moment it is called, so a value written anywhere else
// (another object, another process) is seen at the next read, and every setter writes through. A
// setter given the value the store holds already leaves the store untouched, so that the program's
// start, which sets a few flags to what they mostly are, does not rewrite the settings file (and wait
// for the disk) every time.
//
// Defaults are registered, not stored: the object remembers them and answers with them for keys the
// store does not hold, so nothing reaches the user's settings file until something sets it. A stored
// value of the wrong kind (only something outside the program can write one) reads as the key's
// default; for the optional keys it reads as absent.
//
// Window frames are stored as archived rectangles: a CBOR map {"type": "rect", "x", "y", "width",
// "height"} (integers, Qt's top-left screen coordinates) held as a byte array.
//
// The store is not owned: it must outlive this object. Main thread only.
class Settings final {
public:
    // The raw value of each case is its key in the store.
    enum class SettingKey {
        Precision,
        FontSize,
        WindowFrame,
        ResultPaneWidth,
        ShortcutObject,
        MenuBarMode,
        UserWindowFrame,
        NightTheme,
        AlwaysOnTop,
        HasLaunchedBefore,
        ActivationOnUpdate,
        WhatsNewVersion,
        AlfredIntegration,
        DevMode,
        UnsavedTextAnnounced,
        DocumentsFolder,
    };
    static QString key(SettingKey settingKey);

    // The update checker's developer-mode switch. Nothing in the program writes it; set it from
    // outside to use the developer feed and the short update periods.
    static inline const QString devModeKey = QStringLiteral("updaterDevMode");

    // The size of the default frame and the registered default of the result pane width.
    static constexpr QSize defaultFrameSize{370, 360};
    static constexpr double defaultResultPaneWidth = 120;

    // Registers the defaults. `mainScreenSize` is the size of the main screen's frame, on which the
    // default frame is centred; empty takes the primary screen's (with no screen at all the default
    // frame stands at the origin).
    explicit Settings(QSettings &store, std::optional<QSize> mainScreenSize = std::nullopt);
    // Writes pending changes to disk.
    ~Settings();

    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // Number of decimal places of the results (default 2).
    int precision() const;
    void setPrecision(int precision);
    // The calculator's font size (default auto); a stored number outside 0 ..= 3 reads as auto.
    zaltview::CalculatorView::FontSize fontSize() const;
    void setFontSize(zaltview::CalculatorView::FontSize fontSize);
    // The main window's frame (default: the default frame).
    QRect windowFrame() const;
    void setWindowFrame(const QRect &frame);
    // The width of the results column in pixels (default 120).
    double resultPaneWidth() const;
    void setResultPaneWidth(double width);
    // The global hot key's combination as the shortcut recorder produces it; empty when absent.
    // Storing none removes the key.
    std::optional<QVariantMap> shortcutObject() const;
    void setShortcutObject(const std::optional<QVariantMap> &shortcut);
    bool menuBarMode() const;
    void setMenuBarMode(bool on);
    // The frame the window returns to from its zoomed size (default: the default frame).
    QRect userWindowFrame() const;
    void setUserWindowFrame(const QRect &frame);
    // Default true.
    bool nightTheme() const;
    void setNightTheme(bool on);
    bool alwaysOnTop() const;
    void setAlwaysOnTop(bool on);
    bool hasLaunchedBefore() const;
    void setHasLaunchedBefore(bool launched);
    // True only between a silent update install and the end of the next start.
    bool activationOnUpdate() const;
    void setActivationOnUpdate(bool on);
    // The version text of the last start; empty when absent or not a string. Storing none removes it.
    std::optional<QString> whatsNewVersion() const;
    void setWhatsNewVersion(const std::optional<QString> &version);
    // Whether the local HTTP endpoint runs.
    bool alfredIntegration() const;
    void setAlfredIntegration(bool on);
    // The updater's developer mode; false when absent.
    bool devMode() const;
    // The name of the newest file of unsaved text (text that could not be saved when the program
    // quit) whose notice the person has dismissed; empty when absent. Storing none removes it.
    std::optional<QString> unsavedTextAnnounced() const;
    void setUnsavedTextAnnounced(const std::optional<QString> &fileName);
    // The folder the documents live in, chosen in the preferences; empty when absent, empty or not a
    // string: the documents then live in the local application-data folder. Storing none removes it.
    std::optional<QString> documentsFolder() const;
    void setDocumentsFolder(const std::optional<QString> &folder);

    // 370 by 360, centred on the main screen size given at construction.
    QRect defaultFrame() const { return m_defaultFrame; }
    // The registered defaults, by key (frames in their archived form).
    const QVariantMap &registeredDefaults() const { return m_registered; }
    // Writes pending changes to disk and reads changes made by other processes.
    void synchronize();
    // The store itself, for the few keys other components own (the update checker's state).
    QSettings &store() const { return m_store; }

    // The archived form of a frame, and back; empty for anything that is not one.
    static QByteArray archiveRect(const QRect &rect);
    static std::optional<QRect> unarchiveRect(const QVariant &archived);

private:
    // The stored value when the store holds the key, else the registered default (else invalid).
    QVariant storedOrRegistered(SettingKey settingKey) const;
    bool boolValue(SettingKey settingKey) const;
    qint64 integerValue(SettingKey settingKey) const;
    double doubleValue(SettingKey settingKey) const;
    QRect frameValue(SettingKey settingKey) const;
    void write(SettingKey settingKey, const QVariant &value);

    QSettings &m_store;
    QRect m_defaultFrame;
    QVariantMap m_registered;
};

} // namespace zaltapp
