// The main window's layout and its two themes.

#include "AppImages.h"
#include "AppWindowContentView.h"
#include "DisappearingContainer.h"
#include "DraggableTextField.h"
#include "MainWindow.h"
#include "NoticeField.h"
#include "UnclickableTextField.h"

#include "ZaltView/CalculatorView.h"
#include "ZaltView/HexColor.h"
#include "ZaltView/TextView.h"

#include <QEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zaltapp {

namespace {

// Metrics of the layout, in logical pixels.
constexpr int trafficLeft = 13;
constexpr int trafficTop = 12;
constexpr int trafficSpacing = 4;
constexpr int topBarHeight = 30;
constexpr int calculatorTopSpacing = 6;
constexpr int calculatorLeft = 26;
constexpr int calculatorRight = 14;
constexpr int calculatorBottomSpacing = 4;
constexpr int bottomBarHeight = 35;
constexpr int messageBottom = 11;
constexpr int totalBottom = 6;
// The message and the total line stay this far from the window's sides, and shrink to keep it.
constexpr int bottomTextSideMargin = 40;
constexpr qreal titleCenterOffset = 1;
constexpr int titleTop = 6;
constexpr int titleToAddSpacing = 10;
constexpr int listRight = 11;
constexpr qreal topButtonsCenterOffset = 2.5;
constexpr int bottomButtonsSide = 11;
constexpr int bottomButtonsBottom = 8;

// Whole pixels, halves away from zero.
int whole(qreal value)
{
    return int(std::round(value));
}

QColor hex(const char *digits)
{
    return zaltview::colorWithRGBHexString(QString::fromLatin1(digits));
}

void setTextColor(QWidget *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

// A text centred on `centreX` of a bar `width` wide, narrowed (never widened) to keep the side margins.
QRect centeredText(QSize natural, int width, int bottomY)
{
    const int textWidth = std::clamp(natural.width(), 0, std::max(0, width - 2 * bottomTextSideMargin));
    const qreal centered = width * 0.5 - textWidth * 0.5;
    const int x =
        std::max(bottomTextSideMargin, std::min(whole(centered), width - bottomTextSideMargin - textWidth));
    return {x, bottomY - natural.height(), textWidth, natural.height()};
}

} // namespace

struct MainWindow::ThemeLook {
    QColor calculatorBackground;
    const ImageButtonColorScheme &bottomButtons;
    const ImageButtonColorScheme &topButtons;
    QColor title;
    QColor message;
    QColor total;
    QColor totalOver;
    QColor totalOverBackground;
    QColor totalClickedBackground;
    QColor noticeText;
    QColor noticeBackground;
    // The window's menus: background, text, lines, the item under the pointer, disabled items.
    QColor menuBackground;
    QColor menuText;
    QColor menuLine;
    QColor menuSelection;
    QColor menuDisabled;
};

void MainWindow::layOutViews()
{
    // Later children lie above earlier ones: the order of the window's parts from bottom to top.
    const QList<QWidget *> contentOrder{m_closeButton,      m_hideButton,     m_expandButton,
                                        m_topContainer,     m_calculatorView, m_bottomContainer,
                                        m_messageTextField, m_totalResultView};
    for (QWidget *view : contentOrder) {
        view->setParent(m_contentView);
        view->raise();
    }
    // The top bar spans the window's width over the window buttons; they stay clickable above it.
    for (QWidget *button : {m_closeButton, m_hideButton, m_expandButton})
        button->raise();
    for (QWidget *view : {static_cast<QWidget *>(m_titleTextField), static_cast<QWidget *>(m_addButton),
                          static_cast<QWidget *>(m_listButton)}) {
        view->setParent(m_topContainer);
        view->raise();
    }
    for (QWidget *view : {m_settingsButton, m_exportButton}) {
        view->setParent(m_bottomContainer);
        view->raise();
    }
    for (QWidget *view : contentOrder)
        view->show();
    // Above the calculator, shown only while there is something to say.
    m_noticeField->setParent(m_contentView);
    m_noticeField->raise();
    m_noticeField->hide();
    for (QWidget *view : {static_cast<QWidget *>(m_titleTextField), static_cast<QWidget *>(m_addButton),
                          static_cast<QWidget *>(m_listButton), static_cast<QWidget *>(m_settingsButton),
                          static_cast<QWidget *>(m_exportButton)})
        view->show();

    // A part's natural size changes (a new message, total or title) and the window's size changes
    // reach the layout through these.
    m_contentView->installEventFilter(this);
    m_topContainer->installEventFilter(this);
    m_bottomContainer->installEventFilter(this);
    updateLayout();

    // The keyboard's way through the window: the top bar from the left, the calculator, the notice
    // over it, then the bottom bar from the left.
    const QList<QWidget *> tabOrder{m_closeButton, m_hideButton,     m_expandButton,
                                    m_addButton,   m_listButton,     m_calculatorView->textView(),
                                    m_noticeField, m_settingsButton, m_totalResultView,
                                    m_exportButton};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void MainWindow::updateLayout()
{
    const int width = m_contentView->width();
    const int height = m_contentView->height();

    // The window buttons: a row in the top-left corner, centred on the close button's middle.
    const QSize closeSize = m_closeButton->sizeHint();
    const qreal trafficCenterY = trafficTop + closeSize.height() * 0.5;
    int x = trafficLeft;
    for (ImageButton *button : {m_closeButton, m_hideButton, m_expandButton}) {
        const QSize size = button->sizeHint();
        button->setGeometry(x, whole(trafficCenterY - size.height() * 0.5), size.width(), size.height());
        x += size.width() + trafficSpacing;
    }

    // The bars span the width; the calculator view takes what lies between them.
    m_topContainer->setGeometry(0, 0, width, topBarHeight);
    m_bottomContainer->setGeometry(0, height - bottomBarHeight, width, bottomBarHeight);
    const int calculatorTop = topBarHeight + calculatorTopSpacing;
    m_calculatorView->setGeometry(
        calculatorLeft, calculatorTop, std::max(0, width - calculatorLeft - calculatorRight),
        std::max(0, height - calculatorTop - calculatorBottomSpacing - bottomBarHeight));

    // Top bar: the list button at the right, the add button touching it, the title centred one pixel
    // right of the middle and narrowed so that it keeps its distance from the add button.
    const QSize listSize = m_listButton->sizeHint();
    const QSize addSize = m_addButton->sizeHint();
    const QSize titleNatural = m_titleTextField->sizeHint();
    const int listX = width - listRight - listSize.width();
    const int addX = listX - addSize.width();
    const qreal titleCenterX = width * 0.5 + titleCenterOffset;
    const qreal titleRoom = 2 * (addX - titleToAddSpacing - titleCenterX);
    const qreal titleWidth = std::clamp<qreal>(titleNatural.width(), 0, std::max<qreal>(0, titleRoom));
    m_titleTextField->setGeometry(whole(titleCenterX - titleWidth * 0.5), titleTop, whole(titleWidth),
                                  titleNatural.height());
    const qreal titleCenterY = titleTop + titleNatural.height() * 0.5;
    const qreal topButtonsCenterY = titleCenterY + topButtonsCenterOffset;
    m_addButton->setGeometry(addX, whole(topButtonsCenterY - addSize.height() * 0.5), addSize.width(),
                             addSize.height());
    m_listButton->setGeometry(listX, whole(topButtonsCenterY - listSize.height() * 0.5), listSize.width(),
                              listSize.height());

    // Bottom bar: settings at the left, export at the right.
    const QSize settingsSize = m_settingsButton->sizeHint();
    const QSize exportSize = m_exportButton->sizeHint();
    m_settingsButton->setGeometry(bottomButtonsSide,
                                  bottomBarHeight - bottomButtonsBottom - settingsSize.height(),
                                  settingsSize.width(), settingsSize.height());
    m_exportButton->setGeometry(width - bottomButtonsSide - exportSize.width(),
                                bottomBarHeight - bottomButtonsBottom - exportSize.height(),
                                exportSize.width(), exportSize.height());

    // The message and the total line, centred under the calculator.
    m_messageTextField->setGeometry(
        centeredText(m_messageTextField->sizeHint(), width, height - messageBottom));
    m_totalResultView->setGeometry(centeredText(m_totalResultView->sizeHint(), width, height - totalBottom));

    // The notice covers the bottom of the calculator, across its width.
    const QRect calculator = m_calculatorView->geometry();
    const int noticeHeight = std::min(calculator.height(), m_noticeField->heightForWidth(calculator.width()));
    m_noticeField->setGeometry(calculator.left(), calculator.bottom() + 1 - noticeHeight, calculator.width(),
                               noticeHeight);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_contentView && (type == QEvent::Resize || type == QEvent::LayoutRequest))
        updateLayout();
    else if ((watched == m_topContainer || watched == m_bottomContainer) && type == QEvent::LayoutRequest)
        updateLayout();
    else if (watched == windowHandle() && type == QEvent::Expose)
        updateVisibleOnScreen();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::applyLightTheme()
{
    applyThemeLook({Qt::white, m_defaultButtonColorScheme, m_defaultTopButtonColorScheme, hex("111111"),
                    m_bottomTextColorLightTheme, m_bottomTextColorLightTheme,
                    m_bottomTextColorActiveLightTheme, m_bottomBackgroundHoverColorLightTheme,
                    m_bottomBackgroundClickColorLightTheme, hex("7A4100"), hex("FFF1CC"), Qt::white,
                    hex("111111"), hex("DDDDDD"), hex("E8E8E8"), hex("9A9A9A")});
}

void MainWindow::applyNightTheme()
{
    // The title's grey as light as it must be to read at 4.5:1.
    applyThemeLook({hex("212226"), m_nightButtonColorScheme, m_nightButtonColorScheme, hex("89898C"),
                    m_bottomTextColorNightTheme, m_bottomTextColorNightTheme,
                    m_bottomTextColorActiveNightTheme, m_bottomBackgroundHoverColorNightTheme,
                    m_bottomBackgroundClickColorNightTheme, hex("F0C674"), hex("3A3224"), hex("2A2B30"),
                    hex("E0E0EE"), hex("3C3D43"), hex("3C3D45"), hex("6A6A70")});
}

void MainWindow::applyThemeLook(const ThemeLook &look)
{
    m_calculatorView->setBackgroundColor(look.calculatorBackground);

    // The rounded background matches the editor's, so no seam shows around it.
    m_contentView->setBackgroundColor(m_calculatorView->backgroundColor());
    m_contentView->update();
    update();

    m_exportButton->setImages(appImage(QStringLiteral("Export")), look.bottomButtons,
                              bottomRegularButtonsSize);
    m_settingsButton->setImages(appImage(QStringLiteral("Settings")), look.bottomButtons,
                                bottomRegularButtonsSize);
    m_addButton->setImages(appImage(QStringLiteral("Add")), look.topButtons, topRegularButtonsSize);
    m_listButton->setImages(appImage(QStringLiteral("List")), look.topButtons, topRegularButtonsSize);

    setTextColor(m_titleTextField, look.title);
    setTextColor(m_messageTextField, look.message);

    m_totalResultView->setTextColor(look.total);
    m_totalResultView->setOverTextColor(look.totalOver);
    m_totalResultView->setOverBackgroundColor(look.totalOverBackground);
    m_totalResultView->setClickedBackgroundColor(look.totalClickedBackground);
    m_noticeField->setColors(look.noticeText, look.noticeBackground);

    const auto name = [](const QColor &color) { return color.name(QColor::HexRgb); };
    m_menuStyle = QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }"
                                 "QMenu::item { padding: 4px 24px 4px 16px; background: transparent; }"
                                 "QMenu::item:selected { background: %4; }"
                                 "QMenu::item:disabled { color: %5; }"
                                 "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }")
                      .arg(name(look.menuBackground), name(look.menuText), name(look.menuLine),
                           name(look.menuSelection), name(look.menuDisabled));
    for (const QPointer<QMenu> &menu : std::as_const(m_themedMenus)) {
        if (menu)
            menu->setStyleSheet(m_menuStyle);
    }
}

} // namespace zaltapp
