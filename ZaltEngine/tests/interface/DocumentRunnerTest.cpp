// The runner behind zalt-eval and the golden documents: its options, and the engine's own
// loaders reached through it, so that a document can be checked against a server from outside.
#include "Interface/DocumentRunner.h"

#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include "../geo/GeoTestSupport.h"
#include "../rates/RatesTestSupport.h"

using namespace zalt;

namespace {

const QString kRatesPath = QStringLiteral("/rates.json");

// The "result" of each report line, in order.
QStringList resultsOf(const QByteArray &report)
{
    QStringList results;
    for (const QByteArray &line : report.split('\n')) {
        const qsizetype at = line.indexOf("\"result\": \"");
        if (at >= 0) {
            const qsizetype start = at + 11;
            results.append(QString::fromUtf8(line.mid(start, line.indexOf('"', start) - start)));
        }
    }
    return results;
}

class DocumentRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { enginetest::coreApplication(); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    std::unique_ptr<DocumentRunner> runner(const QStringList &arguments)
    {
        const std::optional<DocumentRunOptions> options = DocumentRunOptions::parse(arguments, QDir());
        EXPECT_TRUE(options);
        QString error;
        std::unique_ptr<DocumentRunner> made = options ? DocumentRunner::make(*options, &error) : nullptr;
        EXPECT_TRUE(made) << error.toStdString();
        return made;
    }
};

} // namespace

TEST(DocumentRunOptions, ReadsTheOptionsOfZaltEval)
{
    const QDir folder(QStringLiteral("/documents"));
    const std::optional<DocumentRunOptions> options =
        DocumentRunOptions::parse({"--precision", "3", "--rates", "a.json", "--rates", "/feeds/b.json",
                                   "--crypto", "c.json", "--cache-dir", "cache", "--geonames-base",
                                   "http://127.0.0.1:1", "--geonames-user", "demo", "doc.txt"},
                                  folder);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->precision, 3);
    // Repeated files in order, each named relative to the folder unless absolute.
    EXPECT_EQ(options->ratesFiles, (QStringList{"/documents/a.json", "/feeds/b.json"}));
    EXPECT_EQ(options->cryptoFiles, QStringList{"/documents/c.json"});
    EXPECT_EQ(options->cacheFolder, QStringLiteral("/documents/cache"));
    EXPECT_EQ(options->document, QStringLiteral("/documents/doc.txt"));

    const QStringList unusable[] = {
        {"--precision", "-1"},
        {"--precision", "x"},
        {"--unknown"},
        {"a.txt", "b.txt"},
        {"--welcome", "a.txt"},
        {"--geonames-base", "http://127.0.0.1:1"},
        {"--geonames-user", "x"},
        {"--rates"},
    };
    for (const QStringList &arguments : unusable) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_FALSE(DocumentRunOptions::parse(arguments, folder));
    }
}

TEST_F(DocumentRunnerTest, SuccessiveFeedFilesAreSuccessiveDeliveries)
{
    zalttest::TempFolder feeds;
    ASSERT_TRUE(
        feeds.write(QStringLiteral("a.json"), ratestest::currencyFeed({{"EUR", "0.5"}, {"GBP", "0.25"}})));
    ASSERT_TRUE(feeds.write(QStringLiteral("b.json"), ratestest::currencyFeed({{"EUR", "0.25"}})));
    ASSERT_TRUE(feeds.write(QStringLiteral("empty.json"), "{}"));
    const std::unique_ptr<DocumentRunner> run = runner(
        {"--locale", "en_US", "--rates", feeds.filePath(QStringLiteral("a.json")), "--rates",
         feeds.filePath(QStringLiteral("b.json")), "--rates", feeds.filePath(QStringLiteral("empty.json"))});
    ASSERT_TRUE(run);
    EXPECT_EQ(resultsOf(run->report(QStringLiteral("10 USD in EUR\n10 USD in GBP"))),
              (QStringList{"€2.50", "£2.50"}));
}

// Each report line is one JSON object whose "text" is the line as typed, whatever it holds: the
// escapes, control characters, characters beyond ASCII and beyond the basic plane.
TEST_F(DocumentRunnerTest, ReportLinesAreJsonHoldingTheTextAsTyped)
{
    const std::unique_ptr<DocumentRunner> run = runner({"--locale", "en_US"});
    ASSERT_TRUE(run);
    const QStringList lines = {QStringLiteral("say \"3\" \\ 4\t+ 5"),
                               QStringLiteral("bell\u0007 and \u001f: 2 * 3"),
                               QStringLiteral("caf\u00e9 \u20ac 7 \U0001F600 x"),
                               QStringLiteral("\U0001F600\u00e9\"\u00e9"), QStringLiteral("")};
    const QByteArray report = run->report(lines.join(u'\n') + u'\n');
    QList<QByteArray> objects = report.split('\n');
    ASSERT_EQ(objects.takeLast(), QByteArray()); // after the last line's terminator
    ASSERT_EQ(objects.size(), lines.size() + 1); // and the total
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(objects[i], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << objects[i].toStdString();
        EXPECT_EQ(json.object().value(QStringLiteral("text")).toString(), lines[i]);
    }
    // Control characters are written as escapes, never raw.
    EXPECT_TRUE(objects[1].contains("bell\\u0007 and \\u001f")) << objects[1].toStdString();
}

