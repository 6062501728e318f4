// The calculator view controller with a real engine and a real calculator view: edits are
// calculated, the newest request wins, results colour the text and fill the results column,
// dependencies are recorded, copies wait for the results of the text they are asked on, printing
// copies the view.
#include "ZaltBridge/ZaltViewController.h"

#include "EngineTestSupport.h"

#include "Calculator/Calculator.h"
#include "Interface/ZaltEngineAccess.h"
#include "ZaltEngine/Context.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/CalculatorViewActions.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/TextStorage.h"
#include "ZaltView/TextView.h"
#include "support/BuildWatcher.h"
#include "support/TestApplication.h"
#include "support/TextPrinters.h"
#include "support/ThemeFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace zaltbridge;
using zalt::TextRange;
using zalt::ZaltEngine;
using zaltview::CalculatorTheme;
using zaltview::CalculatorView;

namespace {

using zalttest::waitUntil;

// What the view showed each time the delegate was told.
struct Report {
    ZaltViewController *controller = nullptr;
    zalt::ContextPtr context;
    QString text;
    QStringList results;
    QColor firstColor;
};

class RecordingDelegate final : public ZaltViewControllerDelegate {
public:
    void zaltViewControllerDidCalculate(ZaltViewController *controller,
                                        const zalt::ContextPtr &context) override
    {
        CalculatorView *view = controller->calculatorView();
        const zaltview::TextStorage *storage = view->textView()->textStorage();
        reports.append({controller, context, view->text(), view->results(),
                        storage->length() > 0 ? storage->foregroundColor(0) : QColor()});
    }
    QList<Report> reports;
};

class ZaltViewControllerTest : public ::testing::Test {
protected:
    // One engine for the suite: building its calculator is the slow part.
    static void SetUpTestSuite()
    {
        zalttest::application();
        engine = std::make_shared<ZaltEngine>();
        engine->buildZaltWorker(true, std::nullopt);
    }
    static void TearDownTestSuite() { engine.reset(); }

    void SetUp() override
    {
        zalttest::application();
        view = makeView();
        controller = std::make_unique<ZaltViewController>();
        controller->setCalculatorView(view.get());
        controller->setZaltEngine(engine);
        controller->setDelegate(&delegate);
    }

    void TearDown() override
    {
        controller.reset();
        view.reset();
        zalttest::processEvents();
    }

    static std::unique_ptr<CalculatorView> makeView()
    {
        auto made = std::make_unique<CalculatorView>();
        made->setFontMetricsAdjusted(false);
        made->resize(500, 400);
        made->show();
        return made;
    }

    // An engine of its own whose worker calculates on the main thread, a step per turn of the event
    // loop (the suite's engine serves as the fresh calculation to compare with).
    static std::shared_ptr<ZaltEngine> mainThreadEngine()
    {
        auto made = std::make_shared<ZaltEngine>();
        made->buildZaltWorker(true, std::nullopt);
        return made;
    }

    // An engine whose worker calculates on a thread of its own, as the program's does.
    static std::shared_ptr<ZaltEngine> backgroundEngine()
    {
        auto builds = std::make_shared<zalttest::BuildWatcher>();
        auto made = std::make_shared<ZaltEngine>();
        made->setDelegate(builds);
        made->buildZaltWorker(false, std::nullopt);
        EXPECT_TRUE(builds->waitForBuild());
        made->setDelegate({});
        return made;
    }

    // Makes the controller calculate with a background engine whose runs wait at each line that
    // holds "wait" until the returned gate opens; long waits for results allowed.
    std::shared_ptr<enginetest::GateEvaluator> useGatedEngine()
    {
        controller->setResultsWaitLimit(std::chrono::minutes(2));
        const std::shared_ptr<ZaltEngine> background = backgroundEngine();
        auto gate = std::make_shared<enginetest::GateEvaluator>();
        zalt::ZaltEngineAccess::calculator(*background)
            ->evaluators()
            .add(enginetest::forwardingTo(gate), 100, QStringLiteral("gate"));
        controller->setZaltEngine(background);
        return gate;
    }
    // How many lines that wait have come to `gate`.
    static qsizetype linesWaited(const enginetest::GateEvaluator &gate)
    {
        const QStringList seen = gate.linesSeen();
        return std::count_if(seen.begin(), seen.end(),
                             [](const QString &line) { return line.contains(QStringLiteral("wait")); });
    }

    bool waitForReports(qsizetype count)
    {
        return waitUntil([&] { return delegate.reports.size() >= count; });
    }

    bool waitForResults() const
    {
        return waitUntil([&] { return !view->isLoading() && !controller->resultsPending(); });
    }

