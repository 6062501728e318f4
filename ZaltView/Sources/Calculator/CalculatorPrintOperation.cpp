// Printing the calculator view: the text with its results column, page by page.
#include "ZaltView/CalculatorPrintOperation.h"

#include "Editor/ParagraphPainter.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace zaltview {

// What printing needs of the view, read once per pagination or drawing: the paragraphs with their
// colours, the look of text and results, and the page's geometry. Lays out one paragraph at a time,
// so printing a long text never holds the layout of all of it.
class CalculatorPrintOperation::Typesetter {
public:
    Typesetter(const PrintedView &view, const QRectF &printable)
        : m_storage(view.storage), m_text(m_storage.string()), m_font(m_storage.font()),
          m_style(m_storage.paragraphStyle()), m_inset(view.inset), m_results(view.results),
          m_resultFont(view.resultFont), m_resultColor(view.resultColor),
          m_separatorColor(view.separatorColor), m_width(printable.width()), m_height(printable.height())
    {
        // Paragraphs end at "\n"; the empty line after a final line break is none.
        qsizetype start = 0;
        while (start < m_text.size()) {
            m_starts.append(start);
            const qsizetype end = m_text.indexOf(u'\n', start);
            start = end < 0 ? m_text.size() + 1 : end + 1;
        }
        m_starts.append(start);
        // The results column as wide as the widest result needs, with a gap before it, and no
        // wider than the view's; its left edge is where the text wraps. A column wider than the
        // page leaves the text at least a third of it.
        const QFontMetricsF resultMetrics(m_resultFont);
        qreal widest = 0;
        for (const RowResult &result : std::as_const(m_results))
            widest = std::max(widest, resultMetrics.horizontalAdvance(result.regular));
        const qreal panel =
            std::min(view.resultPanelWidth, widest > 0 ? widest + view.resultRightMargin + resultGap : 0);
        m_columnLeft = std::max(m_width - panel, m_width / 3);
        m_resultRight = m_width - view.resultRightMargin;
        m_resultRoom = m_resultRight - m_columnLeft;
        m_containerWidth = std::max<qreal>(m_columnLeft - 2 * m_inset.width(), 1);
    }

    int paragraphCount() const { return int(m_starts.size()) - 1; }
    qreal pageTop() const { return m_inset.height(); }
    qreal pageBottom() const { return m_height - m_inset.height(); }
    qreal lineSpacing() const { return m_style.lineSpacing; }
    qreal paragraphSpacing() const { return m_style.paragraphSpacing; }
    QColor defaultTextColor() const { return m_storage.defaultForegroundColor(); }

    // Paragraph `index` laid out at the container's width, as it is shown: the multiplication and
    // minus signs in place of "*" and "-", in the storage's colours. Lines stand one under the
    // other from y = 0 with the line spacing between them, starting at the left inset.
    std::unique_ptr<QTextLayout> layout(int index) const
    {
        const qsizetype start = m_starts.at(index);
        const qsizetype length = m_starts.at(index + 1) - 1 - start;
        auto layout = std::make_unique<QTextLayout>(
            ParagraphLayout::attributedStringWithMathSymbols(m_text.mid(start, length)), m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        // The shown text holds the signs themselves, so its formats are the colour runs alone.
        layout->setFormats(ParagraphPainter::formats(m_storage, layout->text(), start, 0, 0));
        layout->beginLayout();
        qreal y = 0;
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(m_containerWidth);
            line.setPosition(QPointF(m_inset.width(), y));
            y += line.height() + m_style.lineSpacing;
        }
        layout->endLayout();
        return layout;
    }

