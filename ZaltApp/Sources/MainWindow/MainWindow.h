#pragma once

#include "ImageButton.h"
#include "ImageButtonDelegate.h"
#include "WindowGrip.h"

#include "ZaltView/ResultView.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace zaltview {
class CalculatorView;
}

namespace zaltapp {

class AppWindowContentView;
class DisappearingContainer;
class DraggableTextField;
class MainWindowDelegate;
class NoticeField;
class UnclickableTextField;

// The application's one document window: frameless, with rounded corners, movable by its title and
// its background and resizable at its edges. From top to bottom: a top bar with the window's own
// close, hide and expand buttons at the left, the title in the middle and the add and list buttons at
// the right; the calculator view; a bottom bar with the settings button at the left, the export button
// at the right and, centred between them, the grand-total line or a short hint in its place.
//
// The window reports the clicks of its buttons and of the total line to its custom delegate and shows
// a hint in the bottom bar while the pointer is over a bar button. Geometry is in logical pixels; the
// window's frame is its content rectangle (there is no system frame). Closing only hides the window.
// Main thread only.
class MainWindow : public QWidget, private ImageButtonDelegate, private zaltview::ResultViewDelegate {
    Q_OBJECT

public:
    enum class Theme { Light, Dark };

    static constexpr QSize trafficButtonsSize{16, 16};
    static constexpr QSize bottomRegularButtonsSize{26, 26};
    static constexpr QSize topRegularButtonsSize{22, 22};
    // Corner radius of the window's rounded background.
    static constexpr qreal cornerRadius = 5;
    // How far inside its edges a press resizes the window instead of moving it.
    static constexpr int resizeGripWidth = 5;

    // A window whose frame is `contentRect` (screen coordinates), laid out and in the light theme.
    explicit MainWindow(const QRect &contentRect);
    ~MainWindow() override;

    // Receives the clicks; not owned (see MainWindowDelegate). Without one, clicks on the add, list,
    // settings and export buttons and on the total line are dropped.
    MainWindowDelegate *customDelegate() const { return m_customDelegate; }
    void setCustomDelegate(MainWindowDelegate *delegate) { m_customDelegate = delegate; }

    // The text the total line shows now; written and read by the window's controller.
    const std::optional<QString> &totalText() const { return m_totalText; }
    void setTotalText(std::optional<QString> text) { m_totalText = std::move(text); }

    // The theme applied last; whoever changes it applies the matching theme next.
    Theme theme() const { return m_theme; }
    void setTheme(Theme theme) { m_theme = theme; }

    // The window title, shown in the title field as well (so is any title set through the QWidget).
    QString title() const { return windowTitle(); }
    void setTitle(const QString &title) { setWindowTitle(title); }

    // The hint message of the bottom bar fades in with `text` while the total line fades out.
    void showMessage(const QString &text);
    // The message fades out (keeping its text) and the total line fades back in.
    void hideMessage();
    // The hint for a bar button ("Export", "Settings", "Add calculation", "All calculations"; the
    // empty text for any other button), shown as by showMessage().
    void showButtonHint(ImageButton *button);

    // A notice over the bottom of the calculator that stays until it is hidden (a document that cannot
    // be saved, where unsaved text was kept); a click on it is reported with `noticeClicked`.
    void showNotice(const QString &text);
    void hideNotice();
    // The notice shown; empty while none is.
    QString notice() const;

    void applyLightTheme();
    void applyNightTheme();

    // The menu a right click on the window's bars shows (the calculator has its own); none shows
    // nothing. Not owned.
    QMenu *contextMenu() const { return m_contextMenu; }
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }
    // Shows that menu upwards from the gear, as a click on the gear does. Opened from the keyboard
    // (F10; the menu key or Shift+F10 outside the calculator), its first command is chosen, so that
    // the arrow keys go on from there.
    void showContextMenuAtGear(bool fromKeyboard);
    // A menu the window shows (its own, the export menu) takes the window's theme from now on. Not
    // owned.
    void addThemedMenu(QMenu *menu);

    // What the buttons do.
    void addButtonClicked();
    void listButtonClicked();
    void exportButtonClicked();
    void settingsButtonClicked();
    // The expand button: maximises the window, or gives it back its size and place when it is.
    void zoom();

    // How long the bottom bar's fades take (0: at once).
    std::chrono::milliseconds fadeDuration() const { return m_fadeDuration; }
    void setFadeDuration(std::chrono::milliseconds duration) { m_fadeDuration = duration; }

    // Whether a press on the window's background (outside its controls) moves the window.
    void setMovableByWindowBackground(bool movable) { m_movableByWindowBackground = movable; }

