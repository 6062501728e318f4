#include "TodayViewController.h"

#include "ApplicationLauncher.h"
#include "Button.h"
#include "WidgetEngineDelegate.h"
#include "WidgetFonts.h"
#include "WidgetStrings.h"

#include "Platform/Clock.h"
#include "Platform/HttpClient.h"
#include "Platform/Paths.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/HexColor.h"
#include "ZaltView/LinesDrawingInfo.h"
#include "ZaltView/ReadableColor.h"
#include "ZaltView/TextView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSettings>
#include <QVBoxLayout>

namespace zaltextension {

namespace {

constexpr int buttonSpacing = 6;
constexpr int rowSpacing = 4;

} // namespace

TodayViewController::TodayViewController(QSettings *settings, const QStringList &arguments, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_arguments(arguments),
      m_zaltViewController(std::make_unique<zaltbridge::ZaltViewController>()),
      m_applicationLauncher(&ApplicationLauncher::launch)
{
    loadLayout();
    viewDidLoad();
}

TodayViewController::~TodayViewController()
{
    // The engine goes with the controller; the view (a child) outlives both and must stop
    // reporting to the controller first, which the controller's destruction sees to.
    m_zaltViewController.reset();
}

void TodayViewController::loadLayout()
{
    m_calculatorView = new zaltview::CalculatorView(this);
    m_calculatorView->setObjectName(QStringLiteral("calculatorView"));
    m_clearButton = new Button(this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_openInZaltButton = new Button(this);
    m_openInZaltButton->setObjectName(QStringLiteral("openInZaltButton"));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(buttonSpacing);
    buttons->addStretch(1);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_openInZaltButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    layout->addWidget(m_calculatorView, 1);
    layout->addLayout(buttons);
}

void TodayViewController::viewDidLoad()
{
    setUpCalculatorView();
    setUpButtons();
}

void TodayViewController::setUpCalculatorView()
{
    zaltview::CalculatorView *view = m_calculatorView;
    view->disableViewUpdates();
    view->setDrawsBackground(false);
    view->setParagraphSpacing(0);
    view->setLineSpacing(11);
    view->setTextContainerInset({0, 4});
    view->setAutohideSeparator(false);
    view->setSeparatorBoundsCheckEnabled(false);
    view->setResultPanelWidth(105);
    view->setResultsSeparatorEnabled(false);
    view->setResultsSeparatorHidden(true);
    view->fixTransparentBackgroundIssue();
    // The metric tiers by width never run in the widget: the metrics set here stand.
    view->setFontMetricsAdjusted(false);
    view->setOverrideCaretHeight(16);
    view->setExtensionMode(true);
    view->setTextFont(widgetFont());
    view->applyTheme(zaltview::CalculatorTheme::extensionTheme());
    view->setResultViewPadding({4, 1});
    view->setResultViewOverBackgroundPadding({4, 1});
    view->setResultViewOverBackgroundRadius(4);
    view->setResultRightMargin(0);
    // A small panel of ruled rows: no row cut in half at its edges, and no result under the scroller.
    view->setShowsWholeRows(true);
    view->enableViewUpdates();
    // Ruled lines under the text lines, half a pixel above the bottom of each row's text, one row
    // apart: 18.5 and 26 pixels for a font whose lines are 15 pixels high, and as far as the rows
    // of the font at hand are apart otherwise.
    const qreal row = view->textView()->rowHeight();
    zaltview::LinesDrawingInfo lines;
    lines.showLines = true;
    lines.color = zaltview::CalculatorTheme::extensionTheme().separatorColor;
    lines.yStart =
        view->textContainerInset().height() + row - view->lineSpacing() - view->paragraphSpacing() - 0.5;
    lines.yOffset = row;
    lines.leftOffset = 0;
    lines.rightOffset = 0;
    view->setLineDrawingInfo(lines);

    m_zaltViewController->setCalculatorView(view);
    // The engine reads no settings and makes no network access of its own: the widget's settings,
    // clock, HTTP client and caches folder.
    zalt::ZaltEngineOptions options =
        m_settings ? zalt::ZaltEngineOptions::fromSettings(*m_settings) : zalt::ZaltEngineOptions();
    options.clock = std::make_shared<platform::SystemClock>();
    options.httpClient = std::make_shared<platform::HttpClient>();
    options.cacheFolder = platform::paths::cacheLocation();
    auto engine = std::make_shared<zalt::ZaltEngine>(std::move(options));
    m_zaltViewController->setZaltEngine(engine);
    m_engineDelegate = std::make_shared<WidgetEngineDelegate>(*m_zaltViewController);
    engine->setDelegate(m_engineDelegate);
    // No extension scripts in the widget. In the background unless asked otherwise: the view is
    // usable at once, and what is typed meanwhile is calculated when the build completes.
    engine->buildZaltWorker(m_arguments.contains(mainThreadArgument), std::nullopt);
}

void TodayViewController::setUpButtons()
{
    m_openInZaltButton->setText(localizedString(QStringLiteral("Open Zalt"), "Open Zalt widget button"));
    m_openInZaltButton->setPadding({8, 2});
    m_openInZaltButton->setActionBlock([this] { openApp(); });
    m_clearButton->setText(localizedString(QStringLiteral("Clear"), "Clear Zalt widget button"));
    m_clearButton->setTextColor(clearButtonTextColor(palette()));
    m_clearButton->setBackgroundColor(Qt::transparent);
    m_clearButton->setActionBlock([this] { clear(); });
    // Its blue as dark as the white text needs to read at 4.5:1.
    m_openInZaltButton->setTextColor(zaltview::colorWithRGBHexString(u"FAFAFA"));
    m_openInZaltButton->setBackgroundColor(zaltview::colorWithRGBHexString(u"1B78B7"));
}

void TodayViewController::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyExtensionTheme();
    QWidget::changeEvent(event);
}

QColor TodayViewController::clearButtonTextColor(const QPalette &palette)
{
    // A quiet grey beside the blue button, as much darker (lighter) as the desktop's window colour
    // needs for it to read at 4.5:1.
    return zaltview::mixedToRead(zaltview::colorWithRGBHexString(u"969696"),
                                 palette.color(QPalette::Active, QPalette::WindowText),
                                 palette.color(QPalette::Active, QPalette::Window));
}

void TodayViewController::applyExtensionTheme()
{
    m_clearButton->setTextColor(clearButtonTextColor(palette()));
    // The theme takes its colours from the application's palette: a desktop switching between
    // light and dark would otherwise leave the old text colour on the new background.
    const zaltview::CalculatorTheme theme = zaltview::CalculatorTheme::extensionTheme();
    if (m_calculatorView->theme() == theme)
        return;
    zaltview::LinesDrawingInfo lines = m_calculatorView->lineDrawingInfo();
    lines.color = theme.separatorColor;
    m_calculatorView->setLineDrawingInfo(lines);
    m_calculatorView->applyTheme(theme);
}

void TodayViewController::openApp()
{
    // A program that does not start leaves the widget as it is (the launcher logs why).
    if (m_applicationLauncher)
        m_applicationLauncher();
}

void TodayViewController::clear()
{
    m_calculatorView->setText(QString());
    // Also when Space pressed the button: the next keys type into the empty text.
    m_calculatorView->makeFirstResponder();
}

void TodayViewController::widgetPerformUpdate(const CompletionHandler &completionHandler)
{
    if (!m_loaded) {
        // Restore, and never overwrite the saved text with the still empty view.
        const QVariant saved = m_settings ? m_settings->value(textKey) : QVariant();
        if (saved.typeId() == QMetaType::QString)
            m_calculatorView->setText(saved.toString());
        m_loaded = true;
    } else if (m_settings) {
        // Never null, so that an empty text is saved as the empty string rather than as nothing.
        const QString text = m_calculatorView->text();
        m_settings->setValue(textKey, text.isNull() ? QStringLiteral("") : text);
        m_settings->sync();
    }
    if (completionHandler)
        completionHandler(UpdateResult::NewData);
}

bool TodayViewController::hasUnsavedText() const
{
    if (!m_loaded || !m_settings)
        return false;
    return m_settings->value(textKey).toString() != m_calculatorView->text();
}

QMargins TodayViewController::widgetMarginInsets(const QMargins &)
{
    return {29, 9, 0, 13};
}

} // namespace zaltextension
