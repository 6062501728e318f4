/*
 * Sits between the main window and its delegate. It passes the add, list and close events on to
 * the delegate, opens the gear and export menus, and copies the grand total. It also drives the
 * bottom bar, where a pointer hint, a timed message and the total line share one message field
 * through showInBar(). A calculation refreshes the total, and placement and file opening act on
 * the window. setWindow() must come first: without a window, the methods that need one return
 * early.
 */
#include "MainWindowController.h"

#include "ImageButton.h"
#include "MainWindow.h"
#include "MainWindowControllerDelegate.h"
#include "UnclickableTextField.h"
#include "ViewAlpha.h"

#include "Platform/DocumentText.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/FormattedValue.h"
#include "ZaltView/PasteboardFormats.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/TextValuePasteboardItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace zaltapp {

namespace {

QString localized(const char *key, const char *comment)
{
    return QCoreApplication::translate("Zalt", key, comment);
}

// Where the menu's top-left corner goes, in the export button's coordinates: 14 pixels in and 3
// pixels above the button's bottom edge.
constexpr int exportMenuX = 14;
constexpr int exportMenuAboveBottom = 3;

} // namespace

MainWindowController::MainWindowController()
{
    // Single-shot, so each message gets one expiry; timedMessageExpired() then decides what the
    // bar shows next.
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, &MainWindowController::timedMessageExpired);
}

MainWindowController::~MainWindowController()
{
    disconnect(m_occlusionConnection);
}

void MainWindowController::setWindow(MainWindow *window)
{
    // The previous window's connection goes first, so a window that was replaced no longer reaches
    // the delegate; a null window just leaves none.
    disconnect(m_occlusionConnection);
    m_window = window;
    if (window) {
        m_occlusionConnection = connect(window, &MainWindow::occlusionStateChanged, this,
                                        &MainWindowController::windowDidChangeOcclusionState);
    }
}

// ---- Window buttons ---------------------------------------------------------------------------------

void MainWindowController::windowAddButtonClicked(MainWindow *)
{
    if (m_delegate)
        m_delegate->mainWindowControllerAddClicked();
}

void MainWindowController::windowListButtonClicked(MainWindow *, ImageButton *sender)
{
    if (m_delegate)
        m_delegate->mainWindowControllerListClicked(sender);
}

void MainWindowController::windowSettingsButtonClicked(MainWindow *window)
{
    // The gear opens the window's menu, upwards from the bottom bar; the preferences are in it.
    window->showContextMenuAtGear(false);
}

void MainWindowController::windowExportButtonClicked(ImageButton *sender)
{
    showExportMenu(sender);
}

void MainWindowController::windowDidClosed(MainWindow *)
{
    if (m_delegate)
        m_delegate->mainWindowControllerWindowClosed();
}

void MainWindowController::windowGrandTotalClicked(MainWindow *window)
{
    copyGrandTotal(window);
}

void MainWindowController::windowDidChangeOcclusionState()
{
    if (m_delegate)
        m_delegate->mainWindowControllerOcclusionChanged();
}

void MainWindowController::showExportMenu(ImageButton *exportButton)
{
    // Without an export menu or a button, nothing shows.
    if (!m_exportMenu || !exportButton)
        return;
    m_exportMenu->popup(
        exportButton->mapToGlobal(QPoint(exportMenuX, exportButton->height() - exportMenuAboveBottom)));
}

void MainWindowController::copyGrandTotal(MainWindow *window)
{
    if (!window)
        return;
    // The same total text serves as both the nice and the parsable value on the clipboard.
    zaltview::TextValuePasteboardItem item;
    item.setNiceTextValue(window->totalText());
    item.setParsableTextValue(window->totalText());
    item.writeToPasteboard();
}

// ---- Result hints -----------------------------------------------------------------------------------

void MainWindowController::calculatorViewResultViewEntered(zaltview::CalculatorView *)
{
    showResultHint("Click to copy", "Hint when mouse over result");
}

void MainWindowController::calculatorViewResultViewExited(zaltview::CalculatorView *)
{
    hideResultHint();
}

void MainWindowController::calculatorViewResultViewClicked(zaltview::CalculatorView *)
{
    // The results column has already put the result on the clipboard.
    showResultHint("Result copied", "Hint when result was copied to buffer");
}

void MainWindowController::calculatorViewNothingCopied(zaltview::CalculatorView *, const QString &message)
{
    // The calculator's own explanation shows for the message duration and then gives way.
    showTimedMessage(message);
}

void MainWindowController::calculatorViewResultCopied(zaltview::CalculatorView *, const QString &)
{
    showTimedMessage(localized("Result copied", "Hint when result was copied to buffer"));
}