// A report is handed on in parts as it is written: parts end anywhere, also inside a line, and a
// line longer than a part is written whole; put together they are the report.
TEST_F(DocumentRunnerTest, ReportPartsMakeTheWholeReport)
{
    const std::unique_ptr<DocumentRunner> run = runner({"--locale", "en_US"});
    ASSERT_TRUE(run);
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines.append(QStringLiteral("line %1: %1 * 3 \u00e9").arg(i));
    lines.insert(200, QStringLiteral("\u0007").repeated(20000) + QStringLiteral(" 2 + 2"));
    const QString document = lines.join(u'\n');
    QList<QByteArray> parts;
    run->report(document, [&parts](QByteArrayView part) { parts.append(part.toByteArray()); });
    EXPECT_GT(parts.size(), 2);
    QByteArray joined;
    for (const QByteArray &part : std::as_const(parts))
        joined += part;
    EXPECT_EQ(joined, run->report(document));
    const QList<QByteArray> objects = joined.split('\n');
    ASSERT_EQ(objects.size(), lines.size() + 2); // the lines, the total, and nothing after the last
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(objects[i], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << i;
        EXPECT_EQ(json.object().value(QStringLiteral("text")).toString(), lines[i]) << i;
    }
}

// The report copies plain characters several at a time: a character to escape or encode is
// found wherever it falls among them, as a line's first, last or any other character.
TEST_F(DocumentRunnerTest, ReportTextsAreWrittenWhereverTheirEscapesFall)
{
    const std::unique_ptr<DocumentRunner> run = runner({"--locale", "en_US"});
    ASSERT_TRUE(run);
    const QString plain = QStringLiteral("abcdefghijklmnopq");
    const char16_t specials[] = {u'"', u'\\', 0x1f, 0x7f, 0x80, 0xe9, 0x7fff, 0x8000, 0xfffd};
    QStringList lines;
    for (const char16_t special : specials) {
        for (qsizetype at = 0; at <= plain.size(); ++at)
            lines.append(QString(plain).insert(at, QChar(special)));
    }
    const QList<QByteArray> objects = run->report(lines.join(u'\n')).split('\n');
    ASSERT_EQ(objects.size(), lines.size() + 2); // the total, and after its terminator
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(objects[i], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << objects[i].toStdString();
        EXPECT_EQ(json.object().value(QStringLiteral("text")).toString(), lines[i])
            << objects[i].toStdString();
    }
}

// A line's "text" leaves out its terminator, whichever it is and however the pieces cut it; a
// text is written as QString::toUtf8 writes it, so a lone surrogate (which no UTF-8 input gives,
// but a text handed in may hold) reads "?".
TEST_F(DocumentRunnerTest, ReportTextsLeaveOutTheirTerminators)
{
    const std::unique_ptr<DocumentRunner> run = runner({"--locale", "en_US"});
    ASSERT_TRUE(run);
    const QString document = QStringLiteral("x = 3\r\n\r\nend\u2028more 4\u0085lone ") + QChar(0xd800) +
                             QStringLiteral(" 5 \u00e9") + QChar(0xdc00) + QStringLiteral("\n");
    const QList<QByteArray> objects = run->report(document).split('\n');
    const QList<QByteArray> texts = {"x = 3", "", "end", "more 4", "lone ? 5 \xc3\xa9?"};
    ASSERT_EQ(objects.size(), texts.size() + 2); // the total, and after its terminator
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(objects[i].toStdString());
        EXPECT_TRUE(objects[i].startsWith("{\"line\": " + QByteArray::number(i + 1) + ", \"text\": \"" +
                                          texts[i] + "\", "));
    }
    EXPECT_TRUE(objects[0].endsWith("[\"3\", \"num\"], [\"\\r\\n\", null]]}"));
    EXPECT_TRUE(objects[3].endsWith("[\"\\u0085\", null]]}"));
}

