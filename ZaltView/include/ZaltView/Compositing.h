#pragma once

namespace zaltview {

// Whether windows with transparent parts show what lies behind them on this display: true on Wayland
// and on platforms without a window system; on X11 only while a compositing manager runs. Main thread.
bool translucentWindowsAvailable();

} // namespace zaltview
