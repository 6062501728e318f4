#include "ZaltView/DisplayConnectionWatch.h"

#include "Utilities/ZaltViewLog.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

#if defined(ZALT_VIEW_HAVE_XCB) && QT_CONFIG(xcb)
#define ZALT_VIEW_WATCH_XCB 1
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#endif
// Last: Xlib's macros (None, Bool, Status) would rewrite the names of the headers above.
#if defined(ZALT_VIEW_WATCH_XCB) && defined(ZALT_VIEW_HAVE_X11)
#define ZALT_VIEW_WATCH_XLIB 1
#include <X11/Xlib.h>
#endif

namespace zaltview {

#ifdef ZALT_VIEW_WATCH_XCB
namespace {

// Read by the handlers, which are the process's and have no context of their own. The installed
// watch sets them on the main thread before it installs the handlers; what is read off the main
// thread is atomic or never changes again.
DisplayConnectionWatch *g_installed = nullptr;
std::function<void()> g_lost; // main thread
std::thread::id g_mainThread;
std::atomic<bool> g_ending{false};
QtMessageHandler g_previousMessageHandler = nullptr;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
// Whether the logging rules let warnings of Qt's default category (the one Qt's platform warns in)
// through: the watch hears them all, and passes on only these.
std::atomic<bool> g_defaultWarningsShown{true};
std::atomic<xcb_connection_t *> g_connection{nullptr};
#ifdef ZALT_VIEW_WATCH_XLIB
std::atomic<Display *> g_display{nullptr};
XIOErrorHandler g_previousIOErrorHandler = nullptr;
#endif

bool onMainThread()
{
    return std::this_thread::get_id() == g_mainThread;
}

bool connectionFailed()
{
    xcb_connection_t *connection = g_connection.load();
    return connection && xcb_connection_has_error(connection) != 0;
}

// Main thread. Runs the program's end, then ends the process. What the end itself runs into (an
// Xlib call on the broken connection) comes back here and returns, so that the end goes on.
void displayLost()
{
    if (g_ending.exchange(true))
        return;
    qCWarning(lcZaltView) << "The connection to the display broke: the program saves and ends";
    if (g_lost)
        g_lost();
    std::fflush(nullptr);
    ::_exit(0);
}

bool isDefaultCategory(const char *category)
{
    return !category || qstrcmp(category, "default") == 0;
}

// Rules that silence Qt's default category would keep its warning from the watch.
void hearDefaultWarnings(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (!isDefaultCategory(category->categoryName()))
        return;
    g_defaultWarningsShown = category->isWarningEnabled();
    category->setEnabled(QtWarningMsg, true);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool shown = type != QtWarningMsg || !isDefaultCategory(context.category) || g_defaultWarningsShown;
    if (shown && g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else if (shown)
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    // Qt's platform warns that the connection broke just before it ends the process: this is the
    // last moment the program has.
    if ((type == QtWarningMsg || type == QtCriticalMsg) && onMainThread() && connectionFailed())
        displayLost();
}

#ifdef ZALT_VIEW_WATCH_XLIB
int handleIOError(Display *display)
{
    if (display != g_display.load())
        return g_previousIOErrorHandler ? g_previousIOErrorHandler(display) : 0;
    if (onMainThread())
        displayLost();
    // Another thread, or the end already under way: the exit handler below lets the call fail.
    return 0;
}

// Xlib's default ends the process here; returning leaves the display marked broken instead, and
// the Xlib call that met it fails.
void letTheCallFail(Display *, void *)
{
}
#endif

} // namespace
#endif

DisplayConnectionWatch::DisplayConnectionWatch()
{
#ifdef ZALT_VIEW_WATCH_XCB
    if (g_installed || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    g_installed = this;
    g_mainThread = std::this_thread::get_id();
    g_connection = connection;
    g_previousMessageHandler = qInstallMessageHandler(&handleMessage);
    g_previousFilter = QLoggingCategory::installFilter(&hearDefaultWarnings);
#ifdef ZALT_VIEW_WATCH_XLIB
    // Qt builds whose platform does without Xlib have no display.
    if (Display *display = x11->display()) {
        g_display = display;
        g_previousIOErrorHandler = XSetIOErrorHandler(&handleIOError);
        XSetIOErrorExitHandler(display, &letTheCallFail, nullptr);
    }
#endif
    m_watching = true;
#endif
}

DisplayConnectionWatch::~DisplayConnectionWatch()
{
#ifdef ZALT_VIEW_WATCH_XCB
    if (!m_watching)
        return;
#ifdef ZALT_VIEW_WATCH_XLIB
    if (Display *display = g_display.exchange(nullptr)) {
        XSetIOErrorExitHandler(display, nullptr, nullptr); // Xlib's own again
        XSetIOErrorHandler(g_previousIOErrorHandler);
    }
#endif
    qInstallMessageHandler(g_previousMessageHandler);
    QLoggingCategory::installFilter(g_previousFilter);
    g_connection = nullptr;
    g_lost = nullptr;
    g_installed = nullptr;
#endif
}

void DisplayConnectionWatch::setLost(std::function<void()> lost)
{
#ifdef ZALT_VIEW_WATCH_XCB
    if (m_watching)
        g_lost = std::move(lost);
#else
    Q_UNUSED(lost);
#endif
}

} // namespace zaltview
