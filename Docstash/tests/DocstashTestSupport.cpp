#include "DocstashTestSupport.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace docstashtest {

QCoreApplication *coreApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return app;
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "DocstashTests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: it must outlive every test and Qt's own global objects.
    auto *app = new QCoreApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velmor-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("DocstashTests"));
    return app;
}

namespace {

QMutex captureMutex;
QStringList *capturedMessages = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&captureMutex);
        if (capturedMessages && context.category && qstrcmp(context.category, "zalt.store") == 0)
            capturedMessages->append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker locker(&captureMutex);
    capturedMessages = new QStringList;
    previousHandler = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&captureMutex);
    delete capturedMessages;
    capturedMessages = nullptr;
}

QStringList LogCapture::messages() const
{
    QMutexLocker locker(&captureMutex);
    return *capturedMessages;
}

bool LogCapture::contains(const QString &text) const
{
    const QStringList lines = messages();
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(text); });
}

QStringList presenterIds(const docstash::DocstashPresenter &presenter)
{
    QStringList ids;
    for (int row = 0; row < presenter.entriesCount(); ++row) {
        const auto entry = presenter[row];
        ids << (entry ? entry->entryId : QStringLiteral("<none>"));
    }
    return ids;
}

platform::Date dateAt(double seconds)
{
    return platform::Date::fromSecondsSinceReferenceDate(seconds);
}

} // namespace docstashtest
