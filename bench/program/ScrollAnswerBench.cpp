// The program itself, as main() makes it (composition root, application delegate, the worker built
// with the extensions folder and its scripts), on a long document whose lines read its first: a
// digit typed at the end of line 1, then, 0, 100 or 600 ms later, Ctrl+End. Timed from Ctrl+End to
// the frame that shows the last line's current result, and to the whole answer (the total line).
// Keys go in as the window system hands them over; a frame is the main window's repaint.
//
// Run it under an X server, on a home of its own with the feeds off: bench/scroll-figures.sh does
// both. It reads no settings of its own beyond:
//   zalt-scroll-bench [--runs N] [--lines N] [--shape all|some]
// --shape all: every line reads line 1 (x = 1, then x + 1 ... x + N-1); some: one line in seven
// does (and the last), the others are numbers of their own.
//
// Prints one row per run (the delay, the milliseconds to the last line's current result, how many
// frames showed the end up to the one with that result, whether that frame came while the whole
// answer was still on its way, the milliseconds to the whole answer), then the median and worst, and
// how many runs had the result ahead of the whole answer (the others came with it: the run was done).
// A frame that showed a number unfaded as the last line's result other than the one the whole answer
// gives is reported and fails the program.
#include "AppDelegate.h"
#include "MainWindow.h"
#include "ZaltApp.h"

#include "ZaltBridge/ZaltViewController.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/ResultViewController.h"
#include "ZaltView/TextView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Counts the main window's frames: the repaint of a top-level widget happens in its UpdateRequest,
// which also puts the frame on screen.
class FrameCountingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool frame = event->type() == QEvent::UpdateRequest && receiver == frameWindow;
        const bool handled = QApplication::notify(receiver, event);
        if (frame && afterFrame)
            afterFrame();
        return handled;
    }

    QObject *frameWindow = nullptr;
    std::function<void()> afterFrame;
};

QString document(int lines, bool allReadLineOne)
{
    QStringList text{QStringLiteral("x = 1")};
    for (int i = 1; i < lines; ++i) {
        const bool reads = allReadLineOne || i % 7 == 0 || i == lines - 1;
        text.append(reads ? QStringLiteral("x + %1").arg(i) : QStringLiteral("%1 * 3").arg(i));
    }
    return text.join(u'\n');
}

// Runs the event loop until `done` holds (looked at every few milliseconds) or `limitMs` passes.
bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    while (timer.elapsed() < ms);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QStringLiteral("?");
}

} // namespace

