#pragma once

#include "ZaltBridge/ZaltViewController.h"

#include <QColor>
#include <QMargins>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QSettings;

namespace zaltview {
class CalculatorView;
}

namespace zaltextension {

class Button;
class WidgetEngineDelegate;

// The widget: a small calculator with a text of its own, calculated as the user types by an engine
// of its own (no extension scripts, always two decimal places), with a "Clear" button and a button
// that opens the calculator program. The text is kept in the widget's own settings under "text",
// restored by the first update its host asks for and saved by every later one (never on each
// keystroke). Its colours follow the application's palette (which the host makes light or dark as the
// program's window is).
//
// Its host (the widget window) places it, applies widgetMarginInsets() around it and asks for
// updates. Main thread only.
class TodayViewController : public QWidget {
    Q_OBJECT
public:
    // What an update produced; the widget always reports new data.
    enum class UpdateResult { NewData = 0, NoData = 1, Failed = 2 };
    using CompletionHandler = std::function<void(UpdateResult)>;

    // The settings key of the saved text.
    static inline const QString textKey = QStringLiteral("text");
    // A launch argument that builds the engine's calculator at once on the main thread.
    static inline const QString mainThreadArgument = QStringLiteral("main_thread");

    // `settings` are the widget's own (not the program's); not owned, they must outlive the widget.
    // `arguments` are the process's launch arguments. Builds the layout, configures the calculator
    // view, starts building the engine's calculator and wires the buttons.
    TodayViewController(QSettings *settings, const QStringList &arguments, QWidget *parent = nullptr);
    ~TodayViewController() override;

    // The parts of the layout; they live as long as the widget.
    zaltview::CalculatorView *calculatorView() const { return m_calculatorView; }
    Button *openInZaltButton() const { return m_openInZaltButton; }
    Button *clearButton() const { return m_clearButton; }
    zaltbridge::ZaltViewController &zaltViewController() { return *m_zaltViewController; }
    // The engine's reports go here.
    const std::shared_ptr<WidgetEngineDelegate> &engineDelegate() const { return m_engineDelegate; }

    // Whether the saved text has been restored (by the first update).
    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

    // Starts the calculator program; whether it started is not shown. By default
    // ApplicationLauncher::launch(); tests hand in their own.
    void setApplicationLauncher(std::function<bool()> launcher)
    {
        m_applicationLauncher = std::move(launcher);
    }
    void openApp();
    // Empties the text (to the empty string) and puts the caret in it; the view reports it like any
    // edit, so it is calculated, and the next update saves the empty string.
    void clear();

    // The host asks for fresh content. The first call restores the saved text when the settings
    // hold a string under "text" (anything else is ignored); every later call saves the current
    // text there. Always completes with new data.
    void widgetPerformUpdate(const CompletionHandler &completionHandler);
    // Whether the text shown differs from the text last saved (after the first update).
    bool hasUnsavedText() const;
    // The space the host leaves around the widget, whatever it proposes: 9 above, 29 on the left,
    // 13 below, none on the right.
    static QMargins widgetMarginInsets(const QMargins &proposed);
    // The "Clear" title's colour on a desktop of `palette`: a grey that reads on its window colour.
    static QColor clearButtonTextColor(const QPalette &palette);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The widget's colours follow the desktop's palette: the extension theme, the ruled lines and the
    // "Clear" title.
    void applyExtensionTheme();
    // The layout: the calculator view above, the two buttons below it on the right.
    void loadLayout();
    void viewDidLoad();
    void setUpCalculatorView();
    void setUpButtons();

    QSettings *m_settings;
    QStringList m_arguments;
    zaltview::CalculatorView *m_calculatorView = nullptr;
    Button *m_openInZaltButton = nullptr;
    Button *m_clearButton = nullptr;
    bool m_loaded = false;
    // Declared before the engine delegate, which refers to it, so that it goes last.
    std::unique_ptr<zaltbridge::ZaltViewController> m_zaltViewController;
    std::shared_ptr<WidgetEngineDelegate> m_engineDelegate;
    std::function<bool()> m_applicationLauncher;
};

} // namespace zaltextension
