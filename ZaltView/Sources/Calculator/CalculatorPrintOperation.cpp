#include "ZaltView/CalculatorPrintOperation.h"

#include "ZaltView/CalculatorLayoutManager.h"
#include "ZaltView/CalculatorView.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

namespace zaltview {

// While it lives, the view's text view is as tall as its whole content, so that every page can be
// rendered without scrolling, and draws no caret, selection or scroller.
class CalculatorPrintOperation::ContentExposure {
public:
    explicit ContentExposure(CalculatorView *view) : m_view(view)
    {
        CalcTextView *textView = view->calcTextView();
        textView->setDrawsForPrinting(true);
        m_geometry = textView->geometry();
        m_scrollOffset = textView->verticalScrollBar()->value();
        const qreal height = textView->calcLayoutManager()->documentSize().height();
        if (height > m_geometry.height())
            textView->setGeometry(QRect(m_geometry.topLeft(), QSize(m_geometry.width(), qCeil(height))));
    }
    ~ContentExposure()
    {
        if (m_view) {
            CalcTextView *textView = m_view->calcTextView();
            textView->setGeometry(m_geometry);
            textView->verticalScrollBar()->setValue(m_scrollOffset);
            textView->setDrawsForPrinting(false);
        }
    }

private:
    QPointer<CalculatorView> m_view;
    QRect m_geometry;
    int m_scrollOffset = 0;
};

namespace {

void prepareView(CalculatorView *view)
{
    if (!view->isVisible() && view->isWindow()) {
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
    }
}

} // namespace

CalculatorPrintOperation::CalculatorPrintOperation(CalculatorView *view) : m_view(view)
{
    m_printInfo.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(72, 90, 72, 90),
                                         QPageLayout::Point);
}

CalculatorPrintOperation::~CalculatorPrintOperation() = default;

qreal CalculatorPrintOperation::contentHeight() const
{
    return std::max<qreal>(m_view->calcTextView()->calcLayoutManager()->documentSize().height(), 1);
}

QList<qreal> CalculatorPrintOperation::pageTops() const
{
    if (!m_view)
        return {};
    prepareView(m_view);
    const qreal pageHeight = std::max<qreal>(m_printInfo.printableRect().height(), 1);
    const qreal height = contentHeight();
    const QList<qreal> lineTops = m_view->calcTextView()->calcLayoutManager()->lineTops();
    QList<qreal> tops;
    qreal top = 0;
    while (top < height) {
        tops.append(top);
        qreal bottom = top + pageHeight;
        if (bottom < height) {
            // End the page above the first line that would not fit whole.
            const auto next = std::upper_bound(lineTops.cbegin(), lineTops.cend(), bottom);
            if (next != lineTops.cbegin() && *(next - 1) > top)
                bottom = *(next - 1);
        }
        top = bottom;
    }
    return tops;
}

bool CalculatorPrintOperation::drawPage(QPainter &painter, int page) const
{
    const QList<qreal> tops = pageTops();
    if (!m_view || page < 0 || page >= tops.size())
        return false;
    const ContentExposure exposure(m_view);
    CalcTextView *textView = m_view->calcTextView();
    const qreal top = tops.at(page);
    const qreal bottom = page + 1 < tops.size() ? tops.at(page + 1) : contentHeight();
    const QRectF printable = m_printInfo.printableRect();
    const qreal width = textView->width();
    QPointF origin = printable.topLeft();
    if (m_printInfo.horizontallyCentered && width < printable.width())
        origin.rx() += (printable.width() - width) / 2;
    if (m_printInfo.verticallyCentered && bottom - top < printable.height())
        origin.ry() += (printable.height() - (bottom - top)) / 2;
    painter.save();
    painter.translate(origin);
    painter.setClipRect(QRectF(0, 0, std::min(width, printable.right() - origin.x()), bottom - top));
    const QRect source(0, qFloor(top), textView->width(), qCeil(bottom - top));
    textView->render(&painter, QPoint(0, 0), QRegion(source), QWidget::DrawChildren);
    painter.restore();
    return true;
}

bool CalculatorPrintOperation::run(QPrinter &printer) const
{
    if (!m_view)
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(m_printInfo.pageLayout);
    const int pages = pageCount();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const qreal scale = printer.resolution() / 72.0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

bool CalculatorPrintOperation::runModal(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_printInfo.pageLayout);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CalculatorPrintOperation chosen(m_view);
    chosen.m_printInfo = m_printInfo;
    chosen.m_printInfo.pageLayout = printer.pageLayout();
    return chosen.run(printer);
}

} // namespace zaltview
