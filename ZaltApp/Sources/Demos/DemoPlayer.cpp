/*
 * Plays typing demos and shows sample documents in the calculator view. Every public entry first
 * calls placeWindow, which stops any running demo, sizes and centres the window, emits
 * willReplaceText and empties the view. Demos then pass a DemoScript to play, which creates a Run
 * parented to the player. A Run executes steps on its single-shot timer, returning to the event
 * loop at each pause; after the last step it clears m_run, schedules its own deletion and emits
 * demoFinished. Texts come from Qt resources, with a language-specific file tried before the base
 * one.
 */
#include "DemoPlayer.h"

#include "ZaltEngine/StringUtilities.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorView.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace zaltapp {

namespace {

// The typing pace of the demos, in seconds per character.
constexpr double siteDelay = 0.05;
constexpr double generalDelay = 0.05;
constexpr double cssDelay = 0.07;
constexpr double dateDelay = 0.05;

// Placements: width, height, vertical offset, results column.
struct Placement {
    double width;
    double height;
    double verticalOffset;
    double resultPanelWidth;
};
// The sizes are rounded and passed to setGeometry. The offset is subtracted from y, so the CSS
// demo's -100 puts its window 100 lower than centred.
constexpr Placement samplePlacement{368, 370, 0, 110};
constexpr Placement siteDemoPlacement{368, 370, 0, 110};
constexpr Placement generalDemoPlacement{390, 370, 0, 165};
constexpr Placement cssDemoPlacement{320, 340, -100, 110};
constexpr Placement dateDemoPlacement{410, 400, 0, 171};

void place(DemoPlayer &player, const Placement &p)
{
    player.placeWindow(p.width, p.height, p.verticalOffset, p.resultPanelWidth);
}

// The site demo types this as one character between "4" and "GBP".
const QString noBreakSpace(QChar(0x00A0));

QString readResource(const QString &path)
{
    QFile file(path);
    // A missing or unreadable resource yields an empty string, which the callers treat as absent.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// One demo being played: steps run in order; a pause hands control back to the event loop.
class DemoPlayer::Run final : public QObject {
public:
    Run(DemoPlayer &player, DemoScript script)
        : QObject(&player), m_player(player), m_steps(script.steps()), m_view(player.calculatorView())
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Run::next);
    }

    void start() { m_timer.start(0); }

private:
    void next()
    {
        // Non-pause steps run back to back within one call; only a pause arms the timer and
        // returns.
        while (m_index < m_steps.size()) {
            if (!m_view) {
                finish();
                return;
            }
            const DemoStep &step = m_steps[m_index++];
            switch (step.kind) {
            case DemoStep::Kind::insert:
                m_view->insertText(step.text);
                break;
            case DemoStep::Kind::deleteBackward:
                m_view->deleteBackward();
                break;
            case DemoStep::Kind::clear:
                m_view->setText(QString());
                break;
            case DemoStep::Kind::select:
                m_view->setSelectedRange({step.location, 0});
                break;
            case DemoStep::Kind::pause:
                // Seconds are scaled by timeScale and turned into milliseconds. A 1.3 s pause at
                // timeScale 0.5 waits 650 ms, and timeScale 0 still waits one event-loop turn.
                m_timer.start(qRound(step.seconds * 1000 * m_player.timeScale));
                return;
            }
        }
        // finish runs before the signal, so a handler that starts a new demo finds m_run clear.
        // deleteLater keeps this object alive until the emit returns.
        finish();
        emit m_player.demoFinished();
    }

    // No longer the player's running demo, so that a demo started from `demoFinished` does not
    // delete this one while it is still reporting.
    void finish()
    {
        // m_run is cleared only if it still points here, so a newer run that is already installed
        // is left alone.
        if (m_player.m_run == this)
            m_player.m_run.clear();
        m_timer.stop();
        deleteLater();
    }

    DemoPlayer &m_player;
    const QList<DemoStep> m_steps;
    qsizetype m_index = 0;
    QPointer<zaltview::CalculatorView> m_view;
    QTimer m_timer;
};

DemoPlayer::DemoPlayer(QWidget *window, zaltview::CalculatorView *calculatorView, QObject *parent)
    : QObject(parent), m_window(window), m_calculatorView(calculatorView)
{
    screenSize = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize();
    };
}

DemoPlayer::~DemoPlayer() = default;

