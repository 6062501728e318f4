/*
 * Builds and runs the search row: a magnifier label, a text field with a customizable caret and a
 * clear button, laid out left to right over a rounded background that the row paints itself. User
 * edits go through textEdited, which shows or hides the clear button and passes the text to the
 * delegate. The clear button and clearSearch empty the field and report an empty string the same
 * way. An event filter on the field repaints the row on focus changes, so paintEvent can draw or
 * drop the focus ring.
 */
#include "List/FilterView.h"

#include "Controls/MomentaryImageButton.h"
#include "Controls/TextFieldWithCustomizableCaret.h"
#include "List/ListLook.h"
#include "ZaltView/ViewUtilities.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace zaltview {

namespace {

constexpr int rowHeight = 28;
constexpr int imageSide = 14;
constexpr qreal cornerRadius = 12;

} // namespace

FilterView::FilterView(QWidget *parent) : QWidget(parent)
{
    // The row paints its own rounded background in paintEvent, so Qt fills nothing behind it.
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedHeight(rowHeight);

    m_searchImageView = new QLabel(this);
    m_searchImageView->setFixedSize(imageSide, imageSide);
    m_searchImageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_textField = new TextFieldWithCustomizableCaret(this);
    m_textField->setFrame(false);
    m_textField->setFont(listlook::font(13));
    m_textField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The window opens with no control focused; a click or Tab (or typing, see the window) focuses it.
    m_textField->setFocusPolicy(Qt::StrongFocus);
    // A transparent base lets the row's rounded background show through the field.
    QPalette fieldColors = m_textField->palette();
    fieldColors.setColor(QPalette::Base, Qt::transparent);
    m_textField->setPalette(fieldColors);
    m_textField->setAutoFillBackground(false);

    m_clearSearchButton = new MomentaryImageButton(this);
    m_clearSearchButton->setFixedSize(imageSide, imageSide);
    m_clearSearchButton->setCursor(Qt::ArrowCursor);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 8, 0);
    layout->setSpacing(6);
    layout->addWidget(m_searchImageView, 0, Qt::AlignVCenter);
    layout->addWidget(m_textField, 1, Qt::AlignVCenter);
    layout->addWidget(m_clearSearchButton, 0, Qt::AlignVCenter);

    // The field draws no frame of its own: the row shows the focus.
    m_textField->installEventFilter(this);
    // Connected to textEdited rather than textChanged, so only user typing reaches the delegate
    // through this path.
    connect(m_textField, &QLineEdit::textEdited, this, &FilterView::textEdited);
    m_clearSearchButton->setDelegate(this);
    updateTheme();
    updateClearButton();
}

void FilterView::updateClearButton()
{
    m_clearSearchButton->setHidden(m_textField->text().isEmpty());
}

void FilterView::updateTheme()
{
    // Reads the stored theme only, so setTheme must come before this call.
    const bool dark = m_theme == ZaltListWindow::Theme::dark;
    const QString placeholder = listlook::searchPlaceholder();
    const QImage clearImage = listlook::image(QStringLiteral("Clear Search"), QSize(imageSide, imageSide));

    QPixmap magnifier = QPixmap::fromImage(listlook::image(
        dark ? QStringLiteral("Search-dark") : QStringLiteral("Search"), QSize(imageSide, imageSide)));
    m_searchImageView->setPixmap(magnifier);
    // Text reads at 4.5:1 or better on the search row, the images at 3:1.
    m_textField->setTextColor(listlook::hexColor(dark ? u"BFBFBF" : u"444444"));
    m_textField->setInsertionPointColor(listlook::hexColor(dark ? u"868585" : u"828282"));
    m_textField->setSelectionBackgroundColor(listlook::hexColor(dark ? u"3A3A3A" : u"EBEBEB"));
    m_textField->setPlaceholder(placeholder, listlook::hexColor(dark ? u"757575" : u"727272"));
    // The same tinted image serves the active and inactive states, so only the over image differs.
    const QImage normal = listlook::tinted(clearImage, listlook::hexColor(dark ? u"5A5A5A" : u"8F8F8F"));
    m_clearSearchButton->setActiveImage(normal);
    m_clearSearchButton->setInactiveImage(normal);
    m_clearSearchButton->setOverImage(
        listlook::tinted(clearImage, listlook::hexColor(dark ? u"888888" : u"BBBBBB")));
    update();
}

void FilterView::clearSearch()
{
    // setText emits no textEdited, so the clear button and the delegate are updated here by hand.
    m_textField->setText(QString());
    updateClearButton();
    if (m_delegate)
        m_delegate->filterViewTextChanged(*this, QString());
}

void FilterView::momentaryImageButtonClicked(MomentaryImageButton &)
{
    clearSearch();
}

void FilterView::textEdited(const QString &text)
{
    updateClearButton();
    if (m_delegate)
        m_delegate->filterViewTextChanged(*this, text);
}

void FilterView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    // Corners outside the rounded rectangle are left unpainted.
    background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    const bool dark = m_theme == ZaltListWindow::Theme::dark;
    painter.fillPath(background, listlook::hexColor(dark ? u"000000" : u"F8F9FA"));
    // The list's ring, in the same colour.
    if (m_textField->hasFocus())
        drawFocusRing(painter, rect(), listlook::highlightedTitleColor(dark), cornerRadius);
}

bool FilterView::eventFilter(QObject *watched, QEvent *event)
{
    // Focus changes of the field repaint the row so the ring follows the focus; the event is not
    // consumed.
    if (watched == m_textField && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace zaltview
