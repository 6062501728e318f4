#include "AppDelegate.h"

#include "AppController.h"
#include "LaunchArguments.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "Settings.h"
#include "WindowMenu.h"
#include "ZaltApp.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QTimer>

#include <chrono>
#include <utility>

namespace zaltapp {

namespace {

// The longest the end of launch waits for the window to come on screen.
constexpr std::chrono::seconds kLaunchPatience{1};

} // namespace

AppDelegate::AppDelegate(ZaltApp &root, QObject *parent) : QObject(parent), m_root(root)
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching()
{
    // The demo player holds the main window, which reads the saved frame: the settings register
    // their defaults before anything else reads them.
    m_demoPlayer = &m_root.demoPlayer();
    m_appController = &m_root.appController();
    QAction *demoItem = m_root.demoMenu().menuAction();
    m_appController->setDemoMenuItem(demoItem);
    connect(m_appController, &AppController::storeReady, this, [this] {
        m_storeReady = true;
        openPendingDocuments();
    });
    m_appController->start();

    // The window has no menu bar, so the Demo menu is a submenu of the window's menu while shown.
    if (demoItem->isVisible()) {
        m_root.windowMenu().addGroup({demoItem});
        m_root.mainWindow().addThemedMenu(&m_root.demoMenu());
    }

    // Launch finishes once the window is on screen. Queued: the window hears of the window system's
    // first exposure just before it paints that frame, and the frame goes first.
    MainWindow &window = m_root.mainWindow();
    if (window.isVisible() && !window.isVisibleOnScreen()) {
        m_launchFinishing = connect(
            &window, &MainWindow::occlusionStateChanged, this,
            [this, &window] {
                if (window.isVisibleOnScreen())
                    applicationDidFinishLaunching();
            },
            Qt::QueuedConnection);
        QTimer::singleShot(kLaunchPatience, this, &AppDelegate::applicationDidFinishLaunching);
    } else {
        QTimer::singleShot(0, this, &AppDelegate::applicationDidFinishLaunching);
    }
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (std::exchange(m_launchFinished, true))
        return;
    disconnect(m_launchFinishing);
    // The icon installed in the desktop's icon theme under the application's id.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QGuiApplication::desktopFileName()));
}

void AppDelegate::applicationWillTerminate(AppController::Leaving leaving)
{
    if (!m_appController)
        return;
    m_appController->saveBeforeQuitting(leaving);
    m_appController->saveWindowFrame();
    m_root.settings().synchronize();
}

void AppDelegate::applicationDidResignActive()
{
    if (!m_appController)
        return;
    m_appController->setActiveTime(QDateTime::currentDateTimeUtc());
    m_appController->installUpdateIfIdle();
}

bool AppDelegate::applicationShouldHandleReopen()
{
    if (!m_appController)
        return true;
    m_root.mainWindowController().bringWindowUp();
    return true;
}

bool AppDelegate::openFile(const QString &path)
{
    // The text after the last dot of the last path component, compared case-sensitively.
    if (QFileInfo(path).suffix() != QStringLiteral("zalt"))
        return true;
    if (!storeIsReady()) {
        m_pendingDocuments << path;
        return true;
    }
    if (m_appController)
        m_root.mainWindowController().openFile(path);
    return true;
}

void AppDelegate::handleRelaunch(const QStringList &arguments)
{
    applicationShouldHandleReopen();
    openDocuments(documentArguments(arguments));
}

void AppDelegate::openDocuments(const QStringList &paths)
{
    for (const QString &path : paths)
        openFile(path);
}

bool AppDelegate::storeIsReady() const
{
    return m_storeReady;
}

void AppDelegate::openPendingDocuments()
{
    const QStringList pending = std::exchange(m_pendingDocuments, {});
    openDocuments(pending);
}

} // namespace zaltapp