void DemoPlayer::placeWindow(double width, double height, double verticalOffset, double resultPanelWidth)
{
    stop();
    // On a 1920×1080 screen, the CSS placement (320×340, offset -100) gives x = 960 - 160 = 800
    // and y = 540 - 170 + 100 = 470.
    const QSize screen = screenSize ? screenSize() : QSize();
    // Screen coordinates grow downwards here: an offset upwards is a smaller y.
    const double x = screen.width() * 0.5 - width * 0.5;
    const double y = screen.height() * 0.5 - height * 0.5 - verticalOffset;
    if (m_window) {
        m_window->setGeometry(qRound(x), qRound(y), qRound(width), qRound(height));
        m_window->update();
    }
    if (m_calculatorView) {
        m_calculatorView->setResultPanelWidth(resultPanelWidth);
        // Sent before the view is emptied, so a listener still sees the document that is about to
        // be replaced.
        emit willReplaceText();
        m_calculatorView->setText(QString());
    }
}

void DemoPlayer::placeWindowForLanguage()
{
    const QString language = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    // Only the width depends on the language; height and column come from the sample placement.
    placeWindow(widthForLanguage(language), samplePlacement.height, 0, samplePlacement.resultPanelWidth);
}

void DemoPlayer::playSiteDemo()
{
    place(*this, siteDemoPlacement);
    play(siteDemoScript());
}

void DemoPlayer::playGeneralDemo()
{
    place(*this, generalDemoPlacement);
    play(generalDemoScript(localizedText(QStringLiteral("demo"), locale)));
}

void DemoPlayer::playCssDemo()
{
    place(*this, cssDemoPlacement);
    play(cssDemoScript());
}

void DemoPlayer::playDateDemo()
{
    place(*this, dateDemoPlacement);
    play(dateDemoScript());
}

namespace {

// A sample is read from its title down: the caret goes to the start, not after the last line.
void showFromTheTop(zaltview::CalculatorView &view, const QString &text)
{
    view.setText(text);
    // Setting the text leaves the caret at the end, so it is moved back to the start.
    view.setCursorLocation(0);
}

} // namespace

void DemoPlayer::showWelcomeSample()
{
    placeWindowForLanguage();
    if (m_calculatorView)
        showFromTheTop(*m_calculatorView, zalt::ZaltEngine::welcomeSample());
}

void DemoPlayer::showGeneralSample()
{
    placeWindowForLanguage();
    if (m_calculatorView)
        showFromTheTop(*m_calculatorView, localizedText(QStringLiteral("sample.general"), locale));
}

void DemoPlayer::showSample(Sample sample)
{
    place(*this, samplePlacement);
    if (m_calculatorView)
        showFromTheTop(*m_calculatorView, sampleText(sample));
}

void DemoPlayer::play(const DemoScript &script)
{
    stop();
    // The Run is a child of the player, so it dies with the player even in the middle of a demo.
    m_run = new Run(*this, script);
    m_run->start();
}

void DemoPlayer::stop()
{
    // Deleted at once: its timer must not fire again.
    delete m_run.data();
}

DemoScript DemoPlayer::siteDemoScript()
{
    DemoScript script;
    script.pause(2.0).type(QStringLiteral("Here is how it works"), siteDelay).pause(1.3);
    for (int i = 0; i < 2; ++i)
        script.newline().pause(0.2);
    script.type(QStringLiteral("Price: $7 * 4"), siteDelay).pause(1.3).newline();
    script.type(QStringLiteral("Fee: 4") + noBreakSpace + QStringLiteral("GBP in Euro"), siteDelay)
        .pause(1.3)
        .newline();
    script.type(QStringLiteral("sum in USD - 4%"), siteDelay).pause(4.0);

    script.clear().pause(1.3);
    script.type(QStringLiteral("today + 17 days"), siteDelay).pause(1.3).newline();
    script.type(QStringLiteral("20 ml in tea spoons"), siteDelay).pause(1.3).newline();
    script.type(QStringLiteral("20% of what is 30 cm"), siteDelay).pause(1.3).newline();
    script.type(QStringLiteral("(25 cm * 6 + 5%) in m"), siteDelay).pause(4.0);

    script.clear().pause(1.3);
    script.type(QStringLiteral("price = $8 times 3"), siteDelay).pause(1.3).newline();
    script.type(QStringLiteral("fee = 8%"), siteDelay).pause(1.3).newline();
    script.type(QStringLiteral("fee on price in Euro"), siteDelay).pause(1.3);

    // Back to the end of the first line: the price's factor changes twice.
    script.select(18).pause(1.3);
    // Each deleteBackward removes the one character before the caret, so the factor goes from 3 to
    // 4, then to 5.
    script.deleteBackward(1, 0.2).type(QStringLiteral("4"), siteDelay).pause(1.3);
    script.deleteBackward(1, 0.2).type(QStringLiteral("5"), siteDelay);
    return script;
}

