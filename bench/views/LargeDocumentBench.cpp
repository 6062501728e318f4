// The calculator view with large documents, on the offscreen platform: opening a document until
// its first screen is painted, applying a calculation's results and colours, typing one character
// until its result is painted (the view alone, with the engine calculating the whole text on the
// spot, and through the program's own road of worker and view controller), scrolling through it,
// and the memory all of this holds.
//
//   build/bin/zalt-view-bench [--benchmark_filter=...]
//
// Figures: wall time per iteration; the counters give the resident memory of the process after
// the step (rss_mb), for opening the longest time the event loop was held up (stall_ms) and, for
// a long line, a keystroke's time to its paint (key_ms), and for the program's road the main
// thread's own time per keystroke (main_ms).
// Every benchmark but the last makes its typed pieces and results up from the text, so their
// memory figures are the view's own; the last one runs the engine (its memory included).
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextView.h"
#include "support/BuildWatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>

namespace {

// Resident set size in MB, from /proc.
double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return double(std::stol(line.substr(6))) / 1024;
    }
    return 0;
}

// `count` lines of the benchmark document over and over, each repeat numbered so that every line
// is new to the engine's per-line cache.
QString document(qsizetype count)
{
    QFile file(QStringLiteral(ZALT_BENCH_DATA "/mixed-1000.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype repeat = i / lines.size();
        const QString &line = lines.at(i % lines.size());
        out.append(repeat == 0 ? line : line + QStringLiteral(" // %1").arg(repeat));
    }
    return out.join(u'\n');
}

std::unique_ptr<zaltview::CalculatorView> makeView()
{
    auto view = std::make_unique<zaltview::CalculatorView>();
    view->resize(900, 700);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// Paints the view as the window system would ask it to.
void paint(zaltview::CalculatorView &view)
{
    view.textView()->viewport()->repaint();
    QCoreApplication::processEvents();
}

// What the application does with a calculation's result: colours and results.
struct Shown {
    zalt::AttributedText format;
    QStringList results;
};

Shown shownFor(const zalt::ZaltEngine::Result &result)
{
    Shown shown;
    QList<zalt::AttributedText> lines;
    lines.reserve(result.lines.size());
    shown.results.reserve(result.lines.size());
    for (const zalt::ZaltEngine::Result::Line &line : result.lines) {
        lines.append(line.attributedText);
        shown.results.append(line.formattedResult.regular().value_or(QString()));
    }
    shown.format = zalt::compoundAttributedText(lines);
    return shown;
}

// Typed pieces and results made up from the text itself, without the engine (so that the memory
// figures are the view's own): numbers, words, operators, brackets and comments as the engine
// would type them, and a result for every line that holds a number.
Shown madeUp(const QString &text)
{
    Shown shown;
    const QStringList lines = text.split(u'\n');
    qsizetype pieces = 0;
    for (const QString &line : lines)
        pieces += line.size() / 3 + 2;
    shown.format.reserve(pieces);
    shown.results.reserve(lines.size());
    const auto typeOf = [](QChar c) -> std::optional<QString> {
        if (c.isDigit() || c == u'.')
            return zalt::AttributedText::numberAttributeName;
        if (c.isLetter())
            return zalt::AttributedText::variableAttributeName;
        if (QStringLiteral("+-*/^%=").contains(c))
            return zalt::AttributedText::operatorSymbolAttributeName;
        if (c == u'(' || c == u')')
            return zalt::AttributedText::parenthesisAttributeName;
        return std::nullopt;
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        const qsizetype comment = line.indexOf(QStringLiteral("//"));
        const QString code = comment < 0 ? line : line.left(comment);
        qsizetype i = 0;
        while (i < code.size()) {
            const std::optional<QString> type = typeOf(code.at(i));
            qsizetype j = i + 1;
            while (j < code.size() && typeOf(code.at(j)) == type)
                ++j;
            shown.format.append(zalt::AttributedTextElement(code.mid(i, j - i), type));
            i = j;
        }
        if (comment >= 0)
            shown.format.append(
                zalt::AttributedTextElement(line.mid(comment), zalt::AttributedText::commentAttributeName));
        if (n + 1 < lines.size())
            shown.format.append(zalt::AttributedTextElement(QStringLiteral("\n"), std::nullopt));
        const bool calculates = std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); });
        shown.results.append(calculates ? QLocale().toString(double(n) * 1.75, 'f', 2) : QString());
    }
    return shown;
}

zalt::ZaltEngine &engine()
{
    static zalt::ZaltEngine *made = [] {
        auto *engine = new zalt::ZaltEngine;
        engine->buildZaltWorker(true, std::nullopt);
        return engine;
    }();
    return *made;
}

Shown calculate(const QString &text)
{
    auto context = std::make_shared<zalt::Context>();
    context->setPrecision(2);
    return shownFor(*engine().calculateSync(text, context));
}

