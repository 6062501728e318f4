// Whole documents through the engine, compared byte for byte with their reviewed expectations:
// each documents/<topic>.txt has a <topic>.expected written by tools/regenerate-golden.sh (the
// zalt-eval output) and optionally <topic>.args with zalt-eval options after "--locale en_US"
// (files and folders named relative to the documents folder). Both run the document through the
// same DocumentRunner. benchmark.txt is the benchmark document (bench/data/mixed-1000.txt).
//
// A document must read the same however the calculator came to it: first in a fresh
// calculator, again from the per-line cache, after other texts have filled the cache with
// results under other variables, and typed in line by line. Speed work (incremental runs,
// shared caches) must never change a result; a ruling that changes one on purpose regenerates
// the expectations with tools/regenerate-golden.sh, and every changed line is read.
#include "Interface/DocumentRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "../evaluation/Respacing.h"

namespace {

const char *const kRegenerate =
    "if a ruling changed this on purpose: tools/regenerate-golden.sh, then read git diff";

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

struct GoldenDocument {
    QString name;
    QString text;
    QString expected;
    // The zalt-eval options tools/regenerate-golden.sh runs the document with.
    QStringList arguments;
};

std::vector<GoldenDocument> goldenDocuments()
{
    const QDir dir(QStringLiteral(ZALT_GOLDEN_DIR));
    std::vector<GoldenDocument> documents;
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString base = dir.filePath(name.chopped(4));
        const QString arguments =
            QStringLiteral("--locale en_US ") + readText(base + QStringLiteral(".args"));
        documents.push_back(
            {name, readText(dir.filePath(name)), readText(base + QStringLiteral(".expected")),
             arguments.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)});
    }
    return documents;
}

// A runner set up as zalt-eval sets one up for the document; the default locale stays set until
// the test resets it. Failures are reported, and then the pointer is empty.
std::unique_ptr<zalt::DocumentRunner> runnerFor(const GoldenDocument &document)
{
    const std::optional<zalt::DocumentRunOptions> options =
        zalt::DocumentRunOptions::parse(document.arguments, QDir(QStringLiteral(ZALT_GOLDEN_DIR)));
    if (!options) {
        ADD_FAILURE() << "unusable options: " << document.arguments.join(u' ').toStdString();
        return nullptr;
    }
    QString error;
    std::unique_ptr<zalt::DocumentRunner> runner = zalt::DocumentRunner::make(*options, &error);
    if (!runner)
        ADD_FAILURE() << error.toStdString();
    return runner;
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
        if (actualLines.value(i) != expectedLines.value(i) || i >= actualLines.size() ||
            i >= expectedLines.size()) {
            if (first < 0)
                first = i;
            ++differing;
        }
    }
    ADD_FAILURE() << differing << " report line(s) differ; the first, line " << (first + 1)
                  << ":\n  expected " << expectedLines.value(first).toStdString() << "\n  actual   "
                  << actualLines.value(first).toStdString() << "\n"
                  << kRegenerate;
}

class GoldenDocumentsTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Runs `body` with a fresh runner for every document.
    void forEachDocument(const std::function<void(const GoldenDocument &, zalt::DocumentRunner &)> &body)
    {
        const std::vector<GoldenDocument> documents = goldenDocuments();
        ASSERT_FALSE(documents.empty());
        for (const GoldenDocument &document : documents) {
            SCOPED_TRACE(document.name.toStdString());
            ASSERT_FALSE(document.expected.isEmpty()) << "missing expectation; " << kRegenerate;
            const std::unique_ptr<zalt::DocumentRunner> runner = runnerFor(document);
            if (runner)
                body(document, *runner);
        }
    }

    static QString report(zalt::DocumentRunner &runner, const QString &text)
    {
        return QString::fromUtf8(runner.report(text));
    }
};

} // namespace

TEST_F(GoldenDocumentsTest, EveryDocumentMatchesItsExpectation)
{
    forEachDocument([](const GoldenDocument &document, zalt::DocumentRunner &runner) {
        expectSameReport(report(runner, document.text), document.expected);
    });
}

TEST_F(GoldenDocumentsTest, EveryDocumentReadsTheSameFromTheCache)
{
    forEachDocument([](const GoldenDocument &document, zalt::DocumentRunner &runner) {
        runner.calculate(document.text);
        SCOPED_TRACE("second run, every line cached");
        expectSameReport(report(runner, document.text), document.expected);
    });
}

