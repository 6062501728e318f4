// Demos and samples: window placement, the sample documents, and typing demos played into a real
// calculator view.
#include "DemoPlayer.h"

#include "DemoMenu.h"

#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorView.h"
#include "support/TestApplication.h"

#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace zaltapp;

namespace {

// Counts every text change the view reports. Typed keystrokes and deletions each arrive as one
// edit.
class CountingDelegate final : public zaltview::CalculatorViewDelegate {
public:
    void calculatorViewTextChanged(zaltview::CalculatorView *, zalt::TextRange, qsizetype,
                                   const std::optional<zalt::LineChange> &) override
    {
        ++changes;
    }
    int changes = 0;
};

class DemoPlayerTest : public ::testing::Test {
protected:
    // The view is a child of `window`, and Qt deletes it with its parent, so the fixture keeps
    // only a raw pointer. The fixed 1920x1080 screen and English (US) locale make the expected
    // geometries exact. `timeScale` is 0 here and set to 1 only where a demo must still be typing.
    void SetUp() override
    {
        zalttest::application();
        window = std::make_unique<QWidget>();
        view = new zaltview::CalculatorView(window.get());
        view->setDelegate(&delegate);
        player = std::make_unique<DemoPlayer>(window.get(), view);
        player->screenSize = [] { return QSize(1920, 1080); };
        player->locale = QLocale(QLocale::English, QLocale::UnitedStates);
        player->timeScale = 0;
    }

    // Takes a member-function pointer so each test names the demo to run. It fails the test if
    // demoFinished does not arrive within 20 s.
    void playToEnd(void (DemoPlayer::*demo)())
    {
        QSignalSpy finished(player.get(), &DemoPlayer::demoFinished);
        (player.get()->*demo)();
        ASSERT_TRUE(finished.wait(20000));
    }

