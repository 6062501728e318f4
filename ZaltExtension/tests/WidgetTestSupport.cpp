#include "WidgetTestSupport.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QFont>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

namespace widgettest {

namespace {

struct Capture {
    QByteArray category;
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

Capture *&currentCapture()
{
    static Capture *capture = nullptr;
    return capture;
}

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Capture *capture = currentCapture();
    if (capture && context.category && capture->category == context.category)
        capture->lines.append(message);
    else if (capture && capture->previous)
        capture->previous(type, context, message);
}

} // namespace

QApplication *application()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "ZaltExtensionTests";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    // Whatever reads the default settings (the engine's rate feed addresses) reads an empty file.
    static QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    auto *app = new QApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZaltTests"));
    QCoreApplication::setApplicationName(QStringLiteral("ZaltExtensionTests"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    return app;
}

void processEvents()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

LogCapture::LogCapture(const char *category)
{
    auto *capture = new Capture{category, {}, nullptr};
    currentCapture() = capture;
    capture->previous = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture()
{
    Capture *capture = currentCapture();
    qInstallMessageHandler(capture->previous);
    currentCapture() = nullptr;
    delete capture;
}

QStringList LogCapture::lines() const
{
    return currentCapture()->lines;
}

} // namespace widgettest
