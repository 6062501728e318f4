// Building a calculator with the scripts of an extensions folder: the build log, failing
// scripts, what is reported, the example script, and the threads a calculator moves between.
#include "ScriptsFixture.h"

#include "Core/CacheManager.h"
#include "Interface/CalculatorBuilder.h"
#include "support/TempFolder.h"

#include <QFile>

#include <thread>

using namespace zalt;
using namespace zalttest;

namespace {

// Every build log starts with this line, before the name of any script.
const QString kStart = QStringLiteral("Initialization...\n");

// Counts the calculator's global-context reports; plain updates are ignored.
class CountingDelegate final : public CalculatorDelegate {
public:
    void calculatorGlobalContextUpdated(Context &) override { ++updates; }
    void calculatorUpdated() override {}
    int updates = 0;
};

class ExtensionBuildTest : public ::testing::Test {
protected:
    // A fixed US English locale keeps formatted results such as "16.18" and "3,000 m" the same on
    // every machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        // Every calculator made through build() is stopped here, which is why build() records each
        // one.
        for (const std::shared_ptr<Calculator> &calculator : built)
            calculator->stop();
        QLocale::setDefault(previousLocale);
    }

    CalculatorBuild build(const std::optional<QString> &folder,
                          const std::weak_ptr<CalculatorDelegate> &delegate = {})
    {
        CalculatorBuild result = buildCalculator(folder, delegate);
        built.push_back(result.calculator);
        return result;
    }

    static Calculator::MultilineResult calculate(Calculator &calculator, const QString &text)
    {
        // The engine-wide lock is held for the whole multiline run, so concurrent callers
        // calculate one document at a time.
        std::lock_guard lock(calculator.engineLock());
        return calculator.calculate(text, std::make_shared<Context>());
    }

    static QString display(Calculator &calculator, const QString &line)
    {
        // Gives the first line's regular formatted text, or an empty string when that line has
        // none.
        return calculate(calculator, line).lines.front().formattedValue.regular().value_or(QString());
    }

    zalttest::TempFolder folder;
    std::vector<std::shared_ptr<Calculator>> built;

private:
    // QLocale's default constructor captures the default locale in force when the fixture was
    // made; TearDown puts it back.
    QLocale previousLocale;
};

TEST_F(ExtensionBuildTest, EachScriptLogsUnderItsNameAndAFailingOneStopsOnlyItself)
{
    ASSERT_TRUE(folder.write(QStringLiteral("a.js"), "log('one');\nzalt.setVariable('kept', 3);\n"
                                                     "throw new Error('broken');\nlog('never');\n"));
    ASSERT_TRUE(folder.write(QStringLiteral("b.js"), "log('two');\nlog('three');\n"));
    // c.JS is absent from the expected log, so an upper-case extension is not read as a script;
    // the empty d.js still gets its name line.
    ASSERT_TRUE(folder.write(QStringLiteral("c.JS"), "log('not a script');\n"));
    ASSERT_TRUE(folder.write(QStringLiteral("d.js"), "")); // read, evaluated, logs nothing

    const CalculatorBuild result = build(folder.path());
    EXPECT_EQ(result.log, kStart + QStringLiteral("a.js...\nError on line 3: Error: broken\n") +
                              QStringLiteral("b.js...\ntwo\nthree\n") + QStringLiteral("d.js...\n"));
    // kept was set to 3 before the throw, so "kept + 1" shows 4.
    EXPECT_EQ(display(*result.calculator, QStringLiteral("kept + 1")), QStringLiteral("4"));
}

TEST_F(ExtensionBuildTest, OnlyChangesAfterTheBuildAreReported)
{
    ASSERT_TRUE(
        folder.write(QStringLiteral("vars.js"),
                     "zalt.setVariable('loaded', 1);\n"
                     "zalt.addFunction({ id: 'mark', phrases: 'mark' }, function (values) {\n"
                     "  zalt.setVariable('marked', values[0].double); return values[0].double; });\n"));
    auto delegate = std::make_shared<CountingDelegate>();
    const CalculatorBuild result = build(folder.path(), delegate);
    // Setting "loaded" while the build runs its scripts gives no report.
    EXPECT_EQ(delegate->updates, 0);

    // Calling mark sets "marked" during a calculation, which is reported once and leaves 5 in the
    // calculator's context.
    EXPECT_EQ(display(*result.calculator, QStringLiteral("mark 5")), QStringLiteral("5"));
    EXPECT_EQ(delegate->updates, 1);
    EXPECT_EQ(result.calculator->context().getVariable(QStringLiteral("marked")), decimalValue("5"));
}

