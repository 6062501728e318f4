#pragma once

#include <QLabel>

namespace zaltapp {

// A label that never takes the pointer: presses, releases and hovering reach whatever lies behind it,
// and a click never gives it the keyboard focus. The main window's hint message uses it. Main thread
// only.
class UnclickableTextField : public QLabel {
    Q_OBJECT

public:
    explicit UnclickableTextField(QWidget *parent = nullptr);
};

} // namespace zaltapp
