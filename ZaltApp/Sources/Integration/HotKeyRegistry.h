#pragma once

#include <QKeyCombination>
#include <QString>

#include <functional>
#include <memory>

namespace zaltapp {

// Global hot keys: key combinations that reach the program whichever application has the keyboard.
// Desktops differ: an X11 session lets a program grab a combination on the root window; a Wayland
// session lets no program do that, and there the registry is unavailable (the application keeps an
// in-application shortcut instead).
//
// Main thread only; actions run on the main thread.
class HotKeyRegistry {
public:
    virtual ~HotKeyRegistry() = default;

    // Whether this desktop lets the program have global hot keys at all.
    virtual bool isAvailable() const = 0;
    // Registers `combination` under `identifier`, replacing what that identifier held. False when
    // the desktop offers no global hot keys, the key has no place on the keyboard, or another
    // program holds the combination; nothing is registered then.
    virtual bool registerHotKey(const QString &identifier, QKeyCombination combination,
                                std::function<void()> action) = 0;
    // Removes what `identifier` holds; nothing when it holds nothing.
    virtual void unregisterHotKey(const QString &identifier) = 0;
    virtual bool isRegistered(const QString &identifier) const = 0;

    // The registry for the desktop the program runs on: X11 grabs on the xcb platform, else an
    // unavailable one (which logs once that global hot keys do not exist here).
    static std::unique_ptr<HotKeyRegistry> create();
};

// The registry of a desktop without global hot keys: every registration fails.
class UnavailableHotKeyRegistry final : public HotKeyRegistry {
public:
    bool isAvailable() const override { return false; }
    bool registerHotKey(const QString &identifier, QKeyCombination combination,
                        std::function<void()> action) override;
    void unregisterHotKey(const QString &) override {}
    bool isRegistered(const QString &) const override { return false; }

private:
    bool m_logged = false;
};

} // namespace zaltapp