TEST_F(ExtensionBuildTest, TheExampleScriptLoadsCleanly)
{
    // The example script is read from the Qt resources and copied into the folder as Default.js.
    QFile sample(QStringLiteral(":/zalt/extensions/Sample.js"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    ASSERT_TRUE(folder.write(QStringLiteral("Default.js"), sample.readAll()));

    const CalculatorBuild result = build(folder.path());
    EXPECT_EQ(result.log, kStart + QStringLiteral("Default.js...\nReady: phi, football fields and hypot.\n"));
    Calculator &calculator = *result.calculator;
    EXPECT_EQ(display(calculator, QStringLiteral("phi * 10")), QStringLiteral("16.18"));
    EXPECT_EQ(display(calculator, QStringLiteral("1 km in football fields")),
              QStringLiteral("10.94 football fields"));
    EXPECT_EQ(display(calculator, QStringLiteral("hypot 3 4")), QStringLiteral("5"));
}

// The engine builds in the background and calculates on its worker; a synchronous caller may
// come from yet another thread. The script machine follows whoever holds the engine-wide lock.
TEST_F(ExtensionBuildTest, ACalculatorBuiltOnOneThreadCalculatesOnOthers)
{
    ASSERT_TRUE(folder.write(QStringLiteral("f.js"),
                             "var calls = 0;\n"
                             "zalt.addFunction({ id: 'triple', phrases: 'triple' }, function (values) {\n"
                             "  calls++; return values[0].double * 3; });\n"));
    CalculatorBuild result;
    // The build runs on a thread of its own and is joined before use, so every later calculation
    // runs on a thread other than the one that made the calculator.
    std::thread builder([&] { result = build(folder.path()); });
    builder.join();
    ASSERT_TRUE(result.calculator);
    Calculator &calculator = *result.calculator;

    constexpr int kLines = 40;
    QStringList lines;
    // Forty lines, "triple 0" to "triple 39"; line i must show 3 × i.
    for (int i = 0; i < kLines; ++i)
        lines.append(QStringLiteral("triple %1").arg(i));
    const QString text = lines.join(u'\n');
    auto expectTripled = [&](const Calculator::MultilineResult &run) {
        ASSERT_EQ(run.lines.size(), kLines);
        for (int i = 0; i < kLines; ++i)
            EXPECT_EQ(run.lines.at(i).formattedValue.regular(), QString::number(i * 3));
    };

    // Two threads at once (each run holds the lock), with the line cache off so every line
    // calls the script.
    calculator.cacheManager().cache().setEnabled(false);
    // Four runs, two per thread. Each calculate call holds the engine lock, so the two threads
    // take turns run by run.
    std::vector<Calculator::MultilineResult> runs(4);
    std::thread first([&] {
        for (int i = 0; i < 2; ++i)
            runs[static_cast<size_t>(i)] = calculate(calculator, text);
    });
    std::thread second([&] {
        for (int i = 2; i < 4; ++i)
            runs[static_cast<size_t>(i)] = calculate(calculator, text);
    });
    first.join();
    second.join();
    for (const Calculator::MultilineResult &run : runs)
        expectTripled(run);
    // A fifth run, from the test's own thread.
    expectTripled(calculate(calculator, text));

    {
        std::lock_guard lock(calculator.engineLock());
        // The script's calls counter is read back through the log, under the same lock the runs
        // take.
        calculator.jsRunner().evaluateScript(QStringLiteral("log(calls)"));
    }
    // With the line cache off, each of the five runs called the script for all 40 lines, so the
    // log ends with 200.
    EXPECT_TRUE(calculator.jsRunner().log().endsWith(QString::number(5 * kLines) + u'\n'))
        << calculator.jsRunner().log().toStdString();
}

} // namespace
