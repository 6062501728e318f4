// Whole documents through the engine, compared byte for byte with their reviewed expectations:
// each documents/<topic>.txt has a <topic>.expected written by tools/regenerate-golden.sh (the
// zalt-eval output) and optionally <topic>.args with zalt-eval options (default: --locale en_US;
// also --precision N, --now ISO-8601, --tz IANA-ZONE, --rates FILE and --crypto FILE with rates
// feed files, and --extensions DIR with a folder of extension scripts, all named relative to the
// documents folder). benchmark.txt is the benchmark document (bench/data/mixed-1000.txt).
//
// A document must read the same however the calculator came to it: first in a fresh
// calculator, again from the per-line cache, after other texts have filled the cache with
// results under other variables, and typed in line by line. Speed work (incremental runs,
// shared caches) must never change a result; a ruling that changes one on purpose regenerates
// the expectations with tools/regenerate-golden.sh, and every changed line is read.
#include "Calculator.h"
#include "CalculatorBuilder.h"
#include "DocumentReport.h"

#include "Platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

namespace {

const char *const kRegenerate = "if a ruling changed this on purpose: tools/regenerate-golden.sh, then read git diff";

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

struct Options {
    int precision = -1;
    QString locale = QStringLiteral("en_US");
    QString now;
    QString zone;
    QString ratesFile;
    QString cryptoFile;
    QString extensions;
};

Options parseArgs(const QString &args)
{
    Options options;
    const QStringList words = args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (words.at(i) == QLatin1String("--precision"))
            options.precision = words.at(++i).toInt();
        else if (words.at(i) == QLatin1String("--locale"))
            options.locale = words.at(++i);
        else if (words.at(i) == QLatin1String("--now"))
            options.now = words.at(++i);
        else if (words.at(i) == QLatin1String("--tz"))
            options.zone = words.at(++i);
        else if (words.at(i) == QLatin1String("--rates"))
            options.ratesFile = words.at(++i);
        else if (words.at(i) == QLatin1String("--crypto"))
            options.cryptoFile = words.at(++i);
        else if (words.at(i) == QLatin1String("--extensions"))
            options.extensions = words.at(++i);
    }
    return options;
}

struct GoldenDocument {
    QString name;
    QString text;
    QString expected;
    Options options;
};

std::vector<GoldenDocument> goldenDocuments()
{
    const QDir dir(QStringLiteral(ZALT_GOLDEN_DIR));
    std::vector<GoldenDocument> documents;
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString base = dir.filePath(name.chopped(4));
        documents.push_back({name, readText(dir.filePath(name)), readText(base + QStringLiteral(".expected")),
                             parseArgs(readText(base + QStringLiteral(".args")))});
    }
    return documents;
}

// A calculator set up as zalt-eval sets one up for `options`; the default locale stays set
// until the test resets it. Failures are reported, and then the pointer is empty.
std::shared_ptr<zalt::Calculator> calculatorFor(const Options &options)
{
    const QDir dir(QStringLiteral(ZALT_GOLDEN_DIR));
    QLocale::setDefault(QLocale(options.locale));
    // No feeds and no downloads: rates come from the document's own files only.
    zalt::ZaltEngineOptions engineOptions;
    if (!options.now.isEmpty() || !options.zone.isEmpty()) {
        engineOptions.clock = platform::makeFixedClock(options.now, options.zone);
        if (!engineOptions.clock) {
            ADD_FAILURE() << "bad --now or --tz";
            return nullptr;
        }
    }
    auto calculator = std::make_shared<zalt::Calculator>(engineOptions);
    calculator->initialize();
    if (!options.extensions.isEmpty()) {
        const QString folder = dir.filePath(options.extensions);
        if (!QDir(folder).exists()) {
            ADD_FAILURE() << "no extensions folder " << folder.toStdString();
            return nullptr;
        }
        zalt::evaluateExtensionScripts(*calculator, folder);
    }
    for (const auto &[file, crypto] : {std::pair{options.ratesFile, false}, std::pair{options.cryptoFile, true}}) {
        QString error;
        if (!file.isEmpty() && !zalt::installRatesFile(*calculator, dir.filePath(file), crypto, &error)) {
            ADD_FAILURE() << file.toStdString() << ": " << error.toStdString();
            return nullptr;
        }
    }
    return calculator;
}