    // The text on screen, the editor's document and the engine's text are one.
    void expectOneText() const
    {
        const QString text = view->text();
        EXPECT_FALSE(view->isLoading());
        EXPECT_TRUE(text ==
                    view->textView()->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'))
            << "the editor holds another text than the view reads back";
        EXPECT_TRUE(controller->latestText() == text) << "the engine calculates another text";
    }

    // Once the answers are in, the results, the colours on screen and the total are those a fresh
    // calculation of the same text gives.
    void expectShowsAFreshCalculation()
    {
        ASSERT_TRUE(waitForResults());
        zalttest::processEvents();
        expectOneText();
        const QString text = view->text();
        auto context = std::make_shared<zalt::Context>();
        context->setPrecision(controller->precision());
        // The suite's engine: a calculator of its own, with caches of its own.
        const std::optional<ZaltEngine::Result> fresh = engine->calculateSync(text, context);
        ASSERT_TRUE(fresh.has_value());

        QStringList results;
        qsizetype at = 0;
        qsizetype wrongColors = 0;
        QString firstWrong;
        const int firstShown = view->textView()->paragraphLayout()->firstVisibleBlock();
        const int lastShown = view->textView()->paragraphLayout()->lastVisibleBlock();
        for (qsizetype line = 0; line < fresh->lines.size(); ++line) {
            const ZaltEngine::Result::Line &expected = fresh->lines.at(line);
            results.append(expected.formattedResult.regular().value_or(QString()));
            expected.attributedText.enumerate(
                [&](QStringView piece, const std::optional<QString> &type, TextRange) {
                    for (qsizetype i = 0; i < piece.size(); ++i, ++at) {
                        if (piece.at(i) == u'\n' || line < firstShown || line > lastShown ||
                            colorAt(at) == zalttest::pieceColor(theme(), type))
                            continue;
                        if (wrongColors++ == 0)
                            firstWrong = QStringLiteral("line %1 \"%2\" at %3").arg(line).arg(piece).arg(i);
                    }
                });
        }
        EXPECT_EQ(at, text.size());
        EXPECT_EQ(view->paragraphCount(), fresh->lines.size());
        EXPECT_EQ(view->results().join(u'|').toStdString(), results.join(u'|').toStdString())
            << text.left(2000).toStdString();
        EXPECT_EQ(wrongColors, 0) << firstWrong.toStdString() << "\n" << text.left(2000).toStdString();
        ASSERT_FALSE(delegate.reports.isEmpty());
        const std::optional<zalt::FormattedValue> total =
            delegate.reports.last().context->grandTotalFormatted();
        const std::optional<zalt::FormattedValue> freshTotal = fresh->context->grandTotalFormatted();
        EXPECT_EQ(total ? total->regular() : std::nullopt, freshTotal ? freshTotal->regular() : std::nullopt);
    }

    void sendCommit(const QString &commit) const
    {
        QInputMethodEvent event;
        event.setCommitString(commit);
        QCoreApplication::sendEvent(view->textView(), &event);
    }

    const zaltview::TextStorage &storage() const { return *view->textView()->textStorage(); }
    QColor colorAt(qsizetype index) const { return storage().foregroundColor(index); }
    const CalculatorTheme &theme() const { return *view->theme(); }

    static inline std::shared_ptr<ZaltEngine> engine;
    std::unique_ptr<CalculatorView> view;
    std::unique_ptr<ZaltViewController> controller;
    RecordingDelegate delegate;
};

} // namespace

TEST_F(ZaltViewControllerTest, StartsEmptyWithPrecisionTwo)
{
    const ZaltViewController fresh;
    EXPECT_EQ(fresh.delegate(), nullptr);
    EXPECT_EQ(fresh.calculatorView(), nullptr);
    EXPECT_EQ(fresh.zaltEngine(), nullptr);
    EXPECT_TRUE(fresh.dependencies().isEmpty());
    EXPECT_EQ(fresh.precision(), 2);
    // Setting the view makes the controller its delegate.
    EXPECT_EQ(view->delegate(), controller.get());
}

TEST_F(ZaltViewControllerTest, TypingColorsTheTextFillsTheResultsAndThenTellsTheDelegate)
{
    view->insertText(QStringLiteral("1 + 2\n3 * 4"));
    ASSERT_TRUE(waitForReports(1));
    zalttest::processEvents();
    ASSERT_EQ(delegate.reports.size(), 1);

    const Report &report = delegate.reports.first();
    EXPECT_EQ(report.controller, controller.get());
    ASSERT_NE(report.context, nullptr);
    // By the time the delegate hears of it, the view shows the colours and the results.
    EXPECT_EQ(report.results, (QStringList{QStringLiteral("3"), QStringLiteral("12")}));
    EXPECT_EQ(report.firstColor, theme().numberColor);
    EXPECT_EQ(view->results(), report.results);
    EXPECT_EQ(colorAt(view->text().indexOf(u'4')), theme().numberColor);
}

TEST_F(ZaltViewControllerTest, QuickEditsRecolorWhatChangedAndLeaveTheRestAlone)
{
    view->setText(QStringLiteral("hello\nhello\nhello\n1"));
    ASSERT_TRUE(waitForReports(1));
    delegate.reports.clear();
    const QColor plain = colorAt(0);
    ASSERT_EQ(plain, theme().textColor);

    // Two edits before the engine could answer the first, in the first two lines.
    view->setSelectedRange({0, 0});
    view->insertText(QStringLiteral("2"));
    view->setSelectedRange({12, 0});
    view->insertText(QStringLiteral("3"));
    ASSERT_EQ(view->text(), QStringLiteral("2hello\nhello3\nhello\n1"));
    // Marks on the words of both edited lines and of the line after them, which no edit reached.
    const QColor marker(Qt::magenta);
    view->textView()->textStorage()->setForegroundColor(marker, {1, 18});

    ASSERT_TRUE(waitForReports(1));
    zalttest::processEvents();
    ASSERT_EQ(delegate.reports.size(), 1);
    EXPECT_EQ(delegate.reports.first().text, view->text());
    EXPECT_EQ(colorAt(3), plain) << "the first edit's line was not coloured anew";
    EXPECT_EQ(colorAt(9), plain) << "the second edit's line was not coloured anew";
    EXPECT_EQ(colorAt(16), marker) << "a line that neither changed nor was edited was coloured";
    EXPECT_EQ(colorAt(20), theme().numberColor) << "a number keeps its colour";
}

// Typing faster than the engine answers: the answer to every keystroke but the last is calculated
// and comes back, yet only the one to the newest text reaches the results column and the total.
TEST_F(ZaltViewControllerTest, QuickTypingShowsOnlyTheNewestResultsAndTotal)
{
    view->setText(QStringLiteral("1\n2\n3"));
    ASSERT_TRUE(waitForReports(1));
    delegate.reports.clear();

    // The suite's engine calculates on the main thread, a step per turn of the event loop. One turn
    // between keystrokes hands in the answer to the keystroke before (which is no longer wanted)
    // and calculates the latest; its answer comes in the turn after the next keystroke.
    const struct {
        qsizetype at;
        const char *typed;
        const char *resultsMeanwhile;
    } keys[] = {{1, "0", "1|2|3"},  {6, "5", "1|2|3"},  {7, "\n4", "1|2|3|"},
                {2, "0", "1|2|3|"}, {0, "-", "1|2|3|"}, {4, "\n", "1||2|3|"}};
    for (const auto &key : keys) {
        SCOPED_TRACE(key.typed);
        view->setSelectedRange({key.at, 0});
        view->insertText(QString::fromUtf8(key.typed));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(delegate.reports.isEmpty());
        EXPECT_EQ(view->results().join(u'|'), QString::fromUtf8(key.resultsMeanwhile));
    }
    ASSERT_EQ(view->text(), QStringLiteral("-100\n\n2\n35\n4"));
    ASSERT_TRUE(waitForReports(1));
    zalttest::processEvents();

    ASSERT_EQ(delegate.reports.size(), 1);
    const Report &report = delegate.reports.first();
    EXPECT_EQ(report.text, view->text());
    EXPECT_EQ(view->results(), (QStringList{QStringLiteral("-100"), QString(), QStringLiteral("2"),
                                            QStringLiteral("35"), QStringLiteral("4")}));
    ASSERT_TRUE(report.context->grandTotalFormatted());
    EXPECT_EQ(report.context->grandTotalFormatted()->regular(), QStringLiteral("-59"));
}

// Typing (as keys too, also into a line laid out in pieces), deleting, pasting, undoing and redoing
// across many lines of a long, scrolled text, often faster than the engine answers; Delete All,
// Shift+Return, input methods' text, documents opened with every kind of line end, long ones typed
// into while they go in: after every step the text on
// screen, the editor's and the engine's are one, and once the answers are in, the results, colours
// and total on screen are those that a fresh calculation of the same text gives.
//
// ZALT_RANDOM_EDITS_SEED sets the seed (43 by default), and ZALT_RANDOM_EDITS_MAIN_THREAD=1 has the
// engine calculate on the main thread, where edits made between two turns of the event loop are
// always taken together: to run the test over many seeds, quiet and under load.
TEST_F(ZaltViewControllerTest, AfterRandomEditsTheScreenShowsWhatAFreshCalculationGives)
{
    bool seedGiven = false;
    const int seed = qEnvironmentVariableIntValue("ZALT_RANDOM_EDITS_SEED", &seedGiven);
    controller->setZaltEngine(qEnvironmentVariableIntValue("ZALT_RANDOM_EDITS_MAIN_THREAD") == 1
                                  ? mainThreadEngine()
                                  : backgroundEngine());
    // Every piece type in a colour of its own, so that a piece in the wrong colour shows.
    view->applyTheme(zalttest::distinctTheme());
    view->resize(600, 500);
    const QString block = QStringLiteral("# Costs\nrent = 1200\nfood: 300\nrent + food\n// monthly\n"
                                         "5 km in m\nx = 3\nx * 2\nsum\nprev + 1\n\"note\" 4\n");
    const QString longLine = QStringLiteral("word ").repeated(800);
    const QString piecesLine = QStringLiteral("word ").repeated(3500);
    view->setText(block.repeated(2) + longLine + u'\n' + block.repeated(2) + piecesLine + u'\n' + block);
    ASSERT_TRUE(waitForResults());

    const QStringList typed = {QStringLiteral("1"),   QStringLiteral("7"),   QStringLiteral("x"),
                               QStringLiteral(" + "), QStringLiteral("*2"),  QStringLiteral(" km"),
                               QStringLiteral("\n"),  QStringLiteral("sum"), QStringLiteral("# "),
                               QStringLiteral("// "), QStringLiteral(":"),   QStringLiteral("y = 4\n"),
                               QStringLiteral("("),   QStringLiteral(")"),   QStringLiteral("%")};
    const QStringList pasted = {QStringLiteral("a = 5\na * 2\n"), QStringLiteral("# Part\n10\n20\nsum\n"),
                                QStringLiteral("x\nprev + 1"), longLine};
    const QStringList committed = {QStringLiteral("\u00E9"), QStringLiteral("\u5408\u8A08"),
                                   QStringLiteral("2\u20283"), QStringLiteral("\U0001F600")};
    const QString lineEnds[] = {QStringLiteral("\n"),     QStringLiteral("\r\n"),   QStringLiteral("\r"),
                                QStringLiteral("\u2028"), QStringLiteral("\u0085"), QStringLiteral("\u2029")};
    QRandomGenerator random(seedGiven ? quint32(seed) : 43u);
    // A document as another program may have written it: any line end between its lines.
    const auto file = [&](int lines) {
        QString made;
        for (int i = 0; i < lines; ++i)
            made += block.section(u'\n', i % 11, i % 11) + lineEnds[random.bounded(6)];
        return made;
    };
    const auto at = [&] { return qsizetype(random.bounded(int(view->text().size()) + 1)); };
    for (int step = 0; step < 400; ++step) {
        const int operation = random.bounded(20);
        SCOPED_TRACE(QStringLiteral("step %1, operation %2").arg(step).arg(operation).toStdString());
        if (operation < 4) {
            view->setSelectedRange({at(), 0});
            view->insertText(typed.at(random.bounded(int(typed.size()))));
        } else if (operation < 6) {
            // Keys, over a selection now and then.
            view->setSelectedRange({at(), random.bounded(3)});
            for (const QChar c : typed.at(random.bounded(int(typed.size()))))
                QTest::sendKeyEvent(QTest::Click, view->textView(), c == u'\n' ? Qt::Key_Return : Qt::Key_A,
                                    QString(c), Qt::NoModifier);
            const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return};
            QTest::keyClick(view->textView(), keys[random.bounded(3)]);
        } else if (operation < 9) {
            const qsizetype from = at();
            view->setSelectedRange(
                {from, random.bounded(int(std::min<qsizetype>(12, view->text().size() - from)) + 1)});
            view->deleteBackward();
        } else if (operation < 11) {
            QGuiApplication::clipboard()->setText(pasted.at(random.bounded(int(pasted.size()))));
            view->setSelectedRange({at(), 0});
            view->textView()->paste();
        } else if (operation < 13) {
            view->textView()->undo();
        } else if (operation == 13) {
            view->textView()->redo();
        } else if (operation == 14) {
            view->setCursorLocation(at());
            QTest::keyClick(view->textView(), Qt::Key_Return, Qt::ShiftModifier);
        } else if (operation < 17) {
            view->setSelectedRange({at(), random.bounded(3)});
            sendCommit(committed.at(random.bounded(int(committed.size()))));
        } else if (operation == 17) {
            view->setCursorLocation(at());
            view->editActions()->deleteAllAction()->trigger();
        } else if (random.bounded(4) > 0) {
            view->setText(file(random.bounded(60)));
        } else {
            // Long enough to go in a part at a time; typed into meanwhile.
            QString document = file(600);
            while (document.size() <= 520 * 1024)
                document += longLine + lineEnds[random.bounded(6)] + file(40);
            view->setText(document);
            EXPECT_TRUE(view->isLoading());
            QCoreApplication::processEvents();
            sendCommit(committed.at(random.bounded(int(committed.size()))));
            QTest::keyClicks(view->textView(), QStringLiteral("7"));
            QTest::keyClick(view->textView(), Qt::Key_Return, Qt::ShiftModifier);
            ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        }
        expectOneText();
        // Now and then the window takes the answers between keystrokes; mostly it types on.
        if (random.bounded(4) == 0) {
            ASSERT_TRUE(waitForResults());
        }
        if (step % 40 == 39)
            expectShowsAFreshCalculation();
    }
    controller->setZaltEngine(engine);
}

