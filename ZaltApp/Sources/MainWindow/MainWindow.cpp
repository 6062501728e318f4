#include "MainWindow.h"

#include "AppImages.h"
#include "AppWindowContentView.h"
#include "DisappearingContainer.h"
#include "DraggableTextField.h"
#include "MainWindowDelegate.h"
#include "NoticeField.h"
#include "UnclickableTextField.h"
#include "ViewAlpha.h"

#include "ZaltView/CalculatorView.h"
#include "ZaltView/Compositing.h"
#include "ZaltView/HexColor.h"
#include "ZaltView/ViewUtilities.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace zaltapp {

namespace {

QString localized(const char *key, const char *comment)
{
    return QCoreApplication::translate("Zalt", key, comment);
}

QColor hex(const char *digits)
{
    return zaltview::colorWithRGBHexString(QString::fromLatin1(digits));
}

// The system's named grey: half white.
QColor namedGray()
{
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

QFont mediumFont(qreal size)
{
    QFont font = zaltview::systemFont(size);
    font.setWeight(QFont::Medium);
    return font;
}

void setTextColor(QWidget *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

} // namespace

MainWindow::MainWindow(const QRect &contentRect)
    // The buttons' images at rest read at 3:1 or better on the window's background (the greys of the
    // bottom bar and of the night theme as light or dark as that asks).
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_defaultButtonColorScheme{hex("949494"),
                                                                                         Qt::black, Qt::black,
                                                                                         namedGray()},
      m_defaultTopButtonColorScheme{hex("333333"), Qt::black, hex("777777"), namedGray()},
      m_nightButtonColorScheme{hex("6C6C71"), hex("E0E0EE"), Qt::white, namedGray()},
      // The total line and the hint: the grey of each theme, dark (light) enough to read at 4.6:1
      // on the window's background.
      m_bottomAreaFont(mediumFont(13)), m_bottomTextColorLightTheme(hex("757575")),
      m_bottomTextColorActiveLightTheme(hex("060606")),
      m_bottomBackgroundHoverColorLightTheme(Qt::transparent),
      m_bottomBackgroundClickColorLightTheme(hex("EEEEEE")), m_bottomTextColorNightTheme(hex("8B8B85")),
      m_bottomTextColorActiveNightTheme(hex("F7F7F7")),
      m_bottomBackgroundHoverColorNightTheme(Qt::transparent),
      m_bottomBackgroundClickColorNightTheme(hex("383838")), m_fadeDuration(defaultFadeDuration)
{
    // The rounded corners need a window whose untouched pixels show what lies behind it; where the
    // display cannot do that, the window stays square in its background colour (see the themes).
    if (zaltview::translucentWindowsAvailable())
        setAttribute(Qt::WA_TranslucentBackground);
    // Closing only hides the window; it never ends the program by itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    setGeometry(contentRect);

    m_contentView = new AppWindowContentView(rect(), cornerRadius, this);
    m_topContainer = new DisappearingContainer(m_contentView);
    m_titleTextField = new DraggableTextField(m_topContainer);
    m_addButton = new ImageButton(m_topContainer);
    m_listButton = new ImageButton(m_topContainer);
    m_exportButton = new ImageButton(m_contentView);
    m_settingsButton = new ImageButton(m_contentView);
    m_calculatorView = new zaltview::CalculatorView(m_contentView);
    m_messageTextField = new UnclickableTextField(m_contentView);
    m_totalResultView = new zaltview::ResultView(m_contentView);
    m_totalResultView->setTextFont(m_bottomAreaFont);
    m_bottomContainer = new DisappearingContainer(m_contentView);
    m_noticeField = new NoticeField(m_contentView);
    m_noticeField->setObjectName(QStringLiteral("notice"));
    connect(m_noticeField, &NoticeField::clicked, this, &MainWindow::noticeClicked);

    setUpViews();
    layOutViews();
    if (m_theme == Theme::Light)
        applyLightTheme();
    else
        applyNightTheme();
}

MainWindow::~MainWindow()
{
    // The children go after this body, when this window no longer is their delegate; hiding a shown
    // window on the way still sends the pointer's leave events.
    m_totalResultView->setDelegate(nullptr);
    for (ImageButton *button : {m_addButton, m_listButton, m_exportButton, m_settingsButton})
        button->setDelegate(nullptr);
}

void MainWindow::setUpViews()
{
    m_closeButton =
        new ImageButton(appImage(QStringLiteral("Close")), trafficButtonsSize, std::nullopt, m_contentView);
    m_hideButton =
        new ImageButton(appImage(QStringLiteral("Hide")), trafficButtonsSize, std::nullopt, m_contentView);
    m_expandButton =
        new ImageButton(appImage(QStringLiteral("Expand")), trafficButtonsSize, std::nullopt, m_contentView);

    setMovableByWindowBackground(true);
    setMouseTracking(true);

    m_closeButton->setAction([this] { close(); });
    m_hideButton->setAction([this] { showMinimized(); });
    m_expandButton->setAction([this] { zoom(); });

    m_topContainer->setInactiveAlpha(1.0);
    setAlphaValue(m_topContainer, 1.0);

    m_titleTextField->setFont(m_bottomAreaFont);
    setTextColor(m_titleTextField, hex("111111"));
    m_titleTextField->setAlignment(Qt::AlignCenter);
    m_titleTextField->setText(windowTitle());
    setAlphaValue(m_titleTextField, 1.0);

    m_addButton->setAction([this] { addButtonClicked(); });
    m_addButton->setDelegate(this);
    m_listButton->setAction([this] { listButtonClicked(); });
    m_listButton->setDelegate(this);

    m_calculatorView->setResultRightMargin(10);

    m_bottomContainer->setInactiveAlpha(1.0);
    setAlphaValue(m_bottomContainer, 1.0);

    m_settingsButton->setAction([this] { settingsButtonClicked(); });
    m_settingsButton->setDelegate(this);
    m_exportButton->setAction([this] { exportButtonClicked(); });
    m_exportButton->setDelegate(this);
    setAlphaValue(m_exportButton, 1.0);

    m_messageTextField->setFont(m_bottomAreaFont);
    setTextColor(m_messageTextField, m_bottomTextColorLightTheme);
    setAlphaValue(m_messageTextField, 0.0);
    m_messageTextField->setText(QString());
    m_messageTextField->setWordWrap(false);
    m_messageTextField->setAlignment(Qt::AlignCenter);

    // Every control is reached by Tab, or by Ctrl+Tab from the calculator (where Tab types), and acts
    // on Space or Return; a click leaves the focus in the text.
    m_totalResultView->setFocusPolicy(Qt::TabFocus);
    auto *openMenu = new QAction(this);
    openMenu->setShortcut(Qt::Key_F10);
    connect(openMenu, &QAction::triggered, this, [this] { showContextMenuAtGear(true); });
    addAction(openMenu);
    auto *focusMenu = new QAction(this);
    focusMenu->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    connect(focusMenu, &QAction::triggered, this, &MainWindow::showFocusContextMenu);
    addAction(focusMenu);

    m_totalResultView->setBaselineY(16);
    m_totalResultView->setTextColor(m_bottomTextColorLightTheme);
    m_totalResultView->setOverBackgroundRadius(4);
    m_totalResultView->setOverBackgroundPadding(QSizeF(8, 1));
    m_totalResultView->setDelegate(this);

    applyLightTheme();
}

void MainWindow::showMessage(const QString &text)
{
    m_messageTextField->setText(text);
    fadeAlphaValue(m_messageTextField, 1.0, m_fadeDuration);
    fadeAlphaValue(m_totalResultView, 0.0, m_fadeDuration);
}

void MainWindow::hideMessage()
{
    fadeAlphaValue(m_messageTextField, 0.0, m_fadeDuration);
    fadeAlphaValue(m_totalResultView, 1.0, m_fadeDuration);
}

void MainWindow::showButtonHint(ImageButton *button)
{
    QString hint;
    if (button == m_exportButton)
        hint = localized("Export", "Hint when user move mouse over export button");
    else if (button == m_settingsButton)
        hint = localized("Settings", "Hint when user move mouse over settings button");
    else if (button == m_addButton)
        hint = localized("Add calculation", "Hint when user move mouse over add button");
    else if (button == m_listButton)
        hint = localized("All calculations", "Hint when user move mouse over list button");
    showMessage(hint);
}

void MainWindow::showNotice(const QString &text)
{
    m_noticeField->setText(text);
    m_noticeField->show();
    m_noticeField->raise();
    updateLayout();
}

void MainWindow::hideNotice()
{
    // Dismissed from the keyboard: the typing goes on where it was.
    if (m_noticeField->hasFocus())
        m_calculatorView->makeFirstResponder();
    m_noticeField->hide();
    m_noticeField->clear();
}

QString MainWindow::notice() const
{
    return m_noticeField->isVisibleTo(this) ? m_noticeField->text() : QString();
}

void MainWindow::addThemedMenu(QMenu *menu)
{
    m_themedMenus.append(menu);
    menu->setStyleSheet(m_menuStyle);
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_contextMenu) {
        QWidget::contextMenuEvent(event);
        return;
    }
    if (event->reason() == QContextMenuEvent::Keyboard)
        showContextMenuAtGear(true);
    else
        m_contextMenu->popup(event->globalPos());
    event->accept();
}

void MainWindow::showContextMenuAtGear(bool fromKeyboard)
{
    if (!m_contextMenu)
        return;
    const QPoint corner = m_settingsButton->mapToGlobal(QPoint(0, 0));
    m_contextMenu->popup(QPoint(corner.x(), corner.y() - m_contextMenu->sizeHint().height()));
    if (!fromKeyboard)
        return;
    for (QAction *action : m_contextMenu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
            m_contextMenu->setActiveAction(action);
            break;
        }
    }
}