// The longest time between two turns of the event loop while `work` runs in it.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick() { m_longest = std::max(m_longest, double(m_clock.restart())); }
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

void pressKey(zaltview::CalculatorView &view, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view.textView(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view.textView(), &release);
}

// A view with the keyboard in its editor, as in the window: what the text control does with the
// caret while it has it is part of the cost.
std::unique_ptr<zaltview::CalculatorView> makeFocusedView()
{
    auto view = makeView();
    view->activateWindow();
    view->textView()->setFocus();
    QCoreApplication::processEvents();
    return view;
}

// The time a digit typed at the caret takes to its paint, in milliseconds.
double typeDigit(zaltview::CalculatorView &view)
{
    QElapsedTimer clock;
    clock.start();
    pressKey(view, Qt::Key_7, QStringLiteral("7"));
    paint(view);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Waits until the whole text is in the editor, turning the event loop as the window would.
void finishLoading(zaltview::CalculatorView &view)
{
    while (view.isLoading())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Opening: the text goes in, the caret goes to its end (as after loading a document) and the
// screen is painted. The iteration's time runs until all of the text is in and the screen at the
// caret painted; first_screen_ms is when the first screen was painted, stall_ms the longest time
// the event loop was held up. Results and colours are not part of it (see below).
void BM_OpenDocument(benchmark::State &state)
{
    const QString text = document(state.range(0));
    double rss = 0;
    double stall = 0;
    double firstScreen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        StallMeter meter;
        QElapsedTimer clock;
        state.ResumeTiming();
        clock.start();
        meter.start();
        view->setText(text);
        QCoreApplication::processEvents();
        paint(*view);
        firstScreen = std::max(firstScreen, double(clock.nsecsElapsed()) / 1e6);
        finishLoading(*view);
        paint(*view);
        stall = std::max(stall, meter.stop());
        state.PauseTiming();
        rss = residentMegabytes();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = rss;
    state.counters["stall_ms"] = stall;
    state.counters["first_screen_ms"] = firstScreen;
}
BENCHMARK(BM_OpenDocument)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A long document of `megabytes` MB (in UTF-8) of the benchmark document's lines, each numbered.
QString documentOfSize(qsizetype megabytes)
{
    const QString lines = document(1000);
    QString text;
    text.reserve(megabytes * 1024 * 1024 + lines.size());
    for (int repeat = 0; text.size() < megabytes * 1024 * 1024; ++repeat)
        text += lines + QStringLiteral(" // %1\n").arg(repeat);
    return text;
}

// Ctrl+End in a long document right after it began to go in, then a digit typed there: the
// iteration's time runs until the caret stands at the end of all of the text; key_ms is the time
// the digit then takes to its paint, and rss_mb the resident memory once all of it is in.
void BM_CaretToEndWhileLoading(benchmark::State &state)
{
    const QString text = documentOfSize(state.range(0));
    double key = 0;
    double rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeFocusedView();
        view->setText(text);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(view->textView(), &press);
        while (view->cursorLocation() != view->textLength())
            QCoreApplication::processEvents();
        state.PauseTiming();
        key = std::max(key, typeDigit(*view));
        finishLoading(*view);
        rss = std::max(rss, residentMegabytes());
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["key_ms"] = key;
    state.counters["rss_mb"] = rss;
}
BENCHMARK(BM_CaretToEndWhileLoading)->Arg(5)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

// One long line, and the same characters in lines of about 80: kind 0, words (a log line, a
// minified file); kind 1, the same words, line by line; kind 2, "1+1+…" (break opportunities
// everywhere, no space); kind 3, the same sum, line by line.
QString longLineText(int64_t kind, int64_t length)
{
    static const QStringList words = {QStringLiteral("lorem"), QStringLiteral("ipsum"),
                                      QStringLiteral("12.5"),  QStringLiteral("dolor"),
                                      QStringLiteral("sit"),   QStringLiteral("amet")};
    QString text;
    text.reserve(length + 8);
    for (int i = 0; text.size() < length; ++i) {
        if (kind < 2)
            text += words.at(i % words.size()) + u' ';
        else
            text += QStringLiteral("1+");
    }
    text.truncate(length);
    if (kind % 2 == 1) {
        // Every line of about 80 characters ends at its last space or sign.
        const QChar cut = kind == 1 ? u' ' : u'+';
        for (qsizetype at = 80; at < text.size(); at += 80) {
            const qsizetype end = text.lastIndexOf(cut, at);
            if (end > at - 80)
                text[end] = u'\n';
        }
    }
    return text;
}

// Opening one long line (or the same characters in short lines): the iteration's time runs until
// all of it is in and the screen at the caret (at its end) painted; stall_ms is the longest time the
// event loop was held up meanwhile, and key_ms the time a character typed at the caret takes to its
// paint. The editor has the keyboard, as in the window.
void BM_OpenLongLine(benchmark::State &state)
{
    const QString text = longLineText(state.range(0), state.range(1));
    double stall = 0;
    double key = 0;
    double rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeFocusedView();
        if (!view->textView()->hasFocus()) {
            state.SkipWithError("the editor did not take the keyboard");
            break;
        }
        StallMeter meter;
        state.ResumeTiming();
        meter.start();
        view->setText(text);
        finishLoading(*view);
        paint(*view);
        stall = std::max(stall, meter.stop());
        state.PauseTiming();
        key = std::max(key, typeDigit(*view));
        rss = residentMegabytes();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = stall;
    state.counters["key_ms"] = key;
    state.counters["rss_mb"] = rss;
}
BENCHMARK(BM_OpenLongLine)
    ->ArgNames({"kind", "chars"})
    ->ArgsProduct({{0, 1, 2, 3}, {1000000, 5000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Typing into the middle of one long line (or of the same characters in short lines, kinds as
// above): a key, then the paint; the keys alternate between typing a digit and deleting it.
void BM_TypeIntoLongLine(benchmark::State &state)
{
    const QString text = longLineText(state.range(0), state.range(1));
    auto view = makeView();
    view->setText(text);
    finishLoading(*view);
    view->setCursorLocation(text.size() / 2);
    paint(*view);
    bool digit = true;
    for (auto _ : state) {
        if (digit)
            pressKey(*view, Qt::Key_7, QStringLiteral("7"));
        else
            pressKey(*view, Qt::Key_Backspace, QString());
        paint(*view);
        digit = !digit;
    }
}
BENCHMARK(BM_TypeIntoLongLine)
    ->ArgNames({"kind", "chars"})
    ->ArgsProduct({{0, 1, 2, 3}, {1000000, 5000000}})
    ->Unit(benchmark::kMillisecond);

// A calculation's result arrives for a freshly opened document: colours and results for every
// line, then a paint.
void BM_ApplyFirstResult(benchmark::State &state)
{
    const QString text = document(state.range(0));
    const Shown shown = madeUp(text);
    double rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        view->setText(text);
        finishLoading(*view);
        state.ResumeTiming();
        view->applyFormat(shown.format, {0, text.size()});
        view->setResults(shown.results);
        paint(*view);
        state.PauseTiming();
        rss = residentMegabytes();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = rss;
}
BENCHMARK(BM_ApplyFirstResult)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Typing in the middle of an open, calculated document: the keystroke's edit, then the new
// result's colours and results, then the paint. The view's share only: the typed pieces and results
// of both texts (with and without the typed digit) are made beforehand; the keystrokes alternate
// between typing the digit and deleting it.
void BM_TypeCharacterView(benchmark::State &state)
{
    const QString text = document(state.range(0));
    const qsizetype at = text.indexOf(u'\n', text.size() / 2);
    QString typed = text;
    typed.insert(at, u'7');
    const Shown before = madeUp(text);
    const Shown after = madeUp(typed);
    auto view = makeView();
    view->setText(text);
    finishLoading(*view);
    view->applyFormat(before.format, {0, text.size()});
    view->setResults(before.results);
    QCoreApplication::processEvents();
    view->setCursorLocation(at);
    paint(*view);
    bool digit = true;
    for (auto _ : state) {
        if (digit) {
            pressKey(*view, Qt::Key_7, QStringLiteral("7"));
            view->applyFormat(after.format, {at, 1});
            view->setResults(after.results);
        } else {
            pressKey(*view, Qt::Key_Backspace, QString());
            view->applyFormat(before.format, {at, 0});
            view->setResults(before.results);
        }
        paint(*view);
        digit = !digit;
    }
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(BM_TypeCharacterView)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Paging through the whole calculated document from top to bottom, one screen at a time.
void BM_ScrollThrough(benchmark::State &state)
{
    const QString text = document(state.range(0));
    const Shown shown = madeUp(text);
    auto view = makeView();
    view->setText(text);
    finishLoading(*view);
    view->applyFormat(shown.format, {0, text.size()});
    view->setResults(shown.results);
    QCoreApplication::processEvents();
    QScrollBar *bar = view->textView()->verticalScrollBar();
    qint64 pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            paint(*view);
            ++pages;
        }
    }
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["laid_out"] = view->textView()->paragraphLayout()->laidOutBlockCount();
}
BENCHMARK(BM_ScrollThrough)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same keystrokes with the engine calculating the whole new text in between, as the
// application does after every edit (here on the main thread, without the worker's queue hop).
void BM_TypeCharacterWithEngine(benchmark::State &state)
{
    const QString text = document(state.range(0));
    const qsizetype at = text.indexOf(u'\n', text.size() / 2);
    auto view = makeView();
    view->setText(text);
    finishLoading(*view);
    const Shown first = calculate(text);
    view->applyFormat(first.format, {0, text.size()});
    view->setResults(first.results);
    QCoreApplication::processEvents();
    view->setCursorLocation(at);
    paint(*view);
    bool digit = true;
    for (auto _ : state) {
        pressKey(*view, digit ? Qt::Key_7 : Qt::Key_Backspace, digit ? QStringLiteral("7") : QString());
        const Shown shown = calculate(view->text());
        view->applyFormat(shown.format, {at, digit ? 1 : 0});
        view->setResults(shown.results);
        paint(*view);
        digit = !digit;
    }
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(BM_TypeCharacterWithEngine)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// CPU time of the calling thread, in milliseconds.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Turns the event loop until the controller shows the results of the text as it is.
void waitForResults(const zaltbridge::ZaltViewController &controller)
{
    while (controller.resultsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// `text` in `view`, driven by `controller` with an engine whose worker calculates on its own thread,
// as the program's does, once its first answer is in; false when the engine built no calculator.
bool openThroughController(const QString &text, zaltview::CalculatorView &view,
                           zaltbridge::ZaltViewController &controller)
{
    auto watcher = std::make_shared<zalttest::BuildWatcher>();
    auto engine = std::make_shared<zalt::ZaltEngine>();
    engine->setDelegate(watcher);
    engine->buildZaltWorker(false, std::nullopt);
    if (!watcher->waitForBuild())
        return false;
    controller.setCalculatorView(&view);
    controller.setZaltEngine(engine);
    view.setText(text);
    finishLoading(view);
    waitForResults(controller);
    return true;
}

// The same keystrokes through the program's own road: the view reports the edit to the view
// controller, which hands the text to the engine; the worker calculates on its own thread, the
// answer completes on the main thread and the controller applies it; then the paint. The time runs
// from the key to the painted result; main_ms is what the main thread itself spent on it (its CPU
// time, so not the wait for the worker), the figure that tells whether typing is ever held up.
void BM_TypeCharacterThroughController(benchmark::State &state)
{
    const QString text = document(state.range(0));
    const qsizetype at = text.indexOf(u'\n', text.size() / 2);
    auto view = makeView();
    zaltbridge::ZaltViewController controller;
    if (!openThroughController(text, *view, controller)) {
        state.SkipWithError("the engine built no calculator");
        return;
    }
    view->setCursorLocation(at);
    paint(*view);
    bool digit = true;
    double mainMs = 0;
    for (auto _ : state) {
        const double before = threadMilliseconds();
        pressKey(*view, digit ? Qt::Key_7 : Qt::Key_Backspace, digit ? QStringLiteral("7") : QString());
        waitForResults(controller);
        paint(*view);
        mainMs += threadMilliseconds() - before;
        digit = !digit;
    }
    state.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
    state.counters["rss_mb"] = residentMegabytes();
    controller.setCalculatorView(nullptr);
}
BENCHMARK(BM_TypeCharacterThroughController)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// A document whose every line reads the first: "x = 5", "x * 2", then "x * k + i". A key at the end
// of the first line changes every result below it. Through the program's own road, as above: the
// time from the key to the first answer on screen (first_ms: the lines on screen, handed over as
// soon as the run has passed them) and to the whole answer (whole_ms, the total included).
void BM_DependentDocumentThroughController(benchmark::State &state)
{
    QString text = QStringLiteral("x = 5\nx * 2\n");
    for (qsizetype i = 2; i < state.range(0); ++i)
        text += QStringLiteral("x * %1 + %2\n").arg(i % 97 + 2).arg(i);
    auto view = makeView();
    zaltbridge::ZaltViewController controller;
    if (!openThroughController(text, *view, controller)) {
        state.SkipWithError("the engine built no calculator");
        return;
    }
    view->setCursorLocation(5);
    paint(*view);
    bool digit = true;
    double firstMs = 0;
    double wholeMs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        pressKey(*view, digit ? Qt::Key_7 : Qt::Key_Backspace, digit ? QStringLiteral("7") : QString());
        while (!controller.resultsIn(1, 1))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paint(*view);
        firstMs += double(timer.nsecsElapsed()) / 1e6;
        waitForResults(controller);
        wholeMs += double(timer.nsecsElapsed()) / 1e6;
        digit = !digit;
    }
    state.counters["first_ms"] = benchmark::Counter(firstMs, benchmark::Counter::kAvgIterations);
    state.counters["whole_ms"] = benchmark::Counter(wholeMs, benchmark::Counter::kAvgIterations);
    controller.setCalculatorView(nullptr);
}
BENCHMARK(BM_DependentDocumentThroughController)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