// A document whose every line reads the first, longer than the screen: a key on the first line
// reaches every line below it. The run is held at two lines below the screen (a gate), so that each
// row looks while it is surely under way: the lines on screen have their new results, also those
// scrolled to while it runs; the lines it passed below them keep theirs, the total waits for the
// whole run, and a copy of a line answered takes the early answer while Copy to Clipboard waits.
// Once the run ends, everything is what a fresh calculation gives.
TEST_F(ZaltViewControllerTest, TheLinesOnScreenTakeTheirResultsBeforeTheRestOfALongRun)
{
    const std::shared_ptr<enginetest::GateEvaluator> gate = useGatedEngine();
    view->resize(600, 400);
    const int lineCount = 400;
    const int firstGate = 120;
    QStringList lines{QStringLiteral("x = 51"), QStringLiteral("x * 2")};
    for (int i = 2; i < lineCount; ++i)
        lines.append(i == firstGate || i == lineCount - 1
                         ? QStringLiteral("wait x")
                         : QStringLiteral("x * %1 + %2").arg(i % 97 + 2).arg(i));
    const auto gatesPassed = [&] { return linesWaited(*gate); };
    // The first run goes through both gates.
    gate->open();
    gate->open();
    view->setText(lines.join(u'\n'));
    ASSERT_TRUE(waitForResults());
    ASSERT_EQ(gatesPassed(), 2);
    zalttest::processEvents();
    QScrollBar *bar = view->textView()->verticalScrollBar();
    // Each key gives x a value it never had, so that no cached line passes the gates by.
    const struct {
        const char *name;
        const char *typed;
        int scrolledTo;
    } rows[] = {
        {"typed, the screen stays at the top", "\b", 0},
        {"typed, then scrolled to the middle during the run", "7", 3},
        {"typed, then scrolled to near the end during the run", "3", 5},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        bar->setValue(0);
        zalttest::processEvents();
        const QStringList before = view->results();
        const qsizetype reports = delegate.reports.size();
        const qsizetype gates = gatesPassed();
        view->setCursorLocation(view->text().indexOf(u'\n'));
        if (QString::fromUtf8(row.typed) == QStringLiteral("\b"))
            QTest::keyClick(view->textView(), Qt::Key_Backspace);
        else
            QTest::keyClicks(view->textView(), QString::fromUtf8(row.typed));
        // Held at the first gate, past the top of the text.
        ASSERT_TRUE(waitUntil([&] { return gatesPassed() == gates + 1; }));
        zalt::LineSpan shown = view->shownLines();
        ASSERT_LT(shown.end, firstGate);
        ASSERT_TRUE(waitUntil([&] { return controller->resultsIn(int(shown.first), int(shown.end - 1)); }));
        int gatesLeft = 2;
        if (row.scrolledTo > 0) {
            bar->setValue(bar->maximum() * row.scrolledTo / 6);
            zalttest::processEvents();
            shown = view->shownLines();
            ASSERT_GT(shown.first, firstGate);
            ASSERT_LT(shown.end, lineCount - 1);
            // Held at the last line, past the lines scrolled to.
            gate->open();
            --gatesLeft;
            ASSERT_TRUE(waitUntil([&] { return gatesPassed() == gates + 2; }));
            ASSERT_TRUE(
                waitUntil([&] { return controller->resultsIn(int(shown.first), int(shown.end - 1)); }));
        }
        ASSERT_TRUE(controller->resultsPending());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        view->copyResult();
        const QString copied = QGuiApplication::clipboard()->text();
        view->copyAll();
        const QString above = view->text().section(u'\n', 0, int(shown.end - 1));
        const std::optional<ZaltEngine::Result> fresh =
            engine->calculateSync(above, std::make_shared<zalt::Context>());
        ASSERT_TRUE(fresh.has_value());
        const QStringList results = view->results();
        for (qsizetype line = shown.first; line < shown.end; ++line)
            EXPECT_EQ(results.at(line), fresh->lines.at(line).formattedResult.regular().value_or(QString()))
                << "line " << line;
        EXPECT_EQ(results.at(shown.end), before.at(shown.end)) << "a line passed below the screen";
        EXPECT_EQ(results.last(), before.last());
        EXPECT_EQ(delegate.reports.size(), reports) << "the total of half a run";
        EXPECT_EQ(copied, fresh->lines.at(0).formattedResult.regular());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), copied)
            << "Copy to Clipboard went before the run ended";

        for (; gatesLeft > 0; --gatesLeft)
            gate->open();
        expectShowsAFreshCalculation();
        zalttest::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), view->textWithResults());
    }
    controller->setZaltEngine(engine);
}