DemoScript DemoPlayer::generalDemoScript(const QString &lines)
{
    // The lines the editor will show: cut where the engine cuts lines.
    const QStringList parts = zalt::normalizedLineEnds(lines).split(u'\n');
    DemoScript script;
    script.pause(2.0);
    // At most six lines are typed, and the sixth ends without a pause. Earlier lines end with a 1
    // s pause and a newline unless they are the last given. With four lines, for example, the
    // fourth gets its pause and no newline.
    for (qsizetype i = 0; i < parts.size() && i < 6; ++i) {
        script.type(parts[i], generalDelay);
        if (i == 5)
            break;
        script.pause(1.0);
        if (i == parts.size() - 1)
            break;
        script.newline();
        if (i == 2)
            script.pause(0.2).newline().pause(0.2).pause(1.0); // an empty line between the groups
    }
    return script;
}

DemoScript DemoPlayer::cssDemoScript()
{
    const QStringList lines = {QStringLiteral("em = 14px"), QStringLiteral("16 px in em"),
                               QStringLiteral("2 em in px"), QStringLiteral("ppi = 320px"),
                               QStringLiteral("1 cm in px")};
    DemoScript script;
    script.pause(2.0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        script.type(lines[i], cssDelay);
        // The last line gets neither the pause nor a newline.
        if (i + 1 < lines.size())
            script.pause(1.0).newline();
    }
    return script;
}

DemoScript DemoPlayer::dateDemoScript()
{
    const QStringList lines = {QStringLiteral("Boston time"), QStringLiteral("Manchester time"),
                               QStringLiteral("Now in Seoul"), QStringLiteral("8:30am EST to local"),
                               QStringLiteral("11 am PST in London")};
    DemoScript script;
    script.pause(2.0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line except the first is preceded by a newline, and every line, the last included,
        // ends with a 1 s pause.
        if (i > 0)
            script.newline();
        script.type(lines[i], dateDelay).pause(1.0);
    }
    return script;
}

int DemoPlayer::widthForLanguage(const QString &languageCode)
{
    // Codes not listed here get the default width of 368.
    if (languageCode == u"fr")
        return 400;
    if (languageCode == u"de" || languageCode == u"pt")
        return 374;
    if (languageCode == u"it")
        return 396;
    return 368;
}

QString DemoPlayer::localizedText(const QString &key, const QLocale &locale)
{
    const QString language = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    // A language with no ISO 639-1 code gives an empty code and goes straight to the base file.
    // For German, ":/samples/de/demo.txt" is tried before ":/samples/demo.txt".
    if (!language.isEmpty()) {
        const QString localized = readResource(QStringLiteral(":/samples/%1/%2.txt").arg(language, key));
        if (!localized.isEmpty())
            return localized;
    }
    const QString base = readResource(QStringLiteral(":/samples/%1.txt").arg(key));
    // When neither file exists, the key itself is returned, so "demo" would be typed as the demo's
    // text.
    return base.isEmpty() ? key : base;
}

QString DemoPlayer::sampleText(Sample sample)
{
    switch (sample) {
    case Sample::conversion:
        return readResource(QStringLiteral(":/samples/conversion.txt"));
    case Sample::sum:
        return readResource(QStringLiteral(":/samples/sum.txt"));
    case Sample::dates:
        return readResource(QStringLiteral(":/samples/dates.txt"));
    case Sample::variables:
        return readResource(QStringLiteral(":/samples/variables.txt"));
    case Sample::functions:
        return readResource(QStringLiteral(":/samples/functions.txt"));
    case Sample::css:
        return readResource(QStringLiteral(":/samples/css.txt"));
    }
    // Reached only for a value outside the enumerators, and it yields an empty text.
    return {};
}

} // namespace zaltapp