void MainWindow::showFocusContextMenu()
{
    // Where the window system puts the menu key's menu: the focused control, at its caret.
    QWidget *target = focusWidget();
    if (!target || !target->isVisible())
        target = this;
    const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &event);
}

void MainWindow::addButtonClicked()
{
    if (m_customDelegate)
        m_customDelegate->windowAddButtonClicked(this);
}

void MainWindow::listButtonClicked()
{
    if (m_customDelegate)
        m_customDelegate->windowListButtonClicked(this, m_listButton);
}

void MainWindow::exportButtonClicked()
{
    if (m_customDelegate)
        m_customDelegate->windowExportButtonClicked(m_exportButton);
}

void MainWindow::settingsButtonClicked()
{
    if (m_customDelegate)
        m_customDelegate->windowSettingsButtonClicked(this);
    // The preferences take the pointer's attention; the button keeps its hover look meanwhile.
    m_settingsButton->setMouseOver(true);
}

void MainWindow::zoom()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// ---- Pointer tracking ------------------------------------------------------------------------------

void MainWindow::imageButtonMouseEnter(ImageButton *button)
{
    showButtonHint(button);
}

void MainWindow::imageButtonMouseExit(ImageButton *)
{
    hideMessage();
}

void MainWindow::resultViewClicked(zaltview::ResultView *)
{
    if (m_customDelegate)
        m_customDelegate->windowGrandTotalClicked(this);
}