// An answer with more lines than the view takes in one turn goes in a part per turn, the lines on
// screen (and those scrolled to) first; at no turn does a line count as answered while it shows a
// result of the text before, and an edit meanwhile leaves the rest of the old answer out.
TEST_F(ZaltViewControllerTest, AnAnswerTooLongForOneTurnGoesInAPartPerTurnAndNoOldResultCountsAsCurrent)
{
    controller->setLinesPerTurn(40);
    const int lineCount = 600;
    const int middle = lineCount / 2;
    const int last = lineCount - 1;
    QStringList lines{QStringLiteral("x = 3")};
    for (int i = 1; i < lineCount; ++i)
        lines.append(QStringLiteral("x * %1").arg(i));
    view->setText(lines.join(u'\n'));
    ASSERT_TRUE(waitForResults());
    QScrollBar *bar = view->textView()->verticalScrollBar();
    const auto freshResults = [&] {
        const std::optional<ZaltEngine::Result> fresh =
            engine->calculateSync(view->text(), std::make_shared<zalt::Context>());
        QStringList results;
        for (const ZaltEngine::Result::Line &line : fresh->lines)
            results.append(line.formattedResult.regular().value_or(QString()));
        return results;
    };
    const auto typeAtFirstLineEnd = [&](const QString &typed) {
        view->setCursorLocation(view->text().indexOf(u'\n'));
        QTest::keyClicks(view->textView(), typed);
    };
    enum class During { Nothing, ScrollToTheEnd, Edit };
    const struct {
        const char *name;
        During during;
    } rows[] = {
        {"left alone", During::Nothing},
        {"scrolled to the end while it goes in", During::ScrollToTheEnd},
        {"edited while it goes in", During::Edit},
    };
    int typed = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        bar->setValue(0);
        zalttest::processEvents();
        // Every line's value changes.
        typeAtFirstLineEnd(QString::number(++typed % 10));
        QStringList fresh = freshResults();
        bool partway = false;
        bool actedOn = false;
        int scrolledTo = -1;
        for (int turn = 0; turn < 100000 && controller->resultsPending(); ++turn) {
            QCoreApplication::processEvents();
            const QStringList shown = view->results();
            for (int line = 0; line < lineCount; ++line) {
                if (controller->resultsIn(line, line) && shown.at(line) != fresh.at(line))
                    FAIL() << "line " << line << " counts as answered with " << shown.at(line).toStdString()
                           << " in place of " << fresh.at(line).toStdString();
            }
            if (!controller->resultsIn(middle, middle) || controller->resultsIn(last, last) || actedOn)
                continue;
            // Halfway through the parts.
            partway = true;
            actedOn = true;
            if (row.during == During::ScrollToTheEnd) {
                bar->setValue(bar->maximum());
                QCoreApplication::processEvents();
                scrolledTo = int(view->shownLines().first);
                // The next turn gives the lines on screen theirs, ahead of the parts.
                QCoreApplication::processEvents();
                EXPECT_TRUE(controller->resultsIn(scrolledTo, last)) << "scrolled to line " << scrolledTo;
                EXPECT_TRUE(controller->resultsPending());
            } else if (row.during == During::Edit) {
                typeAtFirstLineEnd(QStringLiteral("0"));
                fresh = freshResults();
                EXPECT_FALSE(controller->resultsIn(middle, middle)) << "a line of the text before";
            }
        }
        EXPECT_TRUE(partway) << "the answer went in at once";
        if (row.during == During::ScrollToTheEnd) {
            EXPECT_GT(scrolledTo, middle);
        }
        expectShowsAFreshCalculation();
        EXPECT_EQ(view->results(), fresh);
    }
}