    CountingDelegate delegate;
    std::unique_ptr<QWidget> window;
    zaltview::CalculatorView *view = nullptr;
    std::unique_ptr<DemoPlayer> player;
};

// Placement centres on the 1920x1080 screen, and the width depends on the language. For English,
// 368 wide gives x = (1920 - 368) / 2 = 776, and 370 high gives y = (1080 - 370) / 2 = 355. For
// French, 400 wide gives x = 760. The C locale gets the English size.
TEST_F(DemoPlayerTest, TheWindowIsCenteredOnTheMainScreen)
{
    struct Row {
        QLocale::Language language;
        QRect geometry;
    };
    const Row rows[] = {
        {QLocale::French, {760, 355, 400, 370}},     {QLocale::English, {776, 355, 368, 370}},
        {QLocale::German, {773, 355, 374, 370}},     {QLocale::Italian, {762, 355, 396, 370}},
        {QLocale::Portuguese, {773, 355, 374, 370}}, {QLocale::Japanese, {776, 355, 368, 370}},
        {QLocale::C, {776, 355, 368, 370}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QLocale::languageToString(row.language).toStdString());
        view->setText("old text");
        player->locale = QLocale(row.language);
        player->showWelcomeSample();
        EXPECT_EQ(window->geometry(), row.geometry);
        EXPECT_EQ(view->resultPanelWidth(), 110);
        EXPECT_EQ(view->text(), zalt::ZaltEngine::welcomeSample());
        EXPECT_EQ(view->cursorLocation(), 0); // read from its title down
    }
}

TEST_F(DemoPlayerTest, EachDemoHasItsOwnPlacement)
{
    // The CSS demo is 320x340: x = (1920 - 320) / 2 = 800, and the centred y = (1080 - 340) / 2 =
    // 370, plus 100 gives 470.
    player->playCssDemo();
    // 100 points below the centred position.
    EXPECT_EQ(window->geometry(), QRect(800, 470, 320, 340));
    EXPECT_EQ(view->resultPanelWidth(), 110);
    EXPECT_EQ(view->text(), "");

    player->playGeneralDemo();
    // For 390x370: x = (1920 - 390) / 2 = 765, y = 355. The date demo's 410x400 gives 755 and 340.
    EXPECT_EQ(window->geometry(), QRect(765, 355, 390, 370));
    EXPECT_EQ(view->resultPanelWidth(), 165);

    player->playDateDemo();
    EXPECT_EQ(window->geometry(), QRect(755, 340, 410, 400));
    EXPECT_EQ(view->resultPanelWidth(), 171);

    player->playSiteDemo();
    EXPECT_EQ(window->geometry(), QRect(776, 355, 368, 370));
}

TEST_F(DemoPlayerTest, SamplesReplaceTheText)
{
    const QString nbsp(QChar(0x00A0));
    struct Row {
        DemoPlayer::Sample sample;
        QString text;
    };
    const Row rows[] = {
        {DemoPlayer::Sample::conversion,
         "# Unit Conversion\n\n$20 in Euro\n4 cm in inches\n30 ml in tea spoons\n"
         "15 hours in min\n6 cbm in litres\n3 MB in KB\n2 kg in pounds"},
        {DemoPlayer::Sample::sum,
         "# Total Sum\n\nPrice: $10\nFee: 4" + nbsp + "GBP in Euro\nsum in USD - 4%"},
        {DemoPlayer::Sample::dates,
         "# Dates\n\nToday + 20 days\nMarch 14 2016 - today\nNext friday + 2 weeks\nYesterday - 3 june"},
        {DemoPlayer::Sample::variables,
         "# Variables\n\nAmount = 3\nPrice = $8 * amount\nDiscount = 5%\nDiscount off price"},
        {DemoPlayer::Sample::functions,
         QString::fromUtf8("# Functions\n\n10% off $99.99\n20% of what is 30 cm\n"
                           "$5 as a % of $10\nSquare root of 9\nLog 2 (10)\n"
                           "(sin 30\u00B0) \u2715 (cos 60\u00B0)")},
        {DemoPlayer::Sample::css,
         "# CSS Calculations\n\nem = 14px\n16 px in em\n2 em in px\nppi = 320px\n1 cm in px"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        view->setText("old text");
        window->setGeometry(0, 0, 100, 100);
        player->showSample(row.sample);
        EXPECT_EQ(view->text(), row.text);
        EXPECT_EQ(view->cursorLocation(), 0);
        EXPECT_EQ(window->geometry(), QRect(776, 355, 368, 370));
    }
    player->showGeneralSample();
    EXPECT_TRUE(view->text().startsWith("# "));
    EXPECT_FALSE(view->text().endsWith('\n'));
}

TEST_F(DemoPlayerTest, TheSiteDemoTypesEveryKeystrokeAndEndsOnFive)
{
    const int before = delegate.changes;
    playToEnd(&DemoPlayer::playSiteDemo);
    EXPECT_EQ(view->text(), "price = $8 times 5\nfee = 8%\nfee on price in Euro");
    // Every keystroke is an edit the delegate hears of (and so calculates).
    const QString typed = "Here is how it works\n\nPrice: $7 * 4\nFee: 4 GBP in Euro\nsum in USD - 4%"
                          "today + 17 days\n20 ml in tea spoons\n20% of what is 30 cm\n(25 cm * 6 + 5%) in m"
                          "price = $8 times 3\nfee = 8%\nfee on price in Euro"
                          "4"
                          "5";
    EXPECT_GE(delegate.changes - before, typed.size() + 2 /* deletions */);
}

TEST_F(DemoPlayerTest, ScriptsKeepTheirPace)
{
    struct Row {
        const char *name;
        DemoScript script;
        double delay;
    };
    const Row rows[] = {
        {"site", DemoPlayer::siteDemoScript(), 0.05},
        {"css", DemoPlayer::cssDemoScript(), 0.07},
        {"date", DemoPlayer::dateDemoScript(), 0.05},
        {"general", DemoPlayer::generalDemoScript("a\nb\nc\nd\ne\nf"), 0.05},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<DemoStep> &steps = row.script.steps();
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.front(), (DemoStep{DemoStep::Kind::pause, {}, 2.0, 0}));
        for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
            if (steps[i].kind != DemoStep::Kind::insert)
                continue;
            if (steps[i].text == "\n") // line breaks are typed without delay
                EXPECT_NE(steps[i + 1], (DemoStep{DemoStep::Kind::pause, {}, row.delay, 0}));
            else
                EXPECT_EQ(steps[i + 1], (DemoStep{DemoStep::Kind::pause, {}, row.delay, 0}));
        }
    }
}

TEST_F(DemoPlayerTest, DemosTypeTheirLines)
{
    playToEnd(&DemoPlayer::playCssDemo);
    EXPECT_EQ(view->text(), "em = 14px\n16 px in em\n2 em in px\nppi = 320px\n1 cm in px");
    playToEnd(&DemoPlayer::playDateDemo);
    EXPECT_EQ(view->text(),
              "Boston time\nManchester time\nNow in Seoul\n8:30am EST to local\n11 am PST in London");
    EXPECT_EQ(DemoPlayer::dateDemoScript().steps().back(), (DemoStep{DemoStep::Kind::pause, {}, 1.0, 0}));
    playToEnd(&DemoPlayer::playGeneralDemo);
    // Six lines with an empty line after the third: "1\n2\n3\n\n4\n5\n6" has six line breaks.
    EXPECT_EQ(view->text().count('\n'), 6); // six lines, an empty one between the groups
    EXPECT_TRUE(view->text().contains("\n\n"));
}

