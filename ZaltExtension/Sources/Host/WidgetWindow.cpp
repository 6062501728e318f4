#include "WidgetWindow.h"

#include "TodayViewController.h"
#include "WidgetLog.h"

#include "ZaltView/CalculatorView.h"
#include "ZaltView/CleanFrameView.h"
#include "ZaltView/Compositing.h"
#include "ZaltView/TextView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

namespace zaltextension {

namespace {

// Between the panel's outline and the widget's own margins.
constexpr int panelPadding = 8;
constexpr qreal shadowBlurRadius = 8;
constexpr QSize defaultSize(360, 240);

} // namespace

WidgetWindow::WidgetWindow(QSettings *settings, const QStringList &arguments)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_translucent(zaltview::translucentWindowsAvailable())
{
    setWindowTitle(QStringLiteral("Zalt"));
    // Only what the panel draws is seen: its rounded corners and shadow need a window that can
    // show what lies behind it.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        qCInfo(lcZaltWidget) << "No compositing manager runs: the widget is drawn as an opaque panel";

    m_frameView = new zaltview::CleanFrameView(this);
    m_todayViewController = new TodayViewController(settings, arguments, m_frameView);
    m_todayViewController->setContentsMargins(TodayViewController::widgetMarginInsets(
        QMargins(panelPadding, panelPadding, panelPadding, panelPadding)));

    auto *frameLayout = new QVBoxLayout(m_frameView);
    frameLayout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    frameLayout->addWidget(m_todayViewController);
    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(m_frameView);
    updateFrameColors();
    resize(defaultSize);

    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Close), QKeySequence(QKeySequence::Quit)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    // Ending the session or the program: the last chance to keep the text.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WidgetWindow::requestUpdate);
    // Typed text is kept a moment after the typing stops, so a crash or a power cut loses little.
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(saveDelay);
    connect(m_saveTimer, &QTimer::timeout, this, [this] {
        // Not before the saved text was restored (the first update does that), and not for a change
        // of colours only.
        if (m_todayViewController->hasUnsavedText())
            requestUpdate();
    });
    connect(m_todayViewController->calculatorView()->textView()->document(), &QTextDocument::contentsChanged,
            m_saveTimer, qOverload<>(&QTimer::start));
}

WidgetWindow::~WidgetWindow() = default;

void WidgetWindow::requestUpdate()
{
    if (m_todayViewController)
        m_todayViewController->widgetPerformUpdate({});
}

void WidgetWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    requestUpdate();
}

void WidgetWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide is the window manager minimising the window: save then too.
    requestUpdate();
}

void WidgetWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        requestUpdate();
    else if (event->type() == QEvent::PaletteChange)
        updateFrameColors();
    QWidget::changeEvent(event);
}

void WidgetWindow::mousePressEvent(QMouseEvent *event)
{
    // Presses that nothing inside took (the panel's margins): the window follows the pointer.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WidgetWindow::updateFrameColors()
{
    QColor background = palette().color(QPalette::Window);
    if (m_translucent)
        background.setAlphaF(0.94f);
    m_frameView->setBackgroundColor(background);
    QColor stroke = palette().color(QPalette::WindowText);
    stroke.setAlphaF(0.12f);
    m_frameView->setStrokeColor(stroke);
    m_frameView->setShadowColor(QColor::fromRgbF(0, 0, 0, 0.2f));
    m_frameView->setShadowBlurRadius(shadowBlurRadius);
}

} // namespace zaltextension