// An edit from within a line to where the next one starts leaves that next line as it was: it keeps
// its result, which the engine (taking it for the same line) does not send again.
TEST_F(ZaltViewControllerTest, AnEditEndingWhereALineStartsLeavesThatLinesResult)
{
    const struct {
        const char *name;
        qsizetype from;
        qsizetype length;
        const char *inserted;
        QStringList results;
    } rows[] = {
        {"a line more", 3, 3, " 5\nc = 4\n", {"5", "4", "2", "15"}},
        {"a line less", 3, 9, " 7\n", {"7", "21"}},
        {"as many", 3, 3, " 8\n", {"8", "2", "24"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        view->setText(QStringLiteral("a = 1\nb = 2\na * 3"));
        ASSERT_TRUE(waitForResults());
        view->setSelectedRange({row.from, row.length});
        view->insertText(QString::fromUtf8(row.inserted));
        ASSERT_TRUE(waitForResults());
        EXPECT_EQ(view->results(), row.results);
    }
}

// Amounts copied from another program come with CR LF line ends: pasted, each is a line of its own,
// and a total typed below them adds them all.
TEST_F(ZaltViewControllerTest, APasteWithCrLfLineEndsIsALineForEachLine)
{
    view->setText(QString());
    ASSERT_TRUE(waitForResults());
    QGuiApplication::clipboard()->setText(QStringLiteral("10\r\n20\r\n30\r\n"));
    view->textView()->paste();
    view->insertText(QStringLiteral("sum"));
    ASSERT_TRUE(waitForResults());
    EXPECT_EQ(view->text(), QStringLiteral("10\n20\n30\nsum"));
    EXPECT_EQ(view->results(), (QStringList{"10", "20", "30", "60"}));
}

// Edits that reach the engine in one run: the rows follow them one by one, the engine takes them as
// one change, and every line the rows emptied comes back with its result, whether the engine took
// it for a line the edits reached or for one they only moved. First with the engine on the main
// thread, where the edits of a row are always taken together, then on a thread of its own.
TEST_F(ZaltViewControllerTest, EditsTakenInOneRunLeaveNoLineWithoutItsResult)
{
    // A key pressed; with Qt::Key_unknown its text typed, with Qt::Key_Paste its text pasted.
    struct Edit {
        Qt::Key key;
        const char *text = "";
    };
    const struct {
        const char *name;
        const char *start;
        qsizetype caret;
        std::vector<Edit> edits;
        const char *results;
    } rows[] = {
        {"a digit, then Return, at the start of the last line",
         "1\n7",
         2,
         {{Qt::Key_unknown, "3"}, {Qt::Key_Return}},
         "1|3|7"},
        {"the line's own digit, then Return, at its start",
         "1\n7",
         2,
         {{Qt::Key_unknown, "7"}, {Qt::Key_Return}},
         "1|7|7"},
        {"a digit, then Return, at the start of the text",
         "1\n7",
         0,
         {{Qt::Key_unknown, "3"}, {Qt::Key_Return}},
         "3|1|7"},
        {"a digit, then Return, at the start of a line with a total below",
         "1\n2\nsum",
         2,
         {{Qt::Key_unknown, "5"}, {Qt::Key_Return}},
         "1|5|2|8"},
        {"Delete, then Return, at the end of a line",
         "1\n7\n9",
         1,
         {{Qt::Key_Delete}, {Qt::Key_Return}},
         "1|7|9"},
        {"Backspace, then Return, at the start of a line",
         "1\n7\n9",
         4,
         {{Qt::Key_Backspace}, {Qt::Key_Return}},
         "1|7|9"},
        {"a digit, then a pasted line break",
         "1\n7\n9",
         2,
         {{Qt::Key_unknown, "5"}, {Qt::Key_Paste, "\n"}},
         "1|5|7|9"},
        {"a digit, then pasted lines, at the start of a line",
         "1\n7\n9",
         2,
         {{Qt::Key_unknown, "5"}, {Qt::Key_Paste, "\n6\n"}},
         "1|5|6|7|9"},
    };
    const auto edit = [&](const Edit &made) {
        const QString text = QString::fromUtf8(made.text);
        if (made.key == Qt::Key_unknown) {
            QTest::keyClicks(view->textView(), text);
        } else if (made.key == Qt::Key_Paste) {
            QGuiApplication::clipboard()->setText(text);
            view->textView()->paste();
        } else {
            QTest::keyClick(view->textView(), made.key);
        }
    };
    for (const bool mainThread : {true, false}) {
        if (!mainThread)
            controller->setZaltEngine(backgroundEngine());
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (mainThread ? "" : " (worker thread)"));
            view->setText(QString::fromUtf8(row.start));
            ASSERT_TRUE(waitForResults());
            view->setCursorLocation(row.caret);
            const qsizetype answers = delegate.reports.size();
            for (const Edit &made : row.edits)
                edit(made);
            if (mainThread) {
                EXPECT_EQ(delegate.reports.size(), answers) << "an answer came between the edits";
            }
            ASSERT_TRUE(waitForResults());
            zalttest::processEvents();
            EXPECT_EQ(view->results().join(u'|').toStdString(), row.results) << view->text().toStdString();
        }
    }
    controller->setZaltEngine(engine);
}

// On a long, scrolled, coloured text, each action (and its undo and redo) leaves one text on
// screen, in the editor and in the engine, and the results of a fresh calculation beside it.
TEST_F(ZaltViewControllerTest, EachActionOnALongScrolledTextKeepsOneTextAndItsResults)
{
    controller->setZaltEngine(backgroundEngine());
    view->resize(600, 500);
    const QString words = QStringLiteral("word ").repeated(800);
    QStringList pastedLines;
    for (int i = 0; i < 475; ++i)
        pastedLines.append(QStringLiteral("y%1 = %1").arg(i));
    pastedLines.append(QStringLiteral("y1 * 1000"));
    QString filler;
    // Long enough to go into the editor a part at a time.
    for (int i = 0; i < 30000; ++i)
        filler += QStringLiteral("n%1 = %1 // filler\n").arg(i % 97);
    struct Row {
        const char *name;
        QString text;
        std::function<void()> action;
        int undoSteps;
    };
    const Row rows[] = {
        {"Delete All, then a paste", QStringLiteral("x = 2\n") + words + QStringLiteral("\nx * 7"),
         [&] {
             view->editActions()->deleteAllAction()->trigger();
             expectShowsAFreshCalculation();
             QGuiApplication::clipboard()->setText(pastedLines.join(u'\n'));
             view->textView()->paste();
         },
         2},
        {"Shift+Return, then x = 7", QStringLiteral("a = 5\n") + words + QStringLiteral("\nb = 2\nb * 3"),
         [&] {
             view->setCursorLocation(5);
             QTest::keyClick(view->textView(), Qt::Key_Return, Qt::ShiftModifier);
             QTest::keyClicks(view->textView(), QStringLiteral("x = 7"));
         },
         2},
        {"an input method's commit while the text goes in", filler + QStringLiteral("a = 2"),
         [&] {
             ASSERT_TRUE(view->isLoading());
             sendCommit(QStringLiteral("1"));
             ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
             view->insertText(QStringLiteral("\na * 3"));
             expectShowsAFreshCalculation();
             EXPECT_EQ(view->results().value(view->paragraphCount() - 1), QStringLiteral("63"));
         },
         2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        view->setText(row.text);
        if (!view->isLoading()) {
            // Scrolled to its end, and coloured by the engine's answer.
            view->setCursorLocation(row.text.size());
            ASSERT_TRUE(waitForResults());
            zalttest::processEvents();
            ASSERT_GT(view->textView()->verticalScrollBar()->value(), 0);
        }
        row.action();
        expectShowsAFreshCalculation();
        const QString after = view->text();
        for (int i = 0; i < row.undoSteps; ++i) {
            view->textView()->undo();
            expectShowsAFreshCalculation();
        }
        for (int i = 0; i < row.undoSteps; ++i) {
            view->textView()->redo();
            expectShowsAFreshCalculation();
        }
        EXPECT_TRUE(view->text() == after);
    }
    controller->setZaltEngine(engine);
}

// A document opened with any kind of line end shows each line beside its own result: the view's
// paragraphs are the engine's lines.
TEST_F(ZaltViewControllerTest, EachLineEndOfAnOpenedDocumentEndsAParagraphBesideItsResult)
{
    const QString lineEnds[] = {QStringLiteral("\n"),     QStringLiteral("\r\n"),   QStringLiteral("\r"),
                                QStringLiteral("\u2028"), QStringLiteral("\u0085"), QStringLiteral("\u2029")};
    const QStringList lines = {QStringLiteral("a = 3"), QStringLiteral("a * 2"), QString(),
                               QStringLiteral("b = a + 1"), QStringLiteral("b * 10")};
    const QStringList expected = {QStringLiteral("3"), QStringLiteral("6"), QString(), QStringLiteral("4"),
                                  QStringLiteral("40")};
    for (const QString &lineEnd : lineEnds) {
        SCOPED_TRACE(QString::number(lineEnd.back().unicode(), 16).toStdString());
        view->setText(lines.join(lineEnd));
        ASSERT_TRUE(waitForResults());
        EXPECT_EQ(view->text(), lines.join(u'\n'));
        EXPECT_EQ(view->paragraphCount(), lines.size());
        EXPECT_EQ(view->results(), expected);
        expectShowsAFreshCalculation();
    }
}

TEST_F(ZaltViewControllerTest, ResultsColumnHasOneRowPerLineAndClearsRowsWithoutValue)
{
    view->setText(QStringLiteral("5 + 5\n\n2 * 3"));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(view->results(), (QStringList{QStringLiteral("10"), QString(), QStringLiteral("6")}));

    // A line that loses its value loses its result, and a new line gets a row.
    view->setText(QStringLiteral("hello\n\n2 * 3\n1"));
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(view->results(), (QStringList{QString(), QString(), QStringLiteral("6"), QStringLiteral("1")}));
}

TEST_F(ZaltViewControllerTest, RecalculateColorsEveryParagraphCountingUtf16Units)
{
    // The last paragraph starts where a count of code points would end the whole text.
    const QString text = QStringLiteral("\U0001F600\nhello");
    ASSERT_EQ(text.size(), 8);
    view->setText(text);
    ASSERT_TRUE(waitForReports(1));
    const QColor plain = colorAt(3);
    view->textView()->textStorage()->setForegroundColor(Qt::magenta, {3, 5});

    controller->recalculate();
    ASSERT_TRUE(waitForReports(2));
    for (qsizetype i = 3; i < text.size(); ++i)
        EXPECT_EQ(colorAt(i), plain) << "at " << i;

    controller->recalculate();
    ASSERT_TRUE(waitForReports(3));
    EXPECT_EQ(delegate.reports.last().text, text);
}

TEST_F(ZaltViewControllerTest, DependenciesAreThoseOfTheLastResultOnly)
{
    view->setText(QStringLiteral("x = 3\nx + 1"));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(view->results().value(1), QStringLiteral("4"));
    const zalt::IsEquatable x = controller->dependencies().value(QStringLiteral("var_x"));
    ASSERT_NE(x.value(), nullptr) << x.description().toStdString();
    EXPECT_EQ(x.value()->integer(QStringLiteral("decimal")), 3);
    EXPECT_TRUE(
        zalt::equalDictionaries(controller->dependencies(), delegate.reports.last().context->dependencies()));

    view->setText(QStringLiteral("y = 4\ny * 2"));
    ASSERT_TRUE(waitForReports(2));
    EXPECT_FALSE(controller->dependencies().contains(QStringLiteral("var_x")));
    EXPECT_TRUE(controller->dependencies().contains(QStringLiteral("var_y")));
}

TEST_F(ZaltViewControllerTest, PrecisionGoesIntoEveryCalculation)
{
    struct Row {
        int precision;
        QString result;
    };
    const Row rows[] = {
        {2, QStringLiteral("0.33")}, {4, QStringLiteral("0.3333")}, {0, QStringLiteral("3.3E-1")}};
    view->setText(QStringLiteral("1 / 3"));
    ASSERT_TRUE(waitForReports(1));
    qsizetype reports = 1;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.precision);
        controller->setPrecision(row.precision);
        controller->recalculate();
        ASSERT_TRUE(waitForReports(++reports));
        EXPECT_EQ(view->results(), QStringList{row.result});
        EXPECT_EQ(delegate.reports.last().context->precision(), row.precision);
    }
}

