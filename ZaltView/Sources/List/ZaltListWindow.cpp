#include "ZaltView/ZaltListWindow.h"

#include "Controls/TextFieldWithCustomizableCaret.h"
#include "List/FilterView.h"
#include "List/ListLook.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltView/CleanFrameView.h"
#include "ZaltView/Compositing.h"
#include "ZaltView/FilterableListView.h"
#include "ZaltView/ZaltListView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace zaltview {

namespace {

// Between the frame's outline and the list, so that the list's corners stay inside the rounded frame.
constexpr int framePadding = 3;

} // namespace

ZaltListWindow::ZaltListWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Only what the frame view draws is seen: its shadow needs a window that can show what is behind.
    if (translucentWindowsAvailable()) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        static bool told = false;
        if (!told) {
            qCInfo(lcZaltView) << "No compositing manager runs: the list window is drawn without its shadow";
            told = true;
        }
    }
    // With nothing else focused, keys come to the window itself (see keyPressEvent).
    setFocusPolicy(Qt::NoFocus);

    m_frameView = new CleanFrameView(this);
    m_filterableListView = new FilterableListView(m_frameView);
    auto *frameLayout = new QVBoxLayout(m_frameView);
    frameLayout->setContentsMargins(framePadding, framePadding, framePadding, framePadding);
    frameLayout->addWidget(m_filterableListView);
    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(m_frameView);

    m_frameView->setResizable(false);
    setTheme(Theme::light);
}

ZaltListWindow::~ZaltListWindow() = default;

void ZaltListWindow::setTheme(Theme theme)
{
    m_theme = theme;
    updateTheme();
}

void ZaltListWindow::updateTheme()
{
    m_filterableListView->setTheme(m_theme);
    const bool dark = m_theme == Theme::dark;
    m_frameView->setStrokeColor(dark ? QColor(Qt::transparent) : listlook::hexColor(u"E7E7E7"));
    m_frameView->setBackgroundColor(dark ? listDarkBackgroundColor() : QColor(Qt::white));
    m_frameView->setShadowColor(QColor::fromRgbF(0, 0, 0, dark ? 0.02f : 0.05f));
    m_frameView->setShadowBlurRadius(4);
}

QRect ZaltListWindow::contentGeometry() const
{
    const int margin = m_frameView->shadowMargin();
    return geometry().adjusted(margin, margin, -margin, -margin);
}

void ZaltListWindow::setContentGeometry(const QRect &globalRect)
{
    const int margin = m_frameView->shadowMargin();
    setGeometry(globalRect.adjusted(-margin, -margin, margin, margin));
}

void ZaltListWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_filterableListView->handleNavigationKey(event))
        return;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Hidden, not closed: closing could end a program whose other windows are all hidden.
        if (QWidget *focused = focusWidget())
            focused->clearFocus();
        hide();
        return;
    }
    // Typing with nothing focused starts a search.
    TextFieldWithCustomizableCaret *field = m_filterableListView->filterView()->textField();
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    const bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (printable && !commandKey && field->isEnabled() && !field->hasFocus() && isVisible()) {
        field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(field, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zaltview