void MainWindowController::showTimedMessage(const QString &message)
{
    // Kept so that the expiry can tell whether this text is still the one in the bar.
    m_timedMessage = message;
    m_messageTimer.start(m_messageDuration);
    showInBar(message);
}

void MainWindowController::timedMessageExpired()
{
    // A hint the pointer brought up since is the pointer's to take away; one it still holds comes back.
    if (!m_window || m_window->messageTextField()->text() != m_timedMessage)
        return;
    // If the pointer left meanwhile, m_resultHint is empty, so the message fades out and the total
    // comes back.
    m_timedMessage.clear();
    showInBar(m_resultHint);
}

void MainWindowController::showResultHint(const char *key, const char *comment)
{
    m_resultHint = localized(key, comment);
    // The latest word is the pointer's: a message still showing gives way.
    m_messageTimer.stop();
    m_timedMessage.clear();
    showInBar(m_resultHint);
}

void MainWindowController::hideResultHint()
{
    m_resultHint.reset();
    // A running timed message stays until it expires; the expiry then finds no hint and clears the
    // bar.
    if (!m_messageTimer.isActive())
        showInBar(std::nullopt);
}

void MainWindowController::showInBar(const std::optional<QString> &text)
{
    if (!m_window)
        return;
    // With no text, the field keeps its old text while it fades out.
    if (text)
        m_window->messageTextField()->setText(*text);
    // The message and the total line cross-fade, with one at full alpha and the other at zero.
    fadeAlphaValue(m_window->messageTextField(), text ? 1.0 : 0.0, m_window->fadeDuration());
    fadeAlphaValue(m_window->totalResultView(), text ? 0.0 : 1.0, m_window->fadeDuration());
}

// ---- Total line -------------------------------------------------------------------------------------

void MainWindowController::zaltViewControllerDidCalculate(zaltbridge::ZaltViewController *,
                                                          const zalt::ContextPtr &context)
{
    if (context)
        updateTotal(*context);
}

void MainWindowController::updateTotal(const zalt::Context &context)
{
    if (!m_window)
        return;
    // A value of "12" gives "Total: 12"; a missing or empty value gives an empty string, which is
    // still set as a value rather than as none.
    const std::optional<zalt::FormattedValue> grandTotal = context.grandTotalFormatted();
    const QString value = grandTotal ? grandTotal->regular().value_or(QString()) : QString();
    const QString label = localized("Total", "Text before grand total at the bottom");
    const QString text = value.isEmpty() ? QString() : label + QStringLiteral(": ") + value;
    m_window->setTotalText(text);
    m_window->totalResultView()->setText(text);
}

// ---- Placement and files ----------------------------------------------------------------------------

void MainWindowController::placeWindow()
{
    if (!m_window)
        return;
    const QRect frame = m_window->geometry();
    // The screen under the window's centre comes first, then the window's own screen; with
    // neither, the window stays where it is.
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = m_window->screen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    // Screen coordinates grow downwards: the bottom edge is pulled up first, then the top edge down,
    // so the top of a window taller than the area (where its title is) stays reachable.
    int x = std::max(visible.left(), frame.left());
    // With an available area of 0,0 1000×800 and a 300×900 frame at 900,100: x goes from 900 to
    // 700, and y from min(100, -100) to 0.
    if (x + frame.width() > visible.left() + visible.width())
        x = visible.left() + visible.width() - frame.width();
    int y = std::min(frame.top(), visible.top() + visible.height() - frame.height());
    if (y < visible.top())
        y = visible.top();
    m_window->move(x, y);
}

void bringToFront(QWidget *window)
{
    // show(), raise() and activateWindow() leave a minimised window minimised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindowController::bringWindowUp()
{
    if (!m_window)
        return;
    // Placement comes before showing, so the window appears already pulled onto the screen.
    placeWindow();
    bringToFront(m_window);
}

bool MainWindowController::openFile(const QString &path)
{
    if (!m_window)
        return false;
    QFile file(path);
    // This returns false for an unreadable file, a read error, or bytes that documentText()
    // rejects; in each case the text stays unchanged.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // What a document file holds is read by the rule the store reads its files by.
    const std::optional<QString> text = platform::documentText(bytes);
    if (!text)
        return false;
    if (m_delegate)
        m_delegate->mainWindowControllerWillReplaceText();
    // The text goes through the same cleaning as pasted text before it reaches the calculator.
    m_window->calculatorView()->setText(zaltview::sanitizePasteboardString(*text));
    return true;
}

void MainWindowController::setDelegate(MainWindowControllerDelegate *delegate)
{
    m_delegate = delegate;
}

} // namespace zaltapp
