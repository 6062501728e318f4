#pragma once

#include <QFont>

namespace zaltextension {

// "Helvetica Neue" at 13 logical pixels in `weight`, the widget's type; the application's general
// font at that size and weight where the family is not installed. Main thread.
QFont widgetFont(QFont::Weight weight = QFont::Normal);

} // namespace zaltextension
