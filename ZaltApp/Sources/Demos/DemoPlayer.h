#pragma once

#include "DemoScript.h"

#include "ZaltView/CalculatorView.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace zaltapp {

// Presentations: puts ready-made sample documents into the calculator, or plays typing demos that
// enter scripted lines character by character, with pauses, while the engine calculates every
// keystroke as it would for a person typing. Both first give the main window a fixed size and
// place and empty the calculator.
//
// Demos run on the main thread, driven by timers: every keystroke is an edit of the calculator
// view, reported to its delegate like the person's own. A demo runs to its end unless another
// demo or a sample is started, which stops it first (two demos never type into each other). A demo
// whose view has gone stops.
//
// Every demo and sample replaces the calculator's text as a whole: `willReplaceText` is sent first,
// so that the document shown can be kept and the demo's text go into a new one.
//
// Main thread only. The window and the view are not owned (the composition root owns them).
class DemoPlayer final : public QObject {
    Q_OBJECT

public:
    // The documents of the sample items.
    enum class Sample { conversion, sum, dates, variables, functions, css };

    DemoPlayer(QWidget *window, zaltview::CalculatorView *calculatorView, QObject *parent = nullptr);
    ~DemoPlayer() override;

    QWidget *window() const { return m_window; }
    zaltview::CalculatorView *calculatorView() const { return m_calculatorView; }

    // Stops a running demo, sizes the window to width × height, centred on the main screen and moved
    // `verticalOffset` upwards (a negative offset moves it down), sets the results column's width and
    // empties the calculator (after `willReplaceText`).
    void placeWindow(double width, double height, double verticalOffset, double resultPanelWidth);
    // placeWindow() with the width for the locale's language, height 370, offset 0, column 110.
    void placeWindowForLanguage();

    // Each places the window for its demo, then starts typing and returns at once.
    void playSiteDemo();
    void playGeneralDemo();
    void playCssDemo();
    void playDateDemo();

    // The sample items: place the window, then put the sample in the calculator.
    void showWelcomeSample();
    void showGeneralSample();
    void showSample(Sample sample);

    // The scripts the demos play.
    static DemoScript siteDemoScript();
    // `lines`: the demo lines of the localisation, one per line; six are needed, fewer end early.
    static DemoScript generalDemoScript(const QString &lines);
    static DemoScript cssDemoScript();
    static DemoScript dateDemoScript();

    // The window width for a language code ("fr" 400, "de" 374, "it" 396, "pt" 374, else 368).
    static int widthForLanguage(const QString &languageCode);
    // A sample document of the application's resources, in the locale's language when there is
    // one, else in English; `key` itself when there is none.
    static QString localizedText(const QString &key, const QLocale &locale);
    static QString sampleText(Sample sample);

    // The size of the main screen; the primary screen's unless replaced (tests).
    std::function<QSize()> screenSize;
    // The language of the placement and of the localised texts.
    QLocale locale;
    // Multiplies every pause: 1 plays at the scripted pace, 0 as fast as the event loop turns.
    double timeScale = 1.0;

    // Plays `script` into the calculator, stopping a demo that is still typing; the common part of
    // the demos.
    void play(const DemoScript &script);
    // Stops the demo that is typing, if any; what it typed stays.
    void stop();
    // Whether a demo is typing.
    bool isPlaying() const { return !m_run.isNull(); }

signals:
    // A demo typed its last step.
    void demoFinished();
    // The calculator's text is about to be replaced by a sample or a demo's text.
    void willReplaceText();

private:
    class Run;

    QPointer<QWidget> m_window;
    QPointer<zaltview::CalculatorView> m_calculatorView;
    QPointer<Run> m_run;
};

} // namespace zaltapp
