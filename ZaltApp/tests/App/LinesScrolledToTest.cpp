// The program's own road for a line brought on screen while a long calculation runs: the composition
// root started as the program starts it (its worker built on a thread of its own, with the extensions
// folder and the sample script it seeds there), its main window at the size people use, and the keys
// given to that window as the window system gives them.
#include "AppDelegate.h"
#include "EngineTestSupport.h"
#include "MainWindow.h"
#include "WebAddresses.h"
#include "ZaltApp.h"

#include "Calculator/Calculator.h"
#include "Functions/FunctionManager.h"
#include "Interface/ZaltEngineAccess.h"
#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/ResultViewController.h"
#include "ZaltView/TextView.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zaltapp;

namespace {

using zalttest::waitUntil;

class LinesScrolledToTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        for (const QString &key :
             {WebAddresses::updateFeedKey, WebAddresses::devUpdateFeedKey, WebAddresses::noticeFeedKey})
            store.setValue(key, QStringLiteral("none"));
    }
    void TearDown() override { zalttest::processEvents(); }

    // As the program starts: no launch word, so the worker calculates on a thread of its own.
    ZaltApp::Options options()
    {
        ZaltApp::Options made;
        made.settingsStore = &store;
        made.storeFolder = temp.filePath(QStringLiteral("store"));
        made.autostartFolder = temp.filePath(QStringLiteral("autostart"));
        made.cacheFolder = temp.filePath(QStringLiteral("cache"));
        made.stateFolder = temp.filePath(QStringLiteral("state"));
        made.fileFolder = temp.path();
        made.mainScreenSize = QSize(1920, 1080);
        made.launchArguments = QStringList{QStringLiteral("Zalt")};
        return made;
    }

    zalttest::TempFolder temp;
    QSettings store{temp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

// A line brought on screen while a long run is under way (Ctrl+End in a document whose lines read its
// first, an edit of the first) is answered next, before the run gets there, as soon as nothing between
// can change what it reads (the run has passed every line that assigns or calls a script's function);
// until its result comes it shows its earlier one faded, never as its result. The run is held at two
// lines (a gate), the first near the top, the second well above the end, so that each row looks while
// it surely runs.
TEST_F(LinesScrolledToTest, ALineScrolledToDuringARunIsAnsweredNextAndShowsNoOldNumberAsCurrent)
{
    ZaltApp root(options());
    AppDelegate delegate(root);
    delegate.applicationWillFinishLaunching();
    const std::shared_ptr<zalt::ZaltEngine> &engine = root.zaltEngine();
    zaltbridge::ZaltViewController &controller = root.zaltViewController();
    MainWindow &window = root.mainWindow();
    zaltview::CalculatorView *view = window.calculatorView();
    // The worker built with the sample script, whose function the program has from its first start.
    ASSERT_TRUE(waitUntil([&] {
        const std::shared_ptr<zalt::Calculator> calculator = zalt::ZaltEngineAccess::calculator(*engine);
        return calculator && calculator->functionManager().evaluators().contains(QStringLiteral("hypot")) &&
               !controller.resultsPending();
    }));
    const std::shared_ptr<zalt::Calculator> calculator = zalt::ZaltEngineAccess::calculator(*engine);
    auto gate = std::make_shared<enginetest::GateEvaluator>();
    {
        std::lock_guard lock(calculator->engineLock());
        calculator->evaluators().add(enginetest::forwardingTo(gate), 100, QStringLiteral("gate"));
    }
    controller.setResultsWaitLimit(std::chrono::minutes(2));
    window.resize(700, 800);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->textView()->setFocus();
    QWindow *keys = window.windowHandle();

    // What a calculation of the text from scratch shows, by an engine of its own (the program's is
    // held at a gate).
    auto fresh = std::make_shared<zalt::ZaltEngine>();
    fresh->buildZaltWorker(true, std::nullopt);
    const int lineCount = 600;
    // The run is held at these lines: the first below the top of the text, the second well above its
    // end.
    const int firstGate = 30;
    const int secondGate = 450;
    // A run that stops at a failure is let go, so that the engine can go.
    const auto letGo = qScopeGuard([&] {
        for (int i = 0; i < 4; ++i)
            gate->open();
    });
    const auto gatesPassed = [&] {
        const QStringList seen = gate->linesSeen();
        return std::count_if(seen.begin(), seen.end(),
                             [](const QString &line) { return line.contains(QStringLiteral("wait")); });
    };
    // The results of the lines on screen, and whether each is drawn as outdated.
    const auto onScreen = [&] {
        QStringList shown;
        for (const zaltview::ResultView *label : view->resultViewController()->visibleResultViews()) {
            if (!label->text().value_or(QString()).isEmpty())
                shown.append((label->isOutdated() ? QStringLiteral("old ") : QString()) + *label->text());
        }
        return shown;
    };
    const auto freshResults = [&](zalt::LineSpan lines) {
        const std::optional<zalt::ZaltEngine::Result> made =
            fresh->calculateSync(view->text(), std::make_shared<zalt::Context>());
        QStringList shown;
        for (qsizetype line = lines.first; line < lines.end && made; ++line) {
            const QString result = made->lines.at(line).formattedResult.regular().value_or(QString());
            if (!result.isEmpty())
                shown.append(result);
        }
        return shown;
    };
    const struct {
        const char *name;
        // A line between the run and the end that may change what the lines after it read, which the
        // run must pass first.
        int changing;
        const char *changingLine;
        // Which lines read the first: every one, or one in `readers`.
        int readers;
        // Whether the lines on screen are answered while the run is held at the second gate.
        bool answeredAtSecondGate;
        // x, of its own in each row, so that no line's result is in the per-line cache.
        const char *x;
    } rows[] = {
        {"nothing between assigns", -1, "", 1, true, "x = 51"},
        {"one line in three reads the first", -1, "", 3, true, "x = 52"},
        {"a line between assigns, well above the second gate", 100, "y = 100", 1, true, "x = 61"},
        {"a line between calls a script's function, well above the second gate", 100, "hypot 3 4", 1, true,
         "x = 62"},
        {"a line between assigns, below the second gate", 500, "y = 500", 1, false, "x = 71"},
        {"a line between calls a script's function, below the second gate", 500, "Hypot 6 8", 1, false,
         "x = 72"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList lines{QString::fromLatin1(row.x)};
        for (int i = 1; i < lineCount; ++i) {
            // (Each gate line a text of its own: the per-line cache would answer the second.)
            lines.append(i == firstGate        ? QStringLiteral("wait x")
                         : i == secondGate     ? QStringLiteral("wait again x")
                         : i == row.changing   ? QString::fromLatin1(row.changingLine)
                         : i % row.readers > 0 ? QStringLiteral("%1 * 2").arg(i)
                                               : QStringLiteral("x + %1").arg(i));
        }
        gate->open();
        gate->open();
        view->setText(lines.join(u'\n'));
        ASSERT_TRUE(waitUntil([&] { return !view->isLoading() && !controller.resultsPending(); }));
        ASSERT_EQ(zalt::ZaltEngineAccess::calculator(*engine), calculator) << "the worker was built again";
        QTest::keyClick(keys, Qt::Key_Home, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return view->shownLines().first == 0; }));
        zalttest::processEvents();
        const qsizetype gates = gatesPassed();

        // x = 517 (527, ...): every line below that reads it reads otherwise. The run is held at the
        // first gate.
        QTest::keyClick(keys, Qt::Key_End);
        QTest::keyClick(keys, Qt::Key_7);
        ASSERT_TRUE(waitUntil([&] { return gatesPassed() == gates + 1; }));
        // The window finishes with the key (its caret settles) before the next one, as between keys.
        zalttest::processEvents();
        QTest::keyClick(keys, Qt::Key_End, Qt::ControlModifier);
        // Nothing can come meanwhile: the run is held within a line. The view settles at the end, and
        // its results column with it.
        ASSERT_TRUE(waitUntil([&] { return view->shownLines().first > secondGate; }));
        zalt::LineSpan shown;
        for (int still = 0; still < 5;) {
            QTest::qWait(20);
            const zalt::LineSpan now = view->shownLines();
            still = now == shown ? still + 1 : 0;
            shown = now;
        }
        ASSERT_EQ(shown.end, lineCount);
        ASSERT_GT(shown.first, std::max(secondGate, row.changing));
        const zaltview::ResultViewController *column = view->resultViewController();
        ASSERT_TRUE(
            waitUntil([&] { return column->resultView(int(shown.first)) && !column->resultView(0); }));
        // On arriving, before any answer: the earlier results, faded.
        const QStringList arrived = onScreen();
        ASSERT_FALSE(arrived.isEmpty());
        for (const QString &result : arrived)
            EXPECT_TRUE(result.startsWith(QStringLiteral("old "))) << result.toStdString();

        gate->open();
        ASSERT_TRUE(waitUntil([&] { return gatesPassed() == gates + 2; }));
        ASSERT_TRUE(controller.resultsPending());
        if (row.answeredAtSecondGate) {
            // Answered while the run is held far above them.
            ASSERT_TRUE(
                waitUntil([&] { return controller.resultsIn(int(shown.first), int(shown.end - 1)); }));
            zalttest::processEvents();
            EXPECT_EQ(onScreen(), freshResults(shown));
        } else {
            QTest::qWait(100);
            EXPECT_FALSE(controller.resultsIn(int(shown.first), int(shown.end - 1)));
            EXPECT_EQ(onScreen(), arrived) << "an earlier result shown as current";
        }

        gate->open();
        ASSERT_TRUE(waitUntil([&] { return !controller.resultsPending(); }));
        zalttest::processEvents();
        EXPECT_EQ(onScreen(), freshResults(shown));
    }
}

} // namespace
