#pragma once

#include <QCoreApplication>

class QMenu;
class QWidget;

namespace zaltapp {

class DemoPlayer;

// The Demo menu of the main menu: the sample documents, then the typing demos. The application
// shows its menu action only when launched with the argument "demo".
class DemoMenu final {
    Q_DECLARE_TR_FUNCTIONS(DemoMenu)

public:
    // A new menu titled "Demo" whose items drive `player`, which must outlive it. The menu is a
    // child of `parent`.
    static QMenu *create(DemoPlayer &player, QWidget *parent);
};

} // namespace zaltapp
