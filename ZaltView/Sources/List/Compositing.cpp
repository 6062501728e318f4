/*
 * Answers whether translucent windows can be shown. Every platform but X11 (xcb) says yes. On X11
 * the answer is yes only in a build with XCB support, and only while some client owns the
 * compositing-manager selection of screen 0, which is asked for over Qt's own xcb connection.
 */
#include "ZaltView/Compositing.h"

#include <QGuiApplication>

#if defined(ZALT_VIEW_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace zaltview {

namespace {

#if defined(ZALT_VIEW_HAVE_XCB) && QT_CONFIG(xcb)
// A compositing manager owns the selection "_NET_WM_CM_S<screen>" of the screen it manages.
bool x11CompositingManagerRuns()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static constexpr char selectionName[] = "_NET_WM_CM_S0";
    // The length leaves out the terminating null because xcb takes the name with an explicit
    // length; only_if_exists is 0, so the atom is created if the server lacks it.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof(selectionName) - 1, selectionName), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
}
#endif

} // namespace

bool translucentWindowsAvailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
#if defined(ZALT_VIEW_HAVE_XCB) && QT_CONFIG(xcb)
    return x11CompositingManagerRuns();
#else
    return false;
#endif
}

} // namespace zaltview
