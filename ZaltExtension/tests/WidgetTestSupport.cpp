/*
 * Routes Qt log messages of one category into a list while a LogCapture is alive. The constructor
 * records the category in a heap Capture, points the single static slot at it and installs
 * captureHandler, keeping the previous handler. The handler appends matching messages and passes
 * every other message to that previous handler. The destructor reinstalls the previous handler and
 * frees the Capture. Because there is only one slot, a second LogCapture constructed meanwhile
 * replaces the first one's record.
 */
#include "WidgetTestSupport.h"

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
    // A message without a category never matches; with no previous handler, messages of other
    // categories are dropped.
    if (capture && context.category && capture->category == context.category)
        capture->lines.append(message);
    else if (capture && capture->previous)
        capture->previous(type, context, message);
}

} // namespace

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