TEST_F(DemoPlayerTest, TheGeneralDemoTypesTheLinesItHas)
{
    struct Row {
        QString lines;
        QString typed;
    };
    const Row rows[] = {
        {"1\n2\n3\n4\n5\n6", "1\n2\n3\n\n4\n5\n6"},
        {"1\n2\n3\n4\n5\n6\n7", "1\n2\n3\n\n4\n5\n6"},
        {"1\r2", "1\n2"},
        // Cut where the engine cuts lines: CR LF is one line end, a vertical tab none.
        {"1\r\n2\u20283\u00854", "1\n2\n3\n\n4"},
        {"1\u000B2", "1\u000B2"},
        {"demo", "demo"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lines.toStdString());
        QString typed;
        const DemoScript script = DemoPlayer::generalDemoScript(row.lines);
        for (const DemoStep &step : script.steps())
            typed += step.kind == DemoStep::Kind::insert ? step.text : QString();
        EXPECT_EQ(typed, row.typed);
    }
    EXPECT_EQ(DemoPlayer::localizedText("no such key", QLocale::c()), "no such key");
}

TEST_F(DemoPlayerTest, ACharacterWithCombiningMarksIsOneKeystroke)
{
    DemoScript script;
    script.type(QString::fromUtf8("e\u0301\U0001F600x"), 0.05);
    QStringList keystrokes;
    for (const DemoStep &step : script.steps())
        if (step.kind == DemoStep::Kind::insert)
            keystrokes.append(step.text);
    EXPECT_EQ(keystrokes, QStringList({QString::fromUtf8("e\u0301"), QString::fromUtf8("\U0001F600"), "x"}));
    EXPECT_DOUBLE_EQ(script.duration(), 0.15);
    DemoScript none;
    none.deleteBackward(0, 0.2).deleteBackward(-1, 0.2);
    EXPECT_TRUE(none.steps().isEmpty());
}

TEST_F(DemoPlayerTest, AVanishedViewStopsTheDemo)
{
    QSignalSpy finished(player.get(), &DemoPlayer::demoFinished);
    player->playSiteDemo();
    delete view;
    view = nullptr;
    zalttest::processEvents();
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(DemoPlayerTest, StartingADemoOrASampleStopsTheDemoThatIsTyping)
{
    player->timeScale = 1;
    DemoScript slow;
    slow.type(QStringLiteral("aaaaaaaaaa"), 0.05);
    DemoScript quick;
    quick.type(QStringLiteral("bbbb"), 0);

    player->play(slow);
    ASSERT_TRUE(zalttest::waitUntil([&] { return view->text().contains(u'a'); }));
    QSignalSpy finished(player.get(), &DemoPlayer::demoFinished);
    player->play(quick);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(player->isPlaying());
    zalttest::processEvents();
    // The first demo typed nothing after the second began.
    EXPECT_TRUE(view->text().endsWith(QStringLiteral("bbbb"))) << view->text().toStdString();
    EXPECT_LT(view->text().count(u'a'), 10);

    // A sample stops a demo too, and keeps its own text.
    player->play(slow);
    ASSERT_TRUE(zalttest::waitUntil([&] { return view->text().endsWith(u'a'); }));
    // A sample stops a running demo at once, and no leftover keystroke alters the sample's text.
    player->showSample(DemoPlayer::Sample::css);
    EXPECT_FALSE(player->isPlaying());
    zalttest::processEvents();
    EXPECT_EQ(view->text(), DemoPlayer::sampleText(DemoPlayer::Sample::css));
}

TEST_F(DemoPlayerTest, EveryDemoAndSampleAnnouncesThatItReplacesTheText)
{
    QSignalSpy replacing(player.get(), &DemoPlayer::willReplaceText);
    QObject::connect(player.get(), &DemoPlayer::willReplaceText, view, [&] {
        // Announced while the old text is still there.
        EXPECT_EQ(view->text(), QStringLiteral("kept"));
    });
    const std::function<void()> starts[] = {
        [&] { player->showWelcomeSample(); },
        [&] { player->showGeneralSample(); },
        [&] { player->showSample(DemoPlayer::Sample::sum); },
        [&] { player->playSiteDemo(); },
        [&] { player->playGeneralDemo(); },
        [&] { player->playCssDemo(); },
        [&] { player->playDateDemo(); },
    };
    for (const auto &start : starts) {
        view->setText(QStringLiteral("kept"));
        start();
    }
    player->stop();
    EXPECT_EQ(replacing.size(), 7);
}

TEST_F(DemoPlayerTest, TheDemoMenuDrivesThePlayer)
{
    QMenu *menu = DemoMenu::create(*player, window.get());
    EXPECT_EQ(menu->title(), "Demo");
    QStringList titles;
    QAction *sum = nullptr;
    for (QAction *action : menu->actions()) {
        titles.append(action->text());
        if (action->text() == "Total Sum")
            sum = action;
    }
    EXPECT_EQ(titles,
              QStringList({"Welcome Sample", "General Sample", "", "Unit Conversion", "Total Sum", "Dates",
                           "Variables", "Functions", "CSS Calculations", "", "Play Site Demo",
                           "Play General Demo", "Play CSS Demo", "Play Date Demo"}));
    ASSERT_NE(sum, nullptr);
    sum->trigger();
    EXPECT_TRUE(view->text().startsWith("# Total Sum"));
}

} // namespace