TEST_F(ZaltViewControllerTest, TheDelegateIsToldAlsoForAResultWithoutLines)
{
    view->setText(QStringLiteral("7"));
    ASSERT_TRUE(waitForReports(1));
    view->setText(QString());
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(view->results().isEmpty());
    EXPECT_TRUE(delegate.reports.last().text.isEmpty());
}

TEST_F(ZaltViewControllerTest, WithoutViewOrEngineNothingIsCalculated)
{
    ZaltViewController withoutEngine;
    withoutEngine.setDelegate(&delegate);
    withoutEngine.setCalculatorView(view.get());
    view->setText(QStringLiteral("1 + 1"));
    withoutEngine.recalculate();
    EXPECT_FALSE(withoutEngine.preparePrint().has_value());
    withoutEngine.print();

    ZaltViewController withoutView;
    withoutView.setDelegate(&delegate);
    withoutView.setZaltEngine(engine);
    withoutView.recalculate();
    EXPECT_FALSE(withoutView.preparePrint().has_value());
    withoutView.print();

    zalttest::processEvents();
    EXPECT_TRUE(delegate.reports.isEmpty());
    EXPECT_EQ(view->results(), QStringList{QString()});
}

TEST_F(ZaltViewControllerTest, AResultArrivingAfterTheControllerIsGoneIsDropped)
{
    view->setText(QStringLiteral("2 + 2"));
    controller.reset();
    EXPECT_EQ(view->delegate(), nullptr) << "the view must not call a destroyed controller";
    zalttest::processEvents();
    view->insertText(QStringLiteral("1"));
    zalttest::processEvents();
    EXPECT_TRUE(delegate.reports.isEmpty());
    EXPECT_EQ(view->results(), QStringList{QString()});
}

TEST_F(ZaltViewControllerTest, AViewGivenUpNoLongerReportsToTheController)
{
    const std::unique_ptr<CalculatorView> other = makeView();
    controller->setCalculatorView(other.get());
    EXPECT_EQ(view->delegate(), nullptr);
    EXPECT_EQ(other->delegate(), controller.get());

    view->setText(QStringLiteral("1 + 1"));
    other->setText(QStringLiteral("2 + 2"));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(other->results(), QStringList{QStringLiteral("4")});
    EXPECT_EQ(view->results(), QStringList{QString()});

    // A view that goes away is forgotten.
    controller->setCalculatorView(nullptr);
    EXPECT_EQ(controller->calculatorView(), nullptr);
    EXPECT_EQ(other->delegate(), nullptr);
    auto *owned = new CalculatorView;
    controller->setCalculatorView(owned);
    delete owned;
    EXPECT_EQ(controller->calculatorView(), nullptr);
    controller->recalculate();
}

