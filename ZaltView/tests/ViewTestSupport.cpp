#include "ViewTestSupport.h"

#include <QFont>
#include <QLocale>
#include <QMutex>

namespace viewtest {

namespace {

QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler previousHandler = nullptr;
int captureDepth = 0;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("zalt.view"))
        capturedLines().append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QApplication *application()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "ZaltViewTests";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Never destroyed: it must outlive every test and Qt's own global objects.
    auto *app = new QApplication(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    return app;
}

void processEvents()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

LogCapture::LogCapture()
{
    if (captureDepth++ == 0) {
        capturedLines().clear();
        previousHandler = qInstallMessageHandler(captureHandler);
    }
}

LogCapture::~LogCapture()
{
    if (--captureDepth == 0)
        qInstallMessageHandler(previousHandler);
}

const QStringList &LogCapture::lines() const
{
    return capturedLines();
}

bool LogCapture::contains(const QString &line) const
{
    return capturedLines().contains(line);
}

void RecordingDelegate::calculatorViewTextChanged(zaltview::CalculatorView *view, zalt::TextRange editedRange)
{
    ranges.append(editedRange);
    texts.append(view->text());
    if (onChange)
        onChange(view, editedRange);
}

zalt::AttributedText attributedLines(const QString &text, const std::optional<QString> &type)
{
    zalt::AttributedText joined;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            joined.append(zalt::AttributedTextElement(lines.at(i), type));
        if (i + 1 < lines.size())
            joined.append(zalt::AttributedTextElement(QStringLiteral("\n"), std::nullopt));
    }
    return joined;
}

std::unique_ptr<zaltview::CalculatorView> makeView(int width, int height, bool tiers)
{
    application();
    auto view = std::make_unique<zaltview::CalculatorView>();
    view->setFontMetricsAdjusted(tiers);
    view->resize(width, height);
    view->show();
    view->resultsSeparatorView()->setFadeDuration(0);
    processEvents();
    return view;
}

} // namespace viewtest
