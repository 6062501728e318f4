#pragma once

#include <QWidget>

#include <chrono>

// The alpha value of a widget, as windows and views of other desktops have one: how opaque the widget
// and its children are drawn, 0 (invisible) to 1. A widget with alpha 0 is not hidden: it keeps its
// place and still receives the pointer. Main thread only.
namespace zaltapp {

// How long the fades of the main window's bars and hints take unless their owner says otherwise.
inline constexpr std::chrono::milliseconds defaultFadeDuration{250};

// The alpha the widget is drawn with now (1 for a widget that was never given another).
qreal alphaValue(const QWidget *widget);
// Sets the alpha at once, stopping a fade in progress. Values are clamped to 0...1.
void setAlphaValue(QWidget *widget, qreal alpha);
// Fades the alpha from its current value to `alpha` over `duration`, replacing a fade in progress;
// a duration of zero or less sets it at once.
void fadeAlphaValue(QWidget *widget, qreal alpha, std::chrono::milliseconds duration);
// Where the alpha is going: the end value of a fade in progress, else the current alpha.
qreal targetAlphaValue(const QWidget *widget);

} // namespace zaltapp
