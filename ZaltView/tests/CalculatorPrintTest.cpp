// Printing a calculator view: written to PDF and read back as text with poppler's pdftotext, which
// is where lost, doubled or shifted lines and pages of pictures show; and drawn into an image for
// what only the ink shows (the separator, colours).
#include "ViewTestSupport.h"

#include "ZaltView/CalculatorPrintOperation.h"

#include <QFile>
#include <QFontMetricsF>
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

int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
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

// On paper as on screen: a result too wide for its column shows its short form, and only where
// there is none (or it is too wide too) loses its start to an ellipsis.
TEST(CalculatorPrint, AResultTooWideForItsColumnPrintsAsTheColumnShowsIt)
{
    const auto view = viewtest::makeView(400, 300);
    view->setResultPanelWidth(150);
    view->setText(QStringLiteral("first\nsecond\nthird"));
    const QString wide = QStringLiteral("111,222,333,444,555,666,777,888,999,000,123 kg");
    view->setRowResults(
        {{wide, QStringLiteral("1.112E38 kg")}, {wide, QString()}, {QStringLiteral("7"), {}}});
    const auto operation = view->buildPrintOperation();
    const QRectF printable = operation->printInfo().printableRect();
    const PrintedPdf pdf(*operation);
    ASSERT_TRUE(pdf.printed);

    const QStringList lines = pdf.text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("1.112E38 kg"))) << lines.at(0).toStdString();
    EXPECT_FALSE(lines.at(0).contains(QStringLiteral("…"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("…"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("000,123 kg")));
    EXPECT_FALSE(lines.at(1).contains(QStringLiteral("111,222")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("7")));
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
    view->textView()->setFocus();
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
    // One upright line between the text and the results, where the results column begins.
    const QRectF printable = operation->printInfo().printableRect();
    int lineX = -1;
    int separatorPixels = 0;
    for (int x = 0; x < page.width(); ++x) {
        const int pixels = pixelsOf(page.copy(x, 0, 1, page.height()), theme.separatorColor);
        if (pixels > separatorPixels) {
            separatorPixels = pixels;
            lineX = x;
        }
    }
    EXPECT_GT(separatorPixels, 10);
    EXPECT_GT(lineX, printable.left() + 30);
    EXPECT_LT(lineX, printable.right() - 10);
    EXPECT_EQ(view->textView()->selectedRange(), (zalt::TextRange{0, 5}));

    view->setResultsSeparatorHidden(true);
    page = drawnPage(*operation, 0);
    EXPECT_LT(pixelsOf(page, theme.separatorColor), 3);
    EXPECT_FALSE(operation->drawPage(*std::make_unique<QPainter>(&page), 1));
}

TEST(CalculatorPrint, TextOfNoColourOfItsOwnPrintsInTheTextColourAfterAResult)
{
    // Each result is drawn after its line: the line under it must not take the result's ink.
    const auto view = viewtest::makeView(400, 300);
    view->setText(QStringLiteral("2+2\nplain words"));
    view->setResults({"4", ""});
    const CalculatorTheme &theme = *view->theme();
    ASSERT_NE(theme.textColor, theme.resultColor);
    const auto operation = view->buildPrintOperation();
    const QImage page = drawnPage(*operation, 0);
    const QRectF printable = operation->printInfo().printableRect();
    const QImage textColumn = page.copy(
        QRectF(printable.left(), 0, printable.width() - view->resultPanelWidth() - 10, page.height())
            .toRect());
    EXPECT_GT(pixelsOf(textColumn, theme.textColor), 10);
    EXPECT_EQ(pixelsOf(textColumn, theme.resultColor), 0);
}

TEST(CalculatorPrint, TheTextRunsAsNearToTheRightMarginAsItsResultsLetIt)
{
    struct Row {
        const char *results;
        QStringList shown;
    };
    const QString wide = QStringLiteral("123,456,789,012.25 kg");
    const Row rows[] = {
        {"short results", {QString(), QStringLiteral("1,740")}},
        {"a wide result", {QString(), wide}},
        {"none", {QString(), QString()}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.results);
        const auto view = viewtest::makeView(400, 300);
        view->setText(QStringLiteral("This long line of plain words should run on to the right margin of the "
                                     "page before it wraps, and only then go on in the next printed line\n"
                                     "total"));
        view->setResults(row.shown);
        const auto operation = view->buildPrintOperation();
        const QRectF printable = operation->printInfo().printableRect();
        const PrintedPdf pdf(*operation);
        ASSERT_TRUE(pdf.printed);
        const QFontMetricsF metrics(view->resultViewController()->font());
        const qreal widest = std::max(metrics.horizontalAdvance(row.shown.last()), 0.0);
        qreal rightmostWord = 0;
        qreal resultLeft = printable.right();
        for (const PdfWord &word : pdf.words()) {
            if (row.shown.last().contains(word.text))
                resultLeft = std::min(resultLeft, word.box.left());
            else if (word.text != QLatin1String("total"))
                rightmostWord = std::max(rightmostWord, word.box.right());
        }
        // The words wrap within a word's width of where the results need room; never over them.
        const qreal column =
            std::min(view->resultPanelWidth(), widest > 0 ? widest + view->resultRightMargin() + 18 : 0);
        EXPECT_GT(rightmostWord, printable.right() - column - 60) << rightmostWord;
        EXPECT_LT(rightmostWord, printable.right() - column + 1);
        EXPECT_LT(rightmostWord, resultLeft);
    }
}

TEST(CalculatorPrint, TheTotalLineStandsUnderTheTextCenteredOnThePage)
{
    const auto view = viewtest::makeView(400, 300);
    struct Row {
        const char *document;
        int lines;
        bool pageOfItsOwn;
    };
    // One that leaves room on its page, and one whose page is full to the bottom.
    for (const Row &row : {Row{"short", 3, false}, Row{"filling its page", 0, true}}) {
        SCOPED_TRACE(row.document);
        int lines = row.lines;
        if (lines == 0) {
            // As many lines as fill the first page: one more starts a second.
            const auto probe = view->buildPrintOperation();
            do
                view->setText(NumberedDocument(++lines + 1, 0).text);
            while (probe->pageCount() == 1);
        }
        const NumberedDocument document(lines, 0);
        view->setText(document.text);
        view->setResults(document.results);
        const auto operation = view->buildPrintOperation();
        const int pagesOfText = operation->pageCount();
        operation->setTotalLine(QStringLiteral("Total: 12,345"));
        const PrintedPdf pdf(*operation);
        ASSERT_TRUE(pdf.printed);
        EXPECT_EQ(pdf.text().count(QStringLiteral("Total: 12,345")), 1);
        const QList<PdfWord> words = pdf.words();
        qreal lastLineBottom = 0;
        int lastLinePage = 0;
        QRectF total;
        int totalPage = -1;
        for (const PdfWord &word : words) {
            if (word.text == QLatin1String("Total:") || word.text == QLatin1String("12,345")) {
                total = total.isNull() ? word.box : total.united(word.box);
                totalPage = word.page;
            } else if (word.page > lastLinePage) {
                lastLinePage = word.page;
                lastLineBottom = word.box.bottom();
            } else if (word.page == lastLinePage) {
                lastLineBottom = std::max(lastLineBottom, word.box.bottom());
            }
        }
        // On the last page: under the last line, or at the top of a page of its own.
        EXPECT_EQ(totalPage, pdf.pages() - 1);
        if (row.pageOfItsOwn) {
            EXPECT_EQ(totalPage, pagesOfText);
            EXPECT_EQ(lastLinePage, pagesOfText - 1);
        } else {
            EXPECT_EQ(totalPage, lastLinePage);
            EXPECT_GT(total.top(), lastLineBottom);
        }
        const qreal pageCenter = operation->printInfo().paperSize().width() / 2;
        EXPECT_NEAR(total.center().x(), pageCenter, 2);
    }
}

TEST(CalculatorPrint, AnOffScreenViewWithThePrintThemePrints)
{
    zalttest::application();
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