// The reversed document uses every variable before it is defined and sees other previous
// results and totals; its results fill the cache under the same line texts.
TEST_F(GoldenDocumentsTest, EveryDocumentReadsTheSameAfterOtherTexts)
{
    forEachDocument([](const GoldenDocument &document, zalt::DocumentRunner &runner) {
        QStringList lines = document.text.split(QLatin1Char('\n'));
        runner.calculate(document.text);
        std::reverse(lines.begin(), lines.end());
        runner.calculate(lines.join(QLatin1Char('\n')));
        lines.removeAt(lines.size() / 2);
        runner.calculate(lines.join(QLatin1Char('\n')));
        SCOPED_TRACE("after the reversed document");
        expectSameReport(report(runner, document.text), document.expected);
    });
}

// As an editor sends it while the user types: every prefix of whole lines, the last one
// without its line end, then the document.
TEST_F(GoldenDocumentsTest, EveryDocumentReadsTheSameTypedLineByLine)
{
    forEachDocument([](const GoldenDocument &document, zalt::DocumentRunner &runner) {
        for (qsizetype end = document.text.indexOf(QLatin1Char('\n')); end >= 0;
             end = document.text.indexOf(QLatin1Char('\n'), end + 1))
            runner.calculate(document.text.first(end));
        SCOPED_TRACE("typed line by line");
        expectSameReport(report(runner, document.text), document.expected);
    });
}

// Every line that holds a number and shows nothing says why, and no line that shows a result
// does: the reason is what anyone debugging a line reaches for first.
TEST_F(GoldenDocumentsTest, EveryLineWithANumberThatShowsNothingSaysWhy)
{
    forEachDocument([](const GoldenDocument &document, zalt::DocumentRunner &) {
        for (const QString &line : document.expected.split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (!object.contains(QStringLiteral("line")))
                continue;
            SCOPED_TRACE(object.value(QStringLiteral("text")).toString().toStdString());
            const bool shown = !object.value(QStringLiteral("result")).toString().isEmpty();
            const QJsonArray pieces = object.value(QStringLiteral("pieces")).toArray();
            const bool holdsNumber = std::any_of(pieces.begin(), pieces.end(), [](const QJsonValue &piece) {
                return piece.toArray().at(1).toString() == QStringLiteral("num");
            });
            const QString why = object.value(QStringLiteral("why")).toString();
            if (shown) {
                EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            } else if (holdsNumber) {
                EXPECT_FALSE(why.isEmpty());
            }
        }
    });
}

// Every line reads the same with the white space around its operator marks taken out and
// doubled (Respacing.h says which marks): a rule written for a word ("X-ray") must not change a
// calculation ("10 km-5 km"). The whole document is respaced at once and each line compared with
// its expectation.
TEST_F(GoldenDocumentsTest, EveryLineReadsTheSameWithItsOperatorsRespaced)
{
    forEachDocument([](const GoldenDocument &document, zalt::DocumentRunner &runner) {
        const QStringList lines = document.text.split(u'\n');
        QMap<qsizetype, QJsonObject> expected;
        QMap<qsizetype, QSet<qsizetype>> marks;
        for (const QString &line : document.expected.split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (!object.contains(QStringLiteral("line")))
                continue;
            const qsizetype index = object.value(QStringLiteral("line")).toInteger() - 1;
            QList<zalt::testing::ReadPiece> pieces;
            for (const QJsonValue &piece : object.value(QStringLiteral("pieces")).toArray()) {
                const QJsonArray pair = piece.toArray();
                pieces.append({pair.at(0).toString(),
                               pair.at(1).isNull() ? std::nullopt : std::optional(pair.at(1).toString())});
            }
            expected.insert(index, object);
            marks.insert(index, zalt::testing::respacedMarks(pieces));
        }
        for (const QStringView gap : {QStringView(), QStringView(u"  ")}) {
            QStringList respacedLines = lines;
            for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
                if (!it.value().isEmpty() && it.key() < respacedLines.size())
                    respacedLines[it.key()] = zalt::testing::respaced(lines.at(it.key()), it.value(), gap);
            }
            const QString text = respacedLines.join(u'\n');
            for (const QString &line : report(runner, text).split(u'\n', Qt::SkipEmptyParts)) {
                const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
                const qsizetype index = object.value(QStringLiteral("line")).toInteger() - 1;
                if (!object.contains(QStringLiteral("line")) || marks.value(index).isEmpty())
                    continue;
                SCOPED_TRACE(("respaced: " + object.value(QStringLiteral("text")).toString()).toStdString());
                const QJsonObject &written = expected[index];
                EXPECT_EQ(object.value(QStringLiteral("result")).toString().toStdString(),
                          written.value(QStringLiteral("result")).toString().toStdString());
                EXPECT_EQ(object.value(QStringLiteral("why")).toString().toStdString(),
                          written.value(QStringLiteral("why")).toString().toStdString());
            }
        }
    });
}