    // Draws the result of paragraph `index` with its baseline at `baseline`: right-aligned, and as
    // the results column shows one too wide for it.
    void drawResult(QPainter &painter, int index, qreal baseline) const
    {
        if (index >= m_results.size() || m_results.at(index).regular.isEmpty() || m_resultRoom <= 0)
            return;
        const QFontMetricsF metrics(m_resultFont);
        const QString shown = fittedResult(m_results.at(index), m_resultRoom, m_resultFont)
                                  .value_or(m_results.at(index).regular);
        if (shown.isEmpty())
            return;
        painter.setFont(m_resultFont);
        painter.setPen(m_resultColor);
        painter.drawText(QPointF(m_resultRight - metrics.horizontalAdvance(shown), baseline), shown);
    }

    qreal totalLineHeight() const { return QFontMetricsF(m_resultFont).height(); }
    // Half a line between the text and the total line.
    qreal totalLineGap() const { return QFontMetricsF(m_font).height() / 2; }

    // Draws `line` centred on the page with its top at `top`.
    void drawTotalLine(QPainter &painter, const QString &line, qreal top) const
    {
        const QFontMetricsF metrics(m_resultFont);
        const QString shown = metrics.elidedText(line, Qt::ElideLeft, m_width);
        painter.setFont(m_resultFont);
        painter.setPen(m_resultColor);
        painter.drawText(QPointF((m_width - metrics.horizontalAdvance(shown)) / 2, top + metrics.ascent()),
                         shown);
    }

    void drawSeparator(QPainter &painter, qreal top, qreal bottom) const
    {
        if (!m_separatorColor.isValid() || m_separatorColor.alpha() == 0 || bottom <= top)
            return;
        painter.setPen(QPen(m_separatorColor, 1));
        painter.drawLine(QPointF(m_columnLeft, top), QPointF(m_columnLeft, bottom));
    }

private:
    // Between the end of a line and a result on paper, so that they never read as one.
    static constexpr qreal resultGap = 18;

    const TextStorage &m_storage;
    const QString &m_text;
    QFont m_font;
    ParagraphStyle m_style;
    QSizeF m_inset;
    QList<RowResult> m_results;
    QFont m_resultFont;
    QColor m_resultColor;
    QColor m_separatorColor;
    qreal m_width;
    qreal m_height;
    qreal m_columnLeft = 0;
    qreal m_resultRight = 0;
    qreal m_resultRoom = 0;
    qreal m_containerWidth = 1;
    // Where each paragraph starts in the text; the last entry is where one after the last would.
    QList<qsizetype> m_starts;
};

CalculatorPrintOperation::CalculatorPrintOperation(QObject *view, std::function<PrintedView()> read)
    : m_view(view), m_read(std::move(read))
{
    m_printInfo.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(72, 90, 72, 90), QPageLayout::Point);
}

CalculatorPrintOperation::~CalculatorPrintOperation() = default;

QList<CalculatorPrintOperation::Page> CalculatorPrintOperation::paginate(const Typesetter &typesetter) const
{
    QList<Page> pages(1);
    qreal y = typesetter.pageTop();
    for (int paragraph = 0; paragraph < typesetter.paragraphCount(); ++paragraph) {
        const std::unique_ptr<QTextLayout> layout = typesetter.layout(paragraph);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const qreal height = layout->lineAt(i).height();
            Page *page = &pages.last();
            // A line that does not fit whole starts the next page; a page holds at least one line.
            if (y + height > typesetter.pageBottom() && !page->placements.isEmpty()) {
                pages.append(Page());
                page = &pages.last();
                y = typesetter.pageTop();
            }
            if (page->placements.isEmpty() || page->placements.last().paragraph != paragraph)
                page->placements.append(Placement{paragraph, i, 0, y});
            ++page->placements.last().lineCount;
            page->contentBottom = y + height;
            y += height + typesetter.lineSpacing();
        }
        y += typesetter.paragraphSpacing();
    }
    if (!m_totalLine.isEmpty()) {
        Page *page = &pages.last();
        qreal top = page->placements.isEmpty() ? typesetter.pageTop()
                                               : page->contentBottom + typesetter.totalLineGap();
        if (top + typesetter.totalLineHeight() > typesetter.pageBottom() && !page->placements.isEmpty()) {
            pages.append(Page());
            page = &pages.last();
            top = typesetter.pageTop();
        }
        page->totalTop = top;
    }
    return pages;
}