// A line the rules of reading refuse says why under "why"; a line with a result, and one that
// shows nothing by design (a comment, a label, a word, an empty line), has no "why".
TEST_F(DocumentRunnerTest, ReportSaysWhyARefusedLineShowsNothing)
{
    const std::unique_ptr<DocumentRunner> run = runner({"--locale", "en_US"});
    ASSERT_TRUE(run);
    const struct {
        const char *line;
        const char *why; // null: no "why" key
    } rows[] = {
        {"Room 12 $80", "values side by side"},
        {"rnet * 12", "unread word as operand"},
        {"1 3/2", "ambiguous mixed number"},
        {"10 / 0", "division by zero"},
        {"(1 + 2", "a bracket not closed"},
        {"5 kg + 3 m", "kinds that do not meet"},
        {"12 + 3", nullptr},
        {"// 12 apples", nullptr},
        {"Rent:", nullptr},
        {"", nullptr},
        {"groceries", nullptr},
    };
    QStringList lines;
    for (const auto &row : rows)
        lines.append(QString::fromUtf8(row.line));
    const QList<QByteArray> objects = run->report(lines.join(u'\n')).split('\n');
    ASSERT_EQ(objects.size(), std::size(rows) + 2); // the total, and after its terminator
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].line);
        const QJsonObject object = QJsonDocument::fromJson(objects[static_cast<qsizetype>(i)]).object();
        ASSERT_FALSE(object.isEmpty()) << objects[static_cast<qsizetype>(i)].toStdString();
        if (rows[i].why) {
            EXPECT_EQ(object.value(QStringLiteral("result")).toString(), QString());
            EXPECT_EQ(object.value(QStringLiteral("why")).toString(), QString::fromUtf8(rows[i].why));
        } else {
            EXPECT_FALSE(object.contains(QStringLiteral("why")));
        }
    }
}

// A long report is written in stretches of lines, on several threads at once: every line is
// written once, in its place and with its number, whichever stretch it falls in (the first, the
// last, either side of a boundary between two).
TEST_F(DocumentRunnerTest, ReportLinesOfALongDocumentComeInOrderAndEachOnce)
{
    const std::unique_ptr<DocumentRunner> run = runner({"--locale", "en_US"});
    ASSERT_TRUE(run);
    for (const int count : {127, 128, 129, 256, 257, 700}) {
        SCOPED_TRACE(count);
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines.append(i % 9 == 4 && i + 1 < count
                             ? QString()
                             : QStringLiteral("%1 kg in g # line %2").arg(i % 13).arg(i));
        const QList<QByteArray> objects = run->report(lines.join(u'\n')).split('\n');
        ASSERT_EQ(objects.size(), lines.size() + 2); // the total, and after its terminator
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QJsonParseError error;
            const QJsonObject json = QJsonDocument::fromJson(objects[i], &error).object();
            ASSERT_EQ(error.error, QJsonParseError::NoError) << objects[i].toStdString();
            EXPECT_EQ(json.value(QStringLiteral("line")).toInt(), i + 1);
            EXPECT_EQ(json.value(QStringLiteral("text")).toString(), lines[i]);
        }
        EXPECT_TRUE(objects[lines.size()].startsWith("{\"total\": "));
    }
}

// From outside: a good feed, then a bad reply, then no server at all, and every start still
// converts from the copy of the good feed; a place name is looked up before the report.
TEST_F(DocumentRunnerTest, ReachesTheEnginesOwnLoaders)
{
    zalttest::TempFolder served;
    zalttest::TempFolder cache;
    ASSERT_TRUE(served.write(QStringLiteral("rates.json"), ratestest::currencyFeed({{"EUR", "0.5"}})));
    zalttest::LocalHttpServer server(served.path());
    ASSERT_TRUE(server.isListening());
    const QString base = server.url().toString();
    const QStringList arguments = {"--locale", "en_US", "--rates-base", base, "--cache-dir", cache.path()};
    const QString document = QStringLiteral("100 USD in EUR");

    EXPECT_EQ(resultsOf(runner(arguments)->report(document)), QStringList{"€50"});
    EXPECT_EQ(server.requestCount(kRatesPath), 1);
    server.setFailure(kRatesPath, 500);
    EXPECT_EQ(resultsOf(runner(arguments)->report(document)), QStringList{"€50"});
    server.setFailure(kRatesPath, 0);
    ASSERT_TRUE(served.write(QStringLiteral("rates.json"), "<html>maintenance</html>"));
    EXPECT_EQ(resultsOf(runner(arguments)->report(document)), QStringList{"€50"});
    server.close();
    EXPECT_EQ(resultsOf(runner(arguments)->report(document)), QStringList{"€50"});

    const std::unique_ptr<zalttest::LocalHttpServer> places = geotest::startServer(geotest::fakeGeoNames);
    const std::unique_ptr<DocumentRunner> withPlaces =
        runner({"--locale", "en_US", "--now", "2026-03-28T08:00:00Z", "--geonames-base",
                places->url().toString(), "--geonames-user", geotest::kAccount});
    ASSERT_TRUE(withPlaces);
    const QStringList shown = resultsOf(withPlaces->report(QStringLiteral("London time")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).startsWith(QStringLiteral("8:00"))) << shown.at(0).toStdString();
}
