// Printing a calculator view: written to PDF and read back as text with poppler's pdftotext, which
// is where lost, doubled or shifted lines and pages of pictures show; and drawn into an image for
// what only the ink shows (the separator, colours).
#include "ViewTestSupport.h"

#include "ZaltView/CalculatorPrintOperation.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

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

// A word of a PDF page as pdftotext sees it, in points from the sheet's top-left corner.
struct PdfWord {
    QString text;
    int page = 0;
    QRectF box;
};

// Prints with an operation to a PDF file and reads it back with poppler's tools.
class PrintedPdf {
public:
    explicit PrintedPdf(const CalculatorPrintOperation &operation)
    {
        path = folder.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printed = operation.run(printer);
        size = QFileInfo(path).size();
    }

    // The output of a poppler tool on the file; fails the test when the tool is missing.
    QString tool(const QString &name, QStringList arguments) const
    {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) {
            ADD_FAILURE() << name.toStdString() << " is missing: ./build.sh installs poppler-utils";
            return {};
        }
        QProcess process;
        arguments << path;
        if (name != QLatin1String("pdfimages") && name != QLatin1String("pdfinfo"))
            arguments << QStringLiteral("-");
        process.start(program, arguments);
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Text in reading order with the page's layout kept: one row of print per output line.
    QString text() const { return tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}); }

    int pages() const
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool(QStringLiteral("pdfinfo"), {}));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QList<PdfWord> words() const
    {
        QList<PdfWord> words;
        QXmlStreamReader xml(tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}));
        int page = -1;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("page")) {
                ++page;
            } else if (xml.name() == QLatin1String("word")) {
                const QXmlStreamAttributes a = xml.attributes();
                const QPointF topLeft(a.value(QStringLiteral("xMin")).toDouble(),
                                      a.value(QStringLiteral("yMin")).toDouble());
                const QPointF bottomRight(a.value(QStringLiteral("xMax")).toDouble(),
                                          a.value(QStringLiteral("yMax")).toDouble());
                words.append({xml.readElementText(), page, QRectF(topLeft, bottomRight)});
            }
        }
        return words;
    }

    QTemporaryDir folder;
    QString path;
    bool printed = false;
    qint64 size = 0;
};

// Lines "L1 + 1" to "Ln + n" with the results "R1" to "Rn"; every `longEvery`-th line is long
// enough to wrap over several printed lines.
struct NumberedDocument {
    NumberedDocument(int count, int longEvery)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i) {
            QString line = QStringLiteral("L%1 + %1").arg(i);
            if (longEvery > 0 && i % longEvery == 0)
                line += QStringLiteral(" and some words that make this line wrap").repeated(4);
            lines.append(line);
            results.append(QStringLiteral("R%1").arg(i));
        }
        text = lines.join(u'\n');
    }
    QString text;
    QStringList results;
};

// How often each number follows `prefix` as a whole word in `text`.
QMap<int, int> occurrences(const QString &text, const QString &prefix)
{
    QMap<int, int> counts;
    const QRegularExpression word(QStringLiteral("\\b%1(\\d+)\\b").arg(prefix));
    for (auto it = word.globalMatch(text); it.hasNext();)
        ++counts[it.next().captured(1).toInt()];
    return counts;
}

} // namespace

TEST(CalculatorPrint, EveryLineAndResultIsPrintedOnceAsTextBesideEachOther)
{
    const auto view = viewtest::makeView(400, 300);
    const NumberedDocument document(300, 23);
    view->setText(document.text);
    view->setResults(document.results);
    const auto operation = view->buildPrintOperation();
    const int pages = operation->pageCount();
    ASSERT_GE(pages, 4);

    const PrintedPdf pdf(*operation);
    ASSERT_TRUE(pdf.printed);
    EXPECT_EQ(pdf.pages(), pages);
    const QString text = pdf.text();
    const QMap<int, int> lines = occurrences(text, QStringLiteral("L"));
    const QMap<int, int> results = occurrences(text, QStringLiteral("R"));
    for (int i = 1; i <= 300; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines.value(i), 1);
        EXPECT_EQ(results.value(i), 1);
    }
    EXPECT_EQ(lines.size(), 300);
    EXPECT_EQ(results.size(), 300);
    // A line that does not wrap has its result on the same printed row.
    for (const QString &row : text.split(u'\n')) {
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^\\s*L(\\d+) \\+ \\1\\s+R(\\d+)\\s*$")).match(row);
        if (line.hasMatch()) {
            EXPECT_EQ(line.captured(1), line.captured(2)) << row.toStdString();
        }
    }
    EXPECT_GT(text.count(QRegularExpression(QStringLiteral("^\\s*L\\d+ \\+ \\d+\\s+R\\d+\\s*$"),
                                            QRegularExpression::MultilineOption)),
              250);
}

TEST(CalculatorPrint, PagesAreVectorTextOfAFewKilobytes)
{
    const auto view = viewtest::makeView(400, 300);
    const NumberedDocument document(200, 0);
    view->setText(document.text);
    view->setResults(document.results);
    const auto operation = view->buildPrintOperation();
    const PrintedPdf pdf(*operation);
    ASSERT_TRUE(pdf.printed);
    const int pages = pdf.pages();
    ASSERT_GE(pages, 3);
    // No picture anywhere: the header of the list and nothing else.
    EXPECT_EQ(pdf.tool(QStringLiteral("pdfimages"), {QStringLiteral("-list")}).trimmed().count(u'\n'), 1);
    // The fonts are embedded once (as subsets); each page adds its text.
    EXPECT_LT(pdf.size / pages, 8 * 1024) << pdf.size << " bytes for " << pages << " pages";
}

