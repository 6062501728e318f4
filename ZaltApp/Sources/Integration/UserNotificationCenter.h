#pragma once

#include <QString>

#include <functional>

namespace zaltapp {

// A desktop notice: a title, a line of text and what a click on it does.
struct UserNotification {
    QString title;
    QString informativeText;
    // Runs on the main thread when the person clicks the notice; may be empty.
    std::function<void()> onActivated;
};

// Shows notices on the desktop, also while the program is in front. Main thread only.
class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;
    // Shows the notice now. A desktop without a notification service drops it (logged).
    virtual void deliver(UserNotification notification) = 0;
};

} // namespace zaltapp