    // True while some of the window can be seen: shown, not minimised, exposed by the window system.
    bool isVisibleOnScreen() const { return m_visibleOnScreen; }

    // ---- The parts -------------------------------------------------------------------------------
    AppWindowContentView *contentView() const { return m_contentView; }
    ImageButton *closeButton() const { return m_closeButton; }
    ImageButton *hideButton() const { return m_hideButton; }
    ImageButton *expandButton() const { return m_expandButton; }
    DisappearingContainer *topContainer() const { return m_topContainer; }
    DraggableTextField *titleTextField() const { return m_titleTextField; }
    ImageButton *addButton() const { return m_addButton; }
    ImageButton *listButton() const { return m_listButton; }
    ImageButton *exportButton() const { return m_exportButton; }
    ImageButton *settingsButton() const { return m_settingsButton; }
    zaltview::CalculatorView *calculatorView() const { return m_calculatorView; }
    UnclickableTextField *messageTextField() const { return m_messageTextField; }
    zaltview::ResultView *totalResultView() const { return m_totalResultView; }
    DisappearingContainer *bottomContainer() const { return m_bottomContainer; }
    NoticeField *noticeField() const { return m_noticeField; }

    // ---- Fixed looks -----------------------------------------------------------------------------
    const ImageButtonColorScheme &defaultButtonColorScheme() const { return m_defaultButtonColorScheme; }
    // Font of the hint message, the title and the total line.
    const QFont &bottomAreaFont() const { return m_bottomAreaFont; }

signals:
    // Sent whenever isVisibleOnScreen() changes.
    void occlusionStateChanged();
    // The person clicked the notice.
    void noticeClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setUpViews();
    // Builds the view hierarchy once; updateLayout() then places the parts after every change of
    // the window's size or of a part's natural size.
    void layOutViews();
    void updateLayout();
    struct ThemeLook;
    void applyThemeLook(const ThemeLook &look);
    void updateVisibleOnScreen();
    // Shift+F10 does what the menu key does: the context menu of the control with the focus.
    void showFocusContextMenu();

    // ImageButtonDelegate (the four bar buttons)
    void imageButtonMouseEnter(ImageButton *button) override;
    void imageButtonMouseExit(ImageButton *button) override;
    // ResultViewDelegate (the total line)
    void resultViewClicked(zaltview::ResultView *view) override;
    void resultViewMouseEnter(zaltview::ResultView *view) override;
    void resultViewMouseExit(zaltview::ResultView *view) override;

    MainWindowDelegate *m_customDelegate = nullptr;
    std::optional<QString> m_totalText;
    Theme m_theme = Theme::Light;

    const ImageButtonColorScheme m_defaultButtonColorScheme;
    const ImageButtonColorScheme m_defaultTopButtonColorScheme;
    const ImageButtonColorScheme m_nightButtonColorScheme;
    const QFont m_bottomAreaFont;
    const QColor m_bottomTextColorLightTheme;
    const QColor m_bottomTextColorActiveLightTheme;
    const QColor m_bottomBackgroundHoverColorLightTheme;
    const QColor m_bottomBackgroundClickColorLightTheme;
    const QColor m_bottomTextColorNightTheme;
    const QColor m_bottomTextColorActiveNightTheme;
    const QColor m_bottomBackgroundHoverColorNightTheme;
    const QColor m_bottomBackgroundClickColorNightTheme;

    // Children of the window, alive as long as it is.
    AppWindowContentView *m_contentView = nullptr;
    ImageButton *m_closeButton = nullptr;
    ImageButton *m_hideButton = nullptr;
    ImageButton *m_expandButton = nullptr;
    DisappearingContainer *m_topContainer = nullptr;
    DraggableTextField *m_titleTextField = nullptr;
    ImageButton *m_addButton = nullptr;
    ImageButton *m_listButton = nullptr;
    ImageButton *m_exportButton = nullptr;
    ImageButton *m_settingsButton = nullptr;
    zaltview::CalculatorView *m_calculatorView = nullptr;
    UnclickableTextField *m_messageTextField = nullptr;
    zaltview::ResultView *m_totalResultView = nullptr;
    DisappearingContainer *m_bottomContainer = nullptr;
    NoticeField *m_noticeField = nullptr;
    QPointer<QMenu> m_contextMenu;
    QList<QPointer<QMenu>> m_themedMenus;
    QString m_menuStyle;

    std::chrono::milliseconds m_fadeDuration;
    bool m_movableByWindowBackground = false;
    bool m_closing = false;
    bool m_visibleOnScreen = false;
    bool m_watchingWindowHandle = false;
    WindowGrip m_grip;
};

} // namespace zaltapp