// Every copy carries the results of the text it copies. The engine here answers only when the event
// loop turns, so whatever is pressed right after an edit comes before its answer, as it does in a
// long document: a copy that waits gets the results of the text it was asked on, one made at once
// (a cut) gets the lines whose results are in with them and the others without; never a line
// beside the result of the text before the edit.
TEST_F(ZaltViewControllerTest, CopiesAskedBeforeTheAnswerCarryOnlyResultsOfTheTextTheyCopy)
{
    QWidget *editor = view->textView();
    const auto press = [editor](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(editor, key, modifiers);
    };
    const auto line = [](const char *text, const char *result) {
        return QString::fromUtf8(text) + QString::fromUtf8("\u00A0=\u00A0") + QString::fromUtf8(result);
    };
    const QString untouched = QStringLiteral("before");
    // "a = 5", "x = 2003" retyped as "x = 2101", "x * 2".
    const auto retypeX = [&] {
        view->setSelectedRange({11, 3});
        QTest::keyClicks(editor, QStringLiteral("101"));
    };
    const QString all =
        line("a = 5", "5") + u'\n' + line("x = 2101", "2,101") + u'\n' + line("x * 2", "4,202");
    const struct Row {
        const char *command;
        std::function<void()> edit;
        std::function<void()> copy;
        QString beforeAnswer;
        QString afterAnswer;
    } rows[] = {
        {"Ctrl+A, Ctrl+C", retypeX,
         [&] {
             press(Qt::Key_A, Qt::ControlModifier);
             press(Qt::Key_C, Qt::ControlModifier);
         },
         untouched, all},
        {"the Copy command", retypeX,
         [&] {
             // From within the edited line to within the next.
             view->setSelectedRange({8, 10});
             view->editActions()->copyAction()->trigger();
         },
         untouched, line("= 2101", "2,101") + QStringLiteral("\nx *")},
        {"Ctrl+C, then typing on the last line", retypeX,
         [&] {
             press(Qt::Key_A, Qt::ControlModifier);
             press(Qt::Key_C, Qt::ControlModifier);
             press(Qt::Key_End, Qt::ControlModifier);
             press(Qt::Key_0);
         },
         untouched, line("a = 5", "5") + u'\n' + line("x = 2101", "2,101") + u'\n' + QStringLiteral("x * 2")},
        {"Copy to Clipboard", retypeX, [&] { view->copyAll(); }, untouched, all},
        {"Copy Result", retypeX,
         [&] {
             view->setCursorLocation(14);
             view->editActions()->copyResultAction()->trigger();
         },
         untouched, QStringLiteral("2,101")},
        {"Copy Result on a line typed just now",
         [&] {
             view->setCursorLocation(view->text().size());
             press(Qt::Key_Return);
             QTest::keyClicks(editor, QStringLiteral("6 * 7"));
         },
         [&] {
             // The new line has no result yet; the command is offered all the same.
             QAction *action = view->editActions()->copyResultAction();
             EXPECT_TRUE(action->isEnabled());
             action->trigger();
         },
         untouched, QStringLiteral("42")},
        // A cut cannot wait: the lines it takes are gone before their results come.
        {"Ctrl+A, Ctrl+X", retypeX,
         [&] {
             press(Qt::Key_A, Qt::ControlModifier);
             press(Qt::Key_X, Qt::ControlModifier);
         },
         line("a = 5", "5") + QStringLiteral("\nx = 2101\nx * 2"),
         line("a = 5", "5") + QStringLiteral("\nx = 2101\nx * 2")},
        {"Ctrl+X of the line above the edit", retypeX,
         [&] {
             view->setSelectedRange({0, 6});
             press(Qt::Key_X, Qt::ControlModifier);
         },
         line("a = 5", "5") + u'\n', line("a = 5", "5") + u'\n'},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        view->setText(QStringLiteral("a = 5\nx = 2003\nx * 2"));
        ASSERT_TRUE(waitUntil([&] { return !controller->resultsPending(); }));
        ASSERT_EQ(view->results(), (QStringList{"5", "2,003", "4,006"}));
        zalttest::processEvents();
        QGuiApplication::clipboard()->setText(untouched);

        row.edit();
        ASSERT_TRUE(controller->resultsPending());
        row.copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.beforeAnswer) << "before the answer";
        ASSERT_TRUE(waitUntil([&] { return !controller->resultsPending(); }));
        zalttest::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.afterAnswer) << "after the answer";
    }

    // With nothing pending, an action runs at once.
    bool ran = false;
    controller->whenResultsCurrent([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Copy Result stays with the line it was asked on. The engine here answers only when the event loop
// turns, so the keys pressed right after the command come before the answer, as they do in a long
// document: the clipboard gets the asked line's result, or keeps what it had when that line (or one
// above it) changed meanwhile, but never another line's; and then the window is told why.
TEST_F(ZaltViewControllerTest, CopyResultCopiesTheLineItWasAskedOnOrNothing)
{
    struct : zaltview::CalculatorViewResultsDelegate {
        void calculatorViewResultViewEntered(CalculatorView *) override {}
        void calculatorViewResultViewExited(CalculatorView *) override {}
        void calculatorViewResultViewClicked(CalculatorView *) override {}
        void calculatorViewNothingCopied(CalculatorView *, const QString &message) override
        {
            messages.append(message);
        }
        QStringList messages;
    } window;
    view->setResultDelegate(&window);
    const QStringList lineChanged{
        QStringLiteral("Nothing copied: the line changed before its result was in")};
    QWidget *editor = view->textView();
    const auto press = [editor](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(editor, key, modifiers);
    };
    const QString untouched = QStringLiteral("before");
    const struct {
        const char *keys;
        std::function<void()> pressKeys;
        QString expected;
    } rows[] = {
        {"nothing", [] {}, QStringLiteral("20")},
        {"Down", [&] { press(Qt::Key_Down); }, QStringLiteral("20")},
        {"Down twice, to a line with a result",
         [&] {
             press(Qt::Key_Down);
             press(Qt::Key_Down);
         },
         QStringLiteral("20")},
        {"Return at the end of the line", [&] { press(Qt::Key_Return); }, QStringLiteral("20")},
        {"typing on the line", [&] { press(Qt::Key_5); }, untouched},
        {"typing on the line below",
         [&] {
             press(Qt::Key_Down);
             press(Qt::Key_End);
             press(Qt::Key_1);
         },
         QStringLiteral("20")},
        {"Return at the start of the line, which moves it",
         [&] {
             press(Qt::Key_Home);
             press(Qt::Key_Return);
         },
         untouched},
        {"undoing the edit it was asked after", [&] { press(Qt::Key_Z, Qt::ControlModifier); }, untouched},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.keys);
        view->setText(QStringLiteral("a = 2\na + 1\na * 10"));
        ASSERT_TRUE(waitUntil([&] { return !controller->resultsPending(); }));
        ASSERT_EQ(view->results(), (QStringList{"2", "3", "20"}));
        zalttest::processEvents();
        QGuiApplication::clipboard()->setText(untouched);
        window.messages.clear();

        // "a = 20": the line's result, and those below it, are on their way.
        view->setCursorLocation(5);
        press(Qt::Key_0);
        ASSERT_TRUE(controller->resultsPending());
        view->editActions()->copyResultAction()->trigger();
        // The view's own turns of the event loop come and go (its caret settles), not the answer's.
        const auto settle = [&] { QCoreApplication::sendPostedEvents(view.get(), QEvent::MetaCall); };
        settle();
        row.pressKeys();
        settle();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), untouched) << "copied before the answer came";

        ASSERT_TRUE(waitUntil([&] { return !controller->resultsPending(); }));
        zalttest::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.expected);
        EXPECT_EQ(window.messages, row.expected == untouched ? lineChanged : QStringList());
    }
    view->setResultDelegate(nullptr);
}

TEST_F(ZaltViewControllerTest, AnActionWhoseResultsDoNotComeInTimeIsDroppedAndReported)
{
    // An engine without a calculator never answers.
    auto silent = std::make_shared<ZaltEngine>();
    controller->setZaltEngine(silent);
    controller->setResultsWaitLimit(std::chrono::milliseconds(50));
    view->setText(QStringLiteral("1 + 1"));
    ASSERT_TRUE(controller->resultsPending());

    QStringList happened;
    controller->whenResultsCurrent([&] { happened << "first"; }, [&] { happened << "first timed out"; });
    controller->whenResultsCurrent([&] { happened << "second"; }); // dropped without a word
    ASSERT_TRUE(waitUntil([&] { return !happened.isEmpty(); }));
    zalttest::processEvents();
    EXPECT_EQ(happened, QStringList{QStringLiteral("first timed out")});

    // Actions still waiting when the controller goes are dropped with it.
    controller->whenResultsCurrent([&] { happened << "third"; }, [&] { happened << "third timed out"; });
    controller.reset();
    EXPECT_FALSE(waitUntil([&] { return happened.size() > 1; }, 200));
    silent.reset();
}

