#pragma once

#include "ZaltView/ResultViewController.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPrinter;
class QWidget;

namespace zaltview {

class TextStorage;

// A print job for a calculator view: its text and the results shown beside it, laid out anew for
// the width of the page and drawn as text (so a printed PDF can be searched and a page of text
// stays small). The text keeps the view's font, spacing, colours and inset, and wraps where the
// results column begins. On paper the column is as wide as the widest result needs (and a gap
// before it), never wider than the view's results column, so the text runs as near to the right
// margin as the results let it. Each result stands on the baseline of its paragraph's last line,
// ends at the right edge of the printable area less the view's result right margin, and one too
// wide for the results column shows as it does on screen (its short form, else elided at its
// start; see fittedResult()). A total line, when given, is printed
// under the text, centred, in the results' font and colour. Pages break between lines: every line
// and every result is printed exactly once, and no line is cut by a page break. The separator is
// drawn at the column's edge when the view shows it. One unit on paper is one point.
//
// The operation reads the view whenever it paginates or draws, so it prints what the view holds at
// that moment; the view's own size and scroll position play no part. Main thread only.
class CalculatorPrintOperation {
public:
    // Page settings, by default A4 portrait, margins of 72 points left and right and 90 points top
    // and bottom, each page's content centred vertically.
    struct PrintInfo {
        QPageLayout pageLayout;
        bool verticallyCentered = true;
        // The size of the whole sheet, in points.
        QSizeF paperSize() const { return pageLayout.fullRectPoints().size(); }
        // The printable rectangle of the sheet (inside the margins), in points.
        QRectF printableRect() const { return pageLayout.paintRectPoints(); }
    };

    // What is printed of the view, as it is at the time of asking.
    struct PrintedView {
        // The text with its colours, font and spacing.
        const TextStorage &storage;
        // Space around the text: width left and right, height above and below.
        QSizeF inset;
        // One per paragraph in order.
        QList<RowResult> results;
        QFont resultFont;
        QColor resultColor;
        // The results column's width, and the distance of the results' right ends from the edge.
        qreal resultPanelWidth = 0;
        qreal resultRightMargin = 0;
        // The separator as the view draws it now; invalid where it shows none.
        QColor separatorColor;
    };

    // `view` should outlive the operation; once it is gone the operation prints nothing. `read`
    // reads what is printed of it.
    CalculatorPrintOperation(QObject *view, std::function<PrintedView()> read);
    ~CalculatorPrintOperation();

    PrintInfo &printInfo() { return m_printInfo; }
    const PrintInfo &printInfo() const { return m_printInfo; }
    // The line printed under the text (the window's total line); none when empty.
    const QString &totalLine() const { return m_totalLine; }
    void setTotalLine(const QString &line) { m_totalLine = line; }
    // The file runModal() proposes for a print to a file (its name also names the print job); none
    // leaves both to the print dialog. A printer stays the first choice where there is one.
    const QString &outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString &path) { m_outputFileName = path; }

    // The number of pages the view's text takes now (at least 1: an empty text prints a blank
    // page); 0 once the view is gone.
    int pageCount() const;
    // Draws page `page` (from 0) with the painter's current transformation in points, the sheet's
    // top-left corner at (0, 0). False for a page that does not exist.
    bool drawPage(QPainter &painter, int page) const;
    // Prints every page to `printer` with this operation's page layout. False when the printer
    // could not be painted on (nothing was printed) or the view is gone.
    bool run(QPrinter &printer) const;
    // Asks the user for a printer and prints there; false when the user cancelled or printing
    // failed.
    bool runModal(QWidget *parent = nullptr) const;

private:
    // Lines of one paragraph placed on one page: lines [firstLine, firstLine + lineCount) of
    // paragraph `paragraph`, the first of them with its top at `top` (page coordinates, points
    // below the printable area's top edge).
    struct Placement {
        int paragraph = 0;
        int firstLine = 0;
        int lineCount = 0;
        qreal top = 0;
    };
    struct Page {
        QList<Placement> placements;
        // The top of the total line, on the page that holds it.
        std::optional<qreal> totalTop;
        // The bottom of the page's last line of text.
        qreal contentBottom = 0;
    };
    class Typesetter;

    QList<Page> paginate(const Typesetter &typesetter) const;
    void drawPage(QPainter &painter, const Typesetter &typesetter, const Page &page) const;

    QPointer<QObject> m_view;
    std::function<PrintedView()> m_read;
    PrintInfo m_printInfo;
    QString m_totalLine;
    QString m_outputFileName;
};

} // namespace zaltview
