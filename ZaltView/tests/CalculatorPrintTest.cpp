// Printing a calculator view: pages, what a page shows, and a PDF written to a temporary folder.
#include "ViewTestSupport.h"
#include "ZaltView/CalculatorPrintOperation.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace zaltview;

namespace {

// Page `page` drawn at one pixel per point.
QImage drawnPage(const CalculatorPrintOperation &operation, int page)
{
    QImage image(operation.printInfo().paperSize().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    operation.drawPage(painter, page);
    painter.end();
    return image;
}

int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

int pdfPageCount(const QByteArray &pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
               pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("%1 * 2").arg(i));
    return lines.join(u'\n');
}

} // namespace

TEST(CalculatorPrint, WritesAPdfWithTheTextAndItsResults)
{
    const auto view = viewtest::makeView(400, 300);
    view->setText(QStringLiteral("2+2\n3*3"));
    view->setResults({"4", "9"});
    const auto operation = view->buildPrintOperation();
    ASSERT_EQ(operation->pageCount(), 1);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("calculation.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    EXPECT_TRUE(operation->run(printer));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(pdfPageCount(pdf), 1);
}

TEST(CalculatorPrint, APageShowsTheResultLabelsAndTheSeparatorUnlessHidden)
{
    const auto view = viewtest::makeView(400, 300);
    view->setText(QStringLiteral("2+2\n3*3"));
    view->setResults({"4", "9"});
    view->setAutohideSeparator(false);
    // Paper shows no selection (nor caret).
    view->calcTextView()->setFocus();
    view->setSelectedRange({0, 5});
    const auto operation = view->buildPrintOperation();
    const CalculatorTheme &theme = *view->theme();

    QImage page = drawnPage(*operation, 0);
    EXPECT_GT(pixelsOf(page, theme.resultColor), 0);
    EXPECT_EQ(pixelsOf(page, theme.selectionBackgroundColor), 0);
    // The separator's line, where it stands in the view: the text view is centred on the sheet.
    const QRectF printable = operation->printInfo().printableRect();
    const int lineX = int(printable.left() + (printable.width() - 400) / 2 +
                          view->resultsSeparatorView()->x() + view->resultsSeparatorView()->lineX());
    int separatorPixels = 0;
    for (int x = lineX - 1; x <= lineX + 1; ++x)
        separatorPixels += pixelsOf(page.copy(x, 0, 1, page.height()), theme.separatorColor);
    EXPECT_GT(separatorPixels, 10);
    EXPECT_EQ(separatorPixels, pixelsOf(page, theme.separatorColor));
    EXPECT_EQ(view->calcTextView()->selectedRange(), (zalt::TextRange{0, 5}));
    // Only inside the printable area.
    const QRect outside(0, 0, page.width(), int(operation->printInfo().printableRect().top()));
    EXPECT_EQ(pixelsOf(page.copy(outside), Qt::white), outside.width() * outside.height());

    view->setResultsSeparatorHidden(true);
    page = drawnPage(*operation, 0);
    EXPECT_EQ(pixelsOf(page, theme.separatorColor), 0);
    EXPECT_GT(pixelsOf(page, theme.resultColor), 0);
    EXPECT_FALSE(operation->drawPage(*std::make_unique<QPainter>(&page), 1));
}

TEST(CalculatorPrint, ALongTextBreaksIntoPagesBetweenLines)
{
    const auto view = viewtest::makeView(400, 300);
    view->setText(numberedLines(150));
    const auto operation = view->buildPrintOperation();
    const QList<qreal> tops = operation->pageTops();
    ASSERT_GT(tops.size(), 1);
    EXPECT_EQ(tops.first(), 0);
    const QList<qreal> lineTops = view->calcTextView()->calcLayoutManager()->lineTops();
    const qreal pageHeight = operation->printInfo().printableRect().height();
    for (qsizetype i = 1; i < tops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lineTops.contains(tops.at(i)));
        EXPECT_LE(tops.at(i) - tops.at(i - 1), pageHeight);
    }
    // The visible part of the view is unchanged by printing.
    view->calcTextView()->verticalScrollBar()->setValue(200);
    const QRect before = view->calcTextView()->geometry();
    drawnPage(*operation, 1);
    EXPECT_EQ(view->calcTextView()->geometry(), before);
    EXPECT_EQ(view->calcTextView()->verticalScrollBar()->value(), 200);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(operation->run(printer));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageCount(file.readAll()), tops.size());
}

TEST(CalculatorPrint, AnOffScreenViewWithThePrintThemePrints)
{
    viewtest::application();
    // The application prints a view that is never shown, carrying the print theme.
    CalculatorView view;
    view.setFontMetricsAdjusted(false);
    view.resize(400, 200);
    view.applyTheme(CalculatorTheme::printTheme());
    view.setText(QStringLiteral("10 kg in g"));
    view.setResults({"10,000 g"});
    const auto operation = view.buildPrintOperation();
    const QImage page = drawnPage(*operation, 0);
    EXPECT_GT(pixelsOf(page, Qt::black), 20);
    EXPECT_FALSE(view.testAttribute(Qt::WA_WState_Visible) && !view.testAttribute(Qt::WA_DontShowOnScreen));
}