TEST_F(ZaltViewControllerTest, ACalculationAskedForBeforeTheWorkerExistsRunsWhenItIsBuilt)
{
    auto fresh = std::make_shared<ZaltEngine>();
    controller->setZaltEngine(fresh);
    view->setText(QStringLiteral("6 * 7"));
    zalttest::processEvents();
    EXPECT_TRUE(delegate.reports.isEmpty());

    fresh->buildZaltWorker(false, std::nullopt);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(view->results(), QStringList{QStringLiteral("42")});
    controller->setZaltEngine(nullptr);
    fresh.reset();
}

// A result is shortened only when the whole of it does not fit its column, and then keeps its unit
// or currency sign: amounts in three currencies never look the same, nor a distance its bare
// number. Where even the short form is too wide, what fits of it shows after "…".
TEST_F(ZaltViewControllerTest, AResultTooWideForItsColumnShowsAShortFormThatKeepsItsUnit)
{
    view->setSeparatorBoundsCheckEnabled(false);
    const QStringList lines{"1234567890123 USD",     "1234567890123 EUR",
                            "1234567890123 CHF",     "12345678901234567890 km in miles",
                            "511111111111111111111", "2 + 2"};
    view->setText(lines.join(u'\n'));
    ASSERT_TRUE(waitForResults());
    const QChar ellipsis(0x2026);
    const std::optional<QString> whole;
    const struct {
        const char *line;
        qreal columnWidth;
        std::optional<QString> shown;
        bool elided = false;
    } rows[] = {
        {"1234567890123 USD", 400, whole},
        {"1234567890123 USD", 150, QStringLiteral("$1.235E12")},
        {"1234567890123 EUR", 150, QStringLiteral("€1.235E12")},
        {"1234567890123 CHF", 150, QStringLiteral("1.235E12 CHF")},
        {"12345678901234567890 km in miles", 400, whole},
        {"12345678901234567890 km in miles", 150, QStringLiteral("7.671E18 mi")},
        {"511111111111111111111", 400, whole},
        {"511111111111111111111", 150, QStringLiteral("5.111E20")},
        {"2 + 2", 150, whole},
        // Not even the short form fits: its end, marked where the rest is missing.
        {"1234567890123 CHF", 100, QStringLiteral("1.235E12 CHF"), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.line) + " in " + std::to_string(int(row.columnWidth)));
        view->setResultPanelWidth(row.columnWidth);
        zalttest::processEvents();
        const zaltview::ResultView *label =
            view->resultViewController()->resultView(int(lines.indexOf(QString::fromUtf8(row.line))));
        ASSERT_NE(label, nullptr);
        if (row.elided) {
            const QString shown = label->shownText().value_or(QString());
            EXPECT_TRUE(shown.startsWith(ellipsis) && shown.endsWith(QStringLiteral(" CHF")) &&
                        row.shown->endsWith(shown.mid(1)))
                << shown.toStdString();
        } else {
            EXPECT_EQ(label->shownText(), row.shown);
        }
    }
}

TEST_F(ZaltViewControllerTest, PrintingCopiesTextAndResultsIntoAnOffScreenViewInThePrintTheme)
{
    view->setText(QStringLiteral("10 + 5\nhello\n2 * 2"));
    ASSERT_TRUE(waitForReports(1));

    std::optional<ZaltViewController::PrintJob> job = controller->preparePrint();
    ASSERT_TRUE(job.has_value());
    CalculatorView &printed = *job->view;
    EXPECT_FALSE(printed.isVisible());
    EXPECT_EQ(printed.text(), view->text());
    EXPECT_EQ(printed.results(), view->results());
    // With their short forms, so that paper shows a wide result as the screen does.
    EXPECT_EQ(printed.rowResults(), view->rowResults());
    EXPECT_EQ(printed.theme(), CalculatorTheme::printTheme());
    EXPECT_TRUE(printed.resultsSeparatorHidden());
    EXPECT_EQ(printed.resultPanelWidth(), 200);
    EXPECT_EQ(printed.resultRightMargin(), 0);
    EXPECT_EQ(printed.textContainerInset(), QSizeF(0, 0));
    EXPECT_FALSE(job->operation->printInfo().verticallyCentered);
    const QSizeF paper = job->operation->printInfo().paperSize();
    EXPECT_EQ(printed.size(), QSize(qRound(paper.width() - 150), qRound(paper.height() - 150)));
    // Nothing new was calculated for printing, and the shown view is untouched.
    zalttest::processEvents();
    EXPECT_EQ(delegate.reports.size(), 1);
    EXPECT_EQ(view->delegate(), controller.get());
    EXPECT_EQ(view->theme(), CalculatorTheme::defaultTheme());
}

TEST_F(ZaltViewControllerTest, PrintingAViewWhoseResultsWereNeverFilledPrintsTheTextAlone)
{
    // The text arrives without a calculation: the controller is attached afterwards.
    controller->setCalculatorView(nullptr);
    view->setText(QStringLiteral("3 + 3\n4 + 4"));
    controller->setCalculatorView(view.get());

    std::optional<ZaltViewController::PrintJob> job = controller->preparePrint();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->view->results(), (QStringList{QString(), QString()}));
    ASSERT_GE(job->operation->pageCount(), 1);
    const QSizeF paper = job->operation->printInfo().paperSize();
    QImage page(paper.toSize(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    EXPECT_TRUE(job->operation->drawPage(painter, 0));
    painter.end();
    // Some of the text is inked in the print theme's black.
    bool inked = false;
    for (int y = 0; y < page.height() && !inked; ++y)
        for (int x = 0; x < page.width() && !inked; ++x)
            inked = qGray(page.pixel(x, y)) < 64;
    EXPECT_TRUE(inked);
}

TEST_F(ZaltViewControllerTest, APrintoutHoldsEveryLineAndItsCalculatedResultAndTheTotalLineAsText)
{
    // Long enough for several pages; every line and every result can be told from the others.
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines.append(QStringLiteral("%1 + 0.5").arg(1000000 + i));
    view->setText(lines.join(u'\n'));
    ASSERT_TRUE(waitForReports(1));
    const QStringList results = view->results();
    ASSERT_EQ(results.size(), 150);
    ASSERT_FALSE(results.last().isEmpty());

    // The total line as the window writes it from the calculation.
    const std::optional<zalt::FormattedValue> total =
        delegate.reports.constLast().context->grandTotalFormatted();
    ASSERT_TRUE(total.has_value());
    const QString totalLine = QStringLiteral("Total: ") + total->regular().value_or(QString());
    ASSERT_EQ(totalLine, QStringLiteral("Total: 150,011,400"));

    std::optional<ZaltViewController::PrintJob> job = controller->preparePrint(totalLine);
    ASSERT_TRUE(job.has_value());
    ASSERT_GE(job->operation->pageCount(), 3);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("printout.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(job->operation->run(printer));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext is missing: ./build.sh installs poppler-utils";
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (int i = 1; i <= 150; ++i) {
        SCOPED_TRACE(i);
        const QString number = QString::number(1000000 + i);
        const QString result = results.at(i - 1);
        EXPECT_TRUE(result.endsWith(QStringLiteral("%1.5").arg(number.right(3)))) << result.toStdString();
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b%1 \\+ 0\\.5\\b").arg(number))), 1);
        EXPECT_EQ(text.count(QRegularExpression(
                      QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(result)))),
                  1);
    }
    // The total line once, under the last line.
    EXPECT_EQ(text.count(totalLine), 1);
    EXPECT_GT(text.lastIndexOf(totalLine), text.lastIndexOf(QStringLiteral("1000150")));
}
