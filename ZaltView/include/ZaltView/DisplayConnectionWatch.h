#pragma once

#include <functional>

namespace zaltview {

// Turns the connection to the X server breaking (the server ending at a logout that does not ask
// its programs first, a remote display dropping, Xwayland going with a compositor that crashed)
// into the program's orderly end.
//
// Qt's X11 platform and Xlib end the process on the spot when they find the connection broken
// (exit(1), from the middle of whatever the program was doing): nothing is saved, and static
// objects are destroyed while the program's other threads still read them. The watch comes first
// on both roads: Xlib's handler of a broken connection is its own, and it hears the warning that
// Qt's platform gives just before it ends the process (a warning on the main thread while the
// connection has failed). Either way it calls `lost` on the main thread, once: the event loop
// cannot turn again (its next turn would end the process), so `lost` saves without it and stops
// the program's threads, and then the watch ends the process with status 0, running nothing more
// (no event loop, no static destructors).
//
// A broken connection met on another thread (an Xlib call there) fails that call and is left to
// the main thread, which meets it in its next turn. Nothing is watched where the program does not
// show its windows through X11 (offscreen, a Wayland compositor), nor by a second watch while one
// is installed.
//
// Create it on the main thread once the application object exists, and destroy it before that
// object goes. Main thread only.
class DisplayConnectionWatch final {
public:
    DisplayConnectionWatch();
    ~DisplayConnectionWatch();
    DisplayConnectionWatch(const DisplayConnectionWatch &) = delete;
    DisplayConnectionWatch &operator=(const DisplayConnectionWatch &) = delete;

    bool isWatching() const { return m_watching; }

    // What the program does when the display is gone, before the process ends: it saves (without
    // running the event loop) and stops its threads. None (the default): the process just ends.
    // Clear it before anything it touches goes.
    void setLost(std::function<void()> lost);

private:
    bool m_watching = false;
};

} // namespace zaltview