int main(int argc, char *argv[])
{
    FrameCountingApplication app(argc, argv);
    // As main() names them: the settings file and the documents folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmor.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Zalt"));

    int runs = 21;
    int lineCount = 100000;
    bool allReadLineOne = true;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QStringLiteral("--runs"))
            runs = arguments[i + 1].toInt();
        else if (arguments[i] == QStringLiteral("--lines"))
            lineCount = arguments[i + 1].toInt();
        else if (arguments[i] == QStringLiteral("--shape"))
            allReadLineOne = arguments[i + 1] != QStringLiteral("some");
    }

    // The document, the only one of the documents folder, which the program opens at the start.
    const QString store = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir(store).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty()) {
        std::fprintf(stderr, "%s holds documents already: run on a home of its own\n", qPrintable(store));
        return 2;
    }
    const QString text = document(lineCount, allReadLineOne);
    QDir().mkpath(store);
    QFile file(store + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
               QStringLiteral(".txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return 2;
    }
    file.close();

    zaltapp::ZaltApp root;
    zaltapp::AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    delegate.openDocuments({});

    zaltapp::MainWindow &window = root.mainWindow();
    zaltbridge::ZaltViewController &controller = root.zaltViewController();
    zaltview::CalculatorView *view = window.calculatorView();
    const auto settled = [&] {
        return view->textLength() == text.size() && !view->isLoading() && !controller.resultsPending();
    };
    if (!waitFor(settled, 120000)) {
        std::fprintf(stderr, "the document did not open and calculate within two minutes\n");
        return 1;
    }
    window.resize(700, 800);
    window.activateWindow();
    view->textView()->setFocus();
    spin(500);

    QWindow *keys = window.windowHandle();
    app.frameWindow = &window;
    const int last = lineCount - 1;
    const zaltview::ResultViewController *column = view->resultViewController();
    const auto lastShown = [&]() -> const zaltview::ResultView * {
        const zaltview::ResultView *label = column->resultView(last);
        return label && label->isVisible() && view->shownLines().end == lineCount ? label : nullptr;
    };
    const auto lastCurrent = [&] {
        const zaltview::ResultView *label = lastShown();
        return label && !label->isOutdated() && controller.resultsIn(last, last) &&
               !label->text().value_or(QString()).isEmpty();
    };

    std::printf("load average %s; %d lines, %s\n", qPrintable(loadAverage()), lineCount,
                allReadLineOne ? "every line reads line 1" : "one line in seven reads line 1");
    std::printf("%5s %8s %10s %7s %6s %10s\n", "run", "delay", "answer ms", "frames", "ahead", "whole ms");
    const int delays[] = {0, 100, 600};
    std::vector<double> answers;
    // Runs whose last line was answered while the whole answer was on its way.
    int ahead = 0;
    int wrong = 0;
    for (int run = 0; run < runs; ++run) {
        const int delay = delays[run % 3];
        QTest::keyClick(keys, Qt::Key_Home, Qt::ControlModifier);
        if (!waitFor([&] { return view->shownLines().first == 0 && !controller.resultsPending(); }, 60000))
            return 1;
        spin(200);
        QTest::keyClick(keys, Qt::Key_End);
        QTest::keyClick(keys, Qt::Key(Qt::Key_1 + run % 9), Qt::NoModifier);
        if (delay == 0)
            QCoreApplication::processEvents();
        else
            spin(delay);

        QElapsedTimer clock;
        std::optional<double> answered;
        bool answeredAhead = false;
        // What each frame showed unfaded as the last line's result, up to the one that answered it.
        QStringList shownAsCurrent;
        int frames = 0;
        app.afterFrame = [&] {
            const zaltview::ResultView *label = lastShown();
            if (answered || !label)
                return;
            ++frames;
            if (!label->isOutdated() && !label->text().value_or(QString()).isEmpty())
                shownAsCurrent.append(*label->text());
            if (lastCurrent()) {
                answered = double(clock.nsecsElapsed()) / 1e6;
                answeredAhead = controller.resultsPending();
            }
        };
        clock.start();
        QTest::keyClick(keys, Qt::Key_End, Qt::ControlModifier);
        const bool whole = waitFor([&] { return !controller.resultsPending(); }, 60000);
        const double wholeMs = double(clock.nsecsElapsed()) / 1e6;
        waitFor([&] { return answered.has_value(); }, 5000);
        app.afterFrame = nullptr;
        if (!whole || !answered) {
            std::fprintf(stderr, "run %d: no current result of the last line came\n", run + 1);
            return 1;
        }
        const QString final = lastShown() ? lastShown()->text().value_or(QString()) : QString();
        for (const QString &shown : std::as_const(shownAsCurrent)) {
            if (shown != final) {
                ++wrong;
                std::fprintf(stderr, "run %d: %s was shown as current, the answer is %s\n", run + 1,
                             qPrintable(shown), qPrintable(final));
            }
        }
        answers.push_back(*answered);
        ahead += answeredAhead;
        std::printf("%5d %8d %10.1f %7d %6s %10.1f\n", run + 1, delay, *answered, frames,
                    answeredAhead ? "yes" : "no", wholeMs);
        std::fflush(stdout);
    }
    std::printf("to the last line's current result: median %.1f ms, worst %.1f ms over %d runs, %d of them "
                "ahead of the whole answer; load average %s\n",
                median(answers), *std::max_element(answers.begin(), answers.end()), runs, ahead,
                qPrintable(loadAverage()));
    delegate.applicationWillTerminate();
    return wrong == 0 ? 0 : 1;
}
