#pragma once

#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPrinter;
class QWidget;

namespace zaltview {

class CalculatorView;

// A print job for a calculator view: its text view with everything drawn in it (the result labels
// beside their lines, and the separator unless it is hidden), in pages of the printable height,
// breaking between lines. One logical pixel of the view is one point on paper. The view keeps its
// own size: the caller sizes it (usually a little narrower than the paper) before running the job.
// A view that is a window and not shown is shown off-screen first so that its layout is current.
// Main thread only.
class CalculatorPrintOperation {
public:
    // Page and placement settings, after the platform's usual defaults: margins of 72 points left
    // and right and 90 points top and bottom, content centred in both directions.
    struct PrintInfo {
        QPageLayout pageLayout;
        bool horizontallyCentered = true;
        bool verticallyCentered = true;
        // The size of the whole sheet, in points.
        QSizeF paperSize() const { return pageLayout.fullRectPoints().size(); }
        // The printable rectangle of the sheet, in points.
        QRectF printableRect() const { return pageLayout.paintRectPoints(); }
    };

    // `view` must outlive the operation.
    explicit CalculatorPrintOperation(CalculatorView *view);
    ~CalculatorPrintOperation();

    PrintInfo &printInfo() { return m_printInfo; }
    const PrintInfo &printInfo() const { return m_printInfo; }

    // The top of every page in the view's content coordinates (the first is 0), for the view's
    // current size and text.
    QList<qreal> pageTops() const;
    int pageCount() const { return int(pageTops().size()); }
    // Draws page `page` with the painter's current transformation in points, the sheet's top-left
    // corner at (0, 0). Returns false for a page that does not exist.
    bool drawPage(QPainter &painter, int page) const;
    // Prints every page to `printer` with this operation's page layout. False when the printer could
    // not be painted on (nothing was printed).
    bool run(QPrinter &printer) const;
    // Asks the user for a printer and prints there; false when the user cancelled or printing failed.
    bool runModal(QWidget *parent = nullptr) const;

private:
    qreal contentHeight() const;
    // Shows a hidden top-level view off-screen and grows its text view to the whole text; restored
    // by the returned guard's destruction.
    class ContentExposure;

    QPointer<CalculatorView> m_view;
    PrintInfo m_printInfo;
};

} // namespace zaltview