// The total line draws its own hover and click colours.
void MainWindow::resultViewMouseEnter(zaltview::ResultView *)
{
}
void MainWindow::resultViewMouseExit(zaltview::ResultView *)
{
}

// ---- Window events ---------------------------------------------------------------------------------

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange)
        m_titleTextField->setText(windowTitle());
    else if (event->type() == QEvent::WindowStateChange)
        updateVisibleOnScreen();
    QWidget::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // The delegate hears of the close once the window is hidden; a hidden window is closed at once.
    if (isVisible()) {
        m_closing = true;
    } else if (m_customDelegate) {
        m_customDelegate->windowDidClosed(this);
    }
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateVisibleOnScreen();
    if (m_closing && !event->spontaneous()) {
        m_closing = false;
        if (m_customDelegate)
            m_customDelegate->windowDidClosed(this);
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_watchingWindowHandle && windowHandle()) {
        // Exposure tells whether the window system shows any of the window.
        windowHandle()->installEventFilter(this);
        m_watchingWindowHandle = true;
    }
    updateLayout();
    updateVisibleOnScreen();
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // A window that cannot be translucent fills its corners in the background's colour: it is
    // square, without a stray frame colour around the rounded background.
    if (!testAttribute(Qt::WA_TranslucentBackground)) {
        QPainter painter(this);
        painter.fillRect(rect(), m_contentView->backgroundColor());
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
}

void MainWindow::updateVisibleOnScreen()
{
    const QWindow *handle = windowHandle();
    const bool visible = isVisible() && !isMinimized() && handle && handle->isExposed();
    if (visible == m_visibleOnScreen)
        return;
    m_visibleOnScreen = visible;
    emit occlusionStateChanged();
}

// ---- Moving and resizing by the background ---------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Qt::Edges edges = WindowGrip::edgesAt(this, event->position().toPoint(), resizeGripWidth);
    if (!edges && !m_movableByWindowBackground) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_grip.begin(this, edges, event->globalPosition());
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grip.follow(event->globalPosition()))
        return;
    if (event->buttons() == Qt::NoButton) {
        const Qt::Edges edges = WindowGrip::edgesAt(this, event->position().toPoint(), resizeGripWidth);
        if (edges)
            setCursor(WindowGrip::cursorForEdges(edges));
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_grip.end();
    QWidget::mouseReleaseEvent(event);
}

void MainWindow::leaveEvent(QEvent *event)
{
    if (!m_grip.isFollowing())
        unsetCursor();
    QWidget::leaveEvent(event);
}

} // namespace zaltapp
