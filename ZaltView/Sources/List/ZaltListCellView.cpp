/*
 * Lays out one row of the document list: a selection mark, a clickable title, and a delete button
 * that appears while the pointer is over the row. Title clicks and delete clicks are reported to
 * the delegate with the row's item ID, and only when an ID is set; entering the row is reported
 * too. reset returns the hover state to hidden, so the cell starts from the unhovered look.
 */
#include "List/ZaltListCellView.h"

#include "Controls/ClickableTextField.h"
#include "Controls/MomentaryImageButton.h"
#include "List/ListLook.h"
#include "List/ZaltListSelectedMarkView.h"

#include <QCursor>

namespace zaltview {

namespace {

constexpr int titleLeft = 12;
constexpr int deleteButtonSide = 14;
// Leaves room at the right for the list's overlay scroll bar.
constexpr int deleteButtonRightMargin = 10;
constexpr int markSide = 6;

} // namespace

ZaltListCellView::ZaltListCellView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_selectedMarkView = new ZaltListSelectedMarkView(this);
    m_label = new ClickableTextField(this);
    m_label->setFont(listlook::font(13));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_deleteButton = new MomentaryImageButton(this);
    setUp();
}

void ZaltListCellView::setUp()
{
    m_selectedMarkView->hide();
    m_deleteButton->setDelegate(this);
    m_label->setClickableTextFieldDelegate(this);
    updateTheme();
    reset();
}

void ZaltListCellView::reset()
{
    // The delete button starts invisible; enterEvent raises its alpha to 1.
    m_deleteButton->setAlphaValue(0.0);
    m_label->setAlwaysActive(false);
    m_label->setMouseEntered(false);
    m_deleteButton->reset();
}

void ZaltListCellView::updateTheme()
{
    const QImage deleteImage =
        listlook::image(QStringLiteral("Delete"), QSize(deleteButtonSide, deleteButtonSide));
    const bool dark = m_theme == ZaltListWindow::Theme::dark;
    m_label->setDefaultTextColor(listlook::hexColor(dark ? u"848484" : u"717171"));
    m_label->setMouseOverColor(listlook::highlightedTitleColor(dark));
    // The delete mark reads at 3:1 on the row, like every image of the window.
    const QImage normal = listlook::tinted(deleteImage, listlook::hexColor(dark ? u"676565" : u"949494"));
    m_deleteButton->setActiveImage(normal);
    m_deleteButton->setInactiveImage(normal);
    m_deleteButton->setOverImage(listlook::tinted(deleteImage, listlook::hexColor(u"FB3636")));
    update();
}

void ZaltListCellView::clickableTextFieldClicked(ClickableTextField &)
{
    // Clicks on a cell with no item ID are dropped.
    if (m_delegate && m_itemID)
        m_delegate->zaltListCellViewClicked(*this, *m_itemID);
}

void ZaltListCellView::momentaryImageButtonClicked(MomentaryImageButton &)
{
    if (m_delegate && m_itemID)
        m_delegate->zaltListCellViewDeleteClicked(*this, *m_itemID);
}

void ZaltListCellView::enterEvent(QEnterEvent *)
{
    m_deleteButton->setAlphaValue(1.0);
    if (m_delegate)
        m_delegate->zaltListCellViewMouseEntered(*this);
}

void ZaltListCellView::leaveEvent(QEvent *)
{
    // A leave can arrive while the pointer is still over the row (a window above it took the pointer,
    // or the row moved); the button stays until the pointer is really outside.
    const QPoint pointer = mapFromGlobal(QCursor::pos(screen()));
    if (!rect().contains(pointer))
        m_deleteButton->setAlphaValue(0.0);
}

void ZaltListCellView::resizeEvent(QResizeEvent *)
{
    // For a 200x28 row: middle is 14, the mark sits at (3, 11) at 6x6, the button at (176, 7) at
    // 14x14, and the title starts at x 12 with width 158. std::max keeps the title width at 0 when
    // the row is narrower than the button and its margins.
    const int middle = height() / 2;
    m_selectedMarkView->setGeometry(titleLeft - markSide - 3, middle - markSide / 2, markSide, markSide);
    const int buttonLeft = width() - deleteButtonRightMargin - deleteButtonSide;
    m_deleteButton->setGeometry(buttonLeft, middle - deleteButtonSide / 2, deleteButtonSide,
                                deleteButtonSide);
    m_label->setGeometry(titleLeft, 0, std::max(0, buttonLeft - 6 - titleLeft), height());
}

} // namespace zaltview