// The first report line that differs, and how many differ.
void expectSameReport(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return;
    const QStringList actualLines = actual.split(QLatin1Char('\n'));
    const QStringList expectedLines = expected.split(QLatin1Char('\n'));
    qsizetype first = -1;
    int differing = 0;
    for (qsizetype i = 0; i < std::max(actualLines.size(), expectedLines.size()); ++i) {
        if (actualLines.value(i) != expectedLines.value(i) || i >= actualLines.size() || i >= expectedLines.size()) {
            if (first < 0)
                first = i;
            ++differing;
        }
    }
    ADD_FAILURE() << differing << " report line(s) differ; the first, line " << (first + 1) << ":\n  expected "
                  << expectedLines.value(first).toStdString() << "\n  actual   "
                  << actualLines.value(first).toStdString() << "\n"
                  << kRegenerate;
}

class GoldenDocumentsTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Runs `body` with a fresh calculator for every document.
    void forEachDocument(const std::function<void(const GoldenDocument &, zalt::Calculator &)> &body)
    {
        const std::vector<GoldenDocument> documents = goldenDocuments();
        ASSERT_FALSE(documents.empty());
        for (const GoldenDocument &document : documents) {
            SCOPED_TRACE(document.name.toStdString());
            ASSERT_FALSE(document.expected.isEmpty()) << "missing expectation; " << kRegenerate;
            const std::shared_ptr<zalt::Calculator> calculator = calculatorFor(document.options);
            if (!calculator)
                continue;
            body(document, *calculator);
            calculator->stop();
        }
    }

    static QString report(zalt::Calculator &calculator, const QString &text, const Options &options)
    {
        return QString::fromUtf8(zalt::documentReport(calculator, text, options.precision));
    }

    // A run whose results are not looked at, with the context documentReport gives a run.
    static void calculate(zalt::Calculator &calculator, const QString &text, const Options &options)
    {
        auto context = std::make_shared<zalt::Context>();
        if (options.precision >= 0)
            context->setPrecision(options.precision);
        std::lock_guard lock(calculator.engineLock());
        calculator.calculate(text, context);
    }
};

} // namespace

TEST_F(GoldenDocumentsTest, EveryDocumentMatchesItsExpectation)
{
    forEachDocument([](const GoldenDocument &document, zalt::Calculator &calculator) {
        expectSameReport(report(calculator, document.text, document.options), document.expected);
    });
}

TEST_F(GoldenDocumentsTest, EveryDocumentReadsTheSameFromTheCache)
{
    forEachDocument([](const GoldenDocument &document, zalt::Calculator &calculator) {
        calculate(calculator, document.text, document.options);
        SCOPED_TRACE("second run, every line cached");
        expectSameReport(report(calculator, document.text, document.options), document.expected);
    });
}

// The reversed document uses every variable before it is defined and sees other previous
// results and totals; its results fill the cache under the same line texts.
TEST_F(GoldenDocumentsTest, EveryDocumentReadsTheSameAfterOtherTexts)
{
    forEachDocument([](const GoldenDocument &document, zalt::Calculator &calculator) {
        QStringList lines = document.text.split(QLatin1Char('\n'));
        calculate(calculator, document.text, document.options);
        std::reverse(lines.begin(), lines.end());
        calculate(calculator, lines.join(QLatin1Char('\n')), document.options);
        lines.removeAt(lines.size() / 2);
        calculate(calculator, lines.join(QLatin1Char('\n')), document.options);
        SCOPED_TRACE("after the reversed document");
        expectSameReport(report(calculator, document.text, document.options), document.expected);
    });
}

// As an editor sends it while the user types: every prefix of whole lines, the last one
// without its line end, then the document.
TEST_F(GoldenDocumentsTest, EveryDocumentReadsTheSameTypedLineByLine)
{
    forEachDocument([](const GoldenDocument &document, zalt::Calculator &calculator) {
        for (qsizetype end = document.text.indexOf(QLatin1Char('\n')); end >= 0;
             end = document.text.indexOf(QLatin1Char('\n'), end + 1))
            calculate(calculator, document.text.first(end), document.options);
        SCOPED_TRACE("typed line by line");
        expectSameReport(report(calculator, document.text, document.options), document.expected);
    });
}