TEST(CalculatorPrint, ResultsEndAtTheRightMarginAndTextStartsAtTheLeftOne)
{
    const auto view = viewtest::makeView(300, 200);
    view->setResultRightMargin(6);
    const NumberedDocument document(120, 0);
    view->setText(document.text);
    view->setResults(document.results);
    const auto operation = view->buildPrintOperation();
    operation->printInfo().verticallyCentered = false;
    const QRectF printable = operation->printInfo().printableRect();
    const PrintedPdf pdf(*operation);
    ASSERT_TRUE(pdf.printed);

    int results = 0;
    int lines = 0;
    for (const PdfWord &word : pdf.words()) {
        SCOPED_TRACE(word.text.toStdString());
        EXPECT_GE(word.box.top(), printable.top() - 1);
        EXPECT_LE(word.box.bottom(), printable.bottom() + 1);
        if (word.text.startsWith(u'R')) {
            ++results;
            EXPECT_NEAR(word.box.right(), printable.right() - 6, 1);
        } else if (word.text.startsWith(u'L')) {
            ++lines;
            EXPECT_NEAR(word.box.left(), printable.left() + view->textContainerInset().width(), 1.5);
        }
    }
    EXPECT_EQ(results, 120);
    EXPECT_EQ(lines, 120);
}

TEST(CalculatorPrint, AResultTooWideForItsColumnLosesItsStartToAnEllipsis)
{
    const auto view = viewtest::makeView(400, 300);
    view->setResultPanelWidth(150);
    view->setText(QStringLiteral("first\nsecond"));
    const QString wide = QStringLiteral("111,222,333,444,555,666,777,888,999,000,123 kg");
    view->setResults({wide, QStringLiteral("7")});
    const auto operation = view->buildPrintOperation();
    const QRectF printable = operation->printInfo().printableRect();
    const PrintedPdf pdf(*operation);
    ASSERT_TRUE(pdf.printed);

    const QString text = pdf.text();
    EXPECT_TRUE(text.contains(QStringLiteral("…"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("000,123 kg")));
    EXPECT_FALSE(text.contains(QStringLiteral("111,222")));
    for (const PdfWord &word : pdf.words()) {
        if (word.text.contains(u'…') || word.text == QLatin1String("kg")) {
            EXPECT_GE(word.box.left(), printable.right() - view->resultPanelWidth() - 1)
                << word.text.toStdString();
        }
    }
}

TEST(CalculatorPrint, APageShowsTheSeparatorOnlyWhereTheViewShowsIt)
{
    const auto view = viewtest::makeView(400, 300);
    view->setText(QStringLiteral("2+2\n3*3"));
    view->setResults({"4", "9"});
    // Paper shows no selection (nor caret), and printing leaves the view's selection alone.
    view->calcTextView()->setFocus();
    view->setSelectedRange({0, 5});
    const auto operation = view->buildPrintOperation();
    const CalculatorTheme &theme = *view->theme();

    view->setAutohideSeparator(true);
    view->resultsSeparatorView()->setAlphaValue(0);
    QImage page = drawnPage(*operation, 0);
    EXPECT_EQ(pixelsOf(page, theme.separatorColor), 0);
    EXPECT_GT(pixelsOf(page, theme.resultColor), 0);
    EXPECT_EQ(pixelsOf(page, theme.selectionBackgroundColor), 0);

    view->setAutohideSeparator(false);
    view->resultsSeparatorView()->setAlphaValue(1);
    page = drawnPage(*operation, 0);
    const QRectF printable = operation->printInfo().printableRect();
    const int lineX = int(printable.right() - view->resultPanelWidth());
    int separatorPixels = 0;
    for (int x = lineX - 1; x <= lineX + 1; ++x)
        separatorPixels += pixelsOf(page.copy(x, 0, 1, page.height()), theme.separatorColor);
    EXPECT_GT(separatorPixels, 10);
    EXPECT_EQ(view->calcTextView()->selectedRange(), (zalt::TextRange{0, 5}));

    view->setResultsSeparatorHidden(true);
    page = drawnPage(*operation, 0);
    EXPECT_LT(pixelsOf(page, theme.separatorColor), 3);
    EXPECT_FALSE(operation->drawPage(*std::make_unique<QPainter>(&page), 1));
}

TEST(CalculatorPrint, AnOffScreenViewWithThePrintThemePrints)
{
    viewtest::application();
    // The application prints a view that is never shown, carrying the print theme.
    CalculatorView view;
    view.setFontMetricsAdjusted(false);
    view.resize(400, 200);
    view.applyTheme(CalculatorTheme::printTheme());
    view.setText(QStringLiteral("10 kg in g\n\n3*4-1"));
    view.setResults({"10,000 g", "", "11"});
    const auto operation = view.buildPrintOperation();
    EXPECT_EQ(operation->pageCount(), 1);
    const QImage page = drawnPage(*operation, 0);
    EXPECT_GT(pixelsOf(page, Qt::black), 20);
    EXPECT_FALSE(view.isVisible());

    const PrintedPdf pdf(*operation);
    ASSERT_TRUE(pdf.printed);
    const QString text = pdf.text();
    // Paper shows the signs the screen shows; the results are there once.
    EXPECT_TRUE(text.contains(QStringLiteral("3×4−1"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("10,000 g")), 1);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b11\\b"))), 1);
}

TEST(CalculatorPrint, AnEmptyTextPrintsOneBlankPage)
{
    const auto view = viewtest::makeView(400, 300);
    const auto operation = view->buildPrintOperation();
    EXPECT_EQ(operation->pageCount(), 1);
    const PrintedPdf pdf(*operation);
    EXPECT_TRUE(pdf.printed);
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_TRUE(pdf.text().trimmed().isEmpty());
}