void CalculatorPrintOperation::drawPage(QPainter &painter, const Typesetter &typesetter,
                                        const Page &page) const
{
    const QRectF printable = m_printInfo.printableRect();
    qreal shift = 0;
    const std::optional<qreal> firstTop =
        page.placements.isEmpty() ? page.totalTop : std::optional<qreal>(page.placements.first().top);
    if (m_printInfo.verticallyCentered && firstTop) {
        const qreal bottom =
            page.totalTop ? *page.totalTop + typesetter.totalLineHeight() : page.contentBottom;
        const qreal used = bottom - *firstTop;
        shift = std::max<qreal>((typesetter.pageBottom() - typesetter.pageTop() - used) / 2, 0) -
                (*firstTop - typesetter.pageTop());
    }
    painter.save();
    painter.translate(printable.topLeft() + QPointF(0, shift));
    if (!page.placements.isEmpty())
        typesetter.drawSeparator(painter, page.placements.first().top, page.contentBottom);
    for (const Placement &placement : page.placements) {
        // Text in the default colour has no format of its own: it takes the pen.
        painter.setPen(typesetter.defaultTextColor());
        const std::unique_ptr<QTextLayout> layout = typesetter.layout(placement.paragraph);
        const qreal firstY = layout->lineAt(placement.firstLine).y();
        const int end = placement.firstLine + placement.lineCount;
        for (int i = placement.firstLine; i < end; ++i)
            layout->lineAt(i).draw(&painter, QPointF(0, placement.top - firstY));
        // The result goes with the paragraph's last line.
        if (end == layout->lineCount()) {
            const QTextLine last = layout->lineAt(end - 1);
            typesetter.drawResult(painter, placement.paragraph,
                                  placement.top - firstY + last.y() + last.ascent());
        }
    }
    if (page.totalTop)
        typesetter.drawTotalLine(painter, m_totalLine, *page.totalTop);
    painter.restore();
}

int CalculatorPrintOperation::pageCount() const
{
    if (!m_view)
        return 0;
    const Typesetter typesetter(m_read(), m_printInfo.printableRect());
    return int(paginate(typesetter).size());
}

bool CalculatorPrintOperation::drawPage(QPainter &painter, int page) const
{
    if (!m_view)
        return false;
    const Typesetter typesetter(m_read(), m_printInfo.printableRect());
    const QList<Page> pages = paginate(typesetter);
    if (page < 0 || page >= pages.size())
        return false;
    drawPage(painter, typesetter, pages.at(page));
    return true;
}

bool CalculatorPrintOperation::run(QPrinter &printer) const
{
    if (!m_view)
        return false;
    // The layout first: setting one switches full-page mode off again. In full-page mode the
    // painter's origin is the sheet's corner and the margins are applied here, once.
    printer.setPageLayout(m_printInfo.pageLayout);
    printer.setFullPage(true);
    const Typesetter typesetter(m_read(), m_printInfo.printableRect());
    const QList<Page> pages = paginate(typesetter);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const qreal scale = printer.resolution() / 72.0;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        if (page > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, typesetter, pages.at(page));
        painter.restore();
    }
    return painter.end();
}

bool CalculatorPrintOperation::runModal(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_printInfo.pageLayout);
    if (!m_outputFileName.isEmpty()) {
        printer.setDocName(QFileInfo(m_outputFileName).completeBaseName());
        printer.setOutputFileName(m_outputFileName);
        // The file is what "Print to file" proposes: a printer, where there is one, stays the choice
        // the dialog opens with (the name is kept for the file).
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CalculatorPrintOperation chosen(m_view, m_read);
    chosen.m_printInfo = m_printInfo;
    chosen.m_totalLine = m_totalLine;
    chosen.m_outputFileName = m_outputFileName;
    chosen.m_printInfo.pageLayout = printer.pageLayout();
    return chosen.run(printer);
}

} // namespace zaltview
