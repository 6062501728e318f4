// The GeoNames service: its settings and account, the request addresses (any place name reaches
// the service exactly), and the replies it reads, against a local server.
#include "GeoTestSupport.h"

#include "Platform/HttpClient.h"
#include "support/TempFolder.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace zalt;
using namespace geotest;
using enginetest::MainLoop;

namespace {

struct SearchAnswer {
    std::optional<QString> lat;
    std::optional<QString> lng;
    GeoNamesService::Outcome outcome;
};
struct TimezoneAnswer {
    std::optional<QString> identifier;
    GeoNamesService::Outcome outcome;
};
constexpr auto kAnswered = GeoNamesService::Outcome::Answered;
constexpr auto kFailed = GeoNamesService::Outcome::Failed;

class GeoNamesServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        enginetest::coreApplication();
        server = startFakeGeoNames(loop);
    }

    // Runs one search to its completion; empty when it never completed.
    std::optional<SearchAnswer> search(GeoNamesService &service, const QString &query)
    {
        std::optional<SearchAnswer> answer;
        service.search(query, [&](const std::optional<QString> &lat, const std::optional<QString> &lng,
                                  GeoNamesService::Outcome outcome) {
            answer = SearchAnswer{lat, lng, outcome};
            loop.notify();
        });
        loop.runUntil([&] { return answer.has_value(); });
        return answer;
    }

    std::optional<TimezoneAnswer> timezone(GeoNamesService &service, const QString &lat, const QString &lng)
    {
        std::optional<TimezoneAnswer> answer;
        service.timezone(lat, lng,
                         [&](const std::optional<QString> &identifier, GeoNamesService::Outcome outcome) {
                             answer = TimezoneAnswer{identifier, outcome};
                             loop.notify();
                         });
        loop.runUntil([&] { return answer.has_value(); });
        return answer;
    }

    MainLoop loop;
    std::unique_ptr<LocalHttpServer> server;
};

} // namespace

TEST(GeoNamesSettingsTest, ReadFromTheApplicationSettings)
{
    zalttest::TempFolder folder;
    // Each row is one settings file: its text, then the base address, accounts and off switch it
    // must yield. Blank entries between commas are dropped and each name is trimmed. "none" in any
    // case turns the service off only when it is the sole account entry; beside a real account it
    // is dropped and the service stays on. A base address of "none" keeps the default address and
    // the accounts but turns the service off.
    const struct {
        const char *name;
        QByteArray ini;
        QString baseUrl;
        QStringList usernames;
        bool turnedOff;
    } rows[] = {
        {"nothing set", "", GeoNamesSettings::defaultBaseUrl, {}, false},
        {"one account",
         "[General]\ngeoNamesUsernames=first\n",
         GeoNamesSettings::defaultBaseUrl,
         {"first"},
         false},
        {"several accounts, blanks dropped",
         "[General]\ngeoNamesUsernames=first, , second \n",
         GeoNamesSettings::defaultBaseUrl,
         {"first", "second"},
         false},
        {"another address",
         "[General]\ngeoNamesBaseUrl=http://127.0.0.1:8080/geo\n",
         QStringLiteral("http://127.0.0.1:8080/geo"),
         {},
         false},
        // "none" is no account: it turns the service off as it turns off every other address.
        {"accounts none", "[General]\ngeoNamesUsernames=none\n", GeoNamesSettings::defaultBaseUrl, {}, true},
        {"accounts None, spaced",
         "[General]\ngeoNamesUsernames= None \n",
         GeoNamesSettings::defaultBaseUrl,
         {},
         true},
        {"none beside an account",
         "[General]\ngeoNamesUsernames=NONE, first\n",
         GeoNamesSettings::defaultBaseUrl,
         {"first"},
         false},
        {"address none",
         "[General]\ngeoNamesBaseUrl=none\ngeoNamesUsernames=first\n",
         GeoNamesSettings::defaultBaseUrl,
         {"first"},
         true},
    };
    int index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // `index` counts rows, so the files run settings0.ini, settings1.ini and so on, and no row
        // reads what an earlier row wrote; `write` takes only the file name because the folder
        // supplies the directory.
        const QString path = folder.filePath(QStringLiteral("settings%1.ini").arg(index++));
        ASSERT_TRUE(folder.write(QFileInfo(path).fileName(), row.ini));
        // An empty file ("nothing set") must give the defaults: defaultBaseUrl, no accounts, not
        // turned off.
        const GeoNamesSettings settings = GeoNamesSettings::read(QSettings(path, QSettings::IniFormat));
        EXPECT_EQ(settings.baseUrl, QUrl(row.baseUrl));
        EXPECT_EQ(settings.usernames, row.usernames);
        EXPECT_EQ(settings.turnedOff, row.turnedOff);
    }
}

TEST(GeoNamesSettingsTest, WithoutAnAccountAUsableAddressOrAClientNothingIsSent)
{
    enginetest::coreApplication();
    const auto http = std::make_shared<platform::HttpClient>();
    GeoNamesSettings noAccount;
    // Default settings hold no usernames, so the reason has to name the usernames key a user would
    // set.
    const GeoNamesService withoutAccount(noAccount, http);
    EXPECT_FALSE(withoutAccount.isAvailable());
    EXPECT_TRUE(withoutAccount.unavailableReason().contains(GeoNamesSettings::usernamesKey));

    GeoNamesSettings usable;
    usable.usernames = {kAccount};
    EXPECT_TRUE(GeoNamesService(usable, http).isAvailable());
    GeoNamesSettings turnedOff = usable;
    turnedOff.turnedOff = true;
    const GeoNamesService off(turnedOff, http);
    EXPECT_FALSE(off.isAvailable());
    EXPECT_TRUE(off.isTurnedOff());
    EXPECT_TRUE(off.unavailableReason().contains(QStringLiteral("turned off")));
    // A null HTTP client makes the service unavailable even with a valid account and address.
    const GeoNamesService withoutClient(usable, nullptr);
    EXPECT_FALSE(withoutClient.isAvailable());
    EXPECT_TRUE(withoutClient.unavailableReason().contains(QStringLiteral("HTTP client")));

    // Each address lacks a usable scheme or host: ftp and file schemes, a plain phrase, and http
    // with no host. Every one of them must name the base address key in its reason.
    for (const char *address : {"ftp://example.org", "not an address", "file:///etc/passwd", "http://"}) {
        SCOPED_TRACE(address);
        GeoNamesSettings settings;
        settings.baseUrl = QUrl(QString::fromLatin1(address));
        settings.usernames = {kAccount};
        const GeoNamesService service(settings, http);
        EXPECT_FALSE(service.isAvailable());
        EXPECT_TRUE(service.unavailableReason().contains(GeoNamesSettings::baseUrlKey));
    }
}

TEST(GeoNamesSettingsTest, EachComputerKeepsToOneAccount)
{
    const QStringList pool{"acct0", "acct1", "acct2", "acct3", "acct4"};
    // An empty pool gives no account at all, and a pool of one gives that account whatever the
    // serial.
    EXPECT_FALSE(chooseUsername({}, QStringLiteral("serial")));
    EXPECT_EQ(chooseUsername({"only"}, QStringLiteral("serial")), QStringLiteral("only"));
    // The same serial number always picks the same account; different ones spread over the pool.
    QSet<QString> chosen;
    // Fifty serials: each choice must come from the pool and repeat on a second call, and across
    // all of them more than one account must be chosen.
    for (int i = 0; i < 50; ++i) {
        const QString serial = QStringLiteral("serial-%1").arg(i);
        const std::optional<QString> account = chooseUsername(pool, serial);
        ASSERT_TRUE(account);
        EXPECT_TRUE(pool.contains(*account));
        EXPECT_EQ(chooseUsername(pool, serial), account);
        chosen.insert(*account);
    }
    EXPECT_GT(chosen.size(), 1);
    // A fixed hash, not a per-process seeded one: the choice survives restarts.
    EXPECT_EQ(chooseUsername(pool, QStringLiteral("UNKNOWN_MAC_ID")),
              chooseUsername(pool, QStringLiteral("UNKNOWN_MAC_ID")));
}

TEST(GeoNamesSettingsTest, SerialNumberIsTheHashedMachineIdentifier)
{
    zalttest::TempFolder folder;
    // A 32-character identifier followed by a line end. The serial must be 64 characters long,
    // must not contain the trimmed identifier, and must be the same on a second read.
    const QByteArray machineId = "0123456789abcdef0123456789abcdef\n";
    ASSERT_TRUE(folder.write(QStringLiteral("machine-id"), machineId));
    const QString serial = hardwareSerialNumber(folder.filePath(QStringLiteral("machine-id")));
    EXPECT_EQ(serial.size(), 64);
    EXPECT_FALSE(serial.contains(QString::fromLatin1(machineId.trimmed())));
    EXPECT_EQ(hardwareSerialNumber(folder.filePath(QStringLiteral("machine-id"))), serial);

    // A file holding only a line end and a missing file both give the same fixed serial, the one
    // chooseUsername is checked with above.
    ASSERT_TRUE(folder.write(QStringLiteral("empty"), QByteArray("\n")));
    EXPECT_EQ(hardwareSerialNumber(folder.filePath(QStringLiteral("empty"))),
              QStringLiteral("UNKNOWN_MAC_ID"));
    EXPECT_EQ(hardwareSerialNumber(folder.filePath(QStringLiteral("missing"))),
              QStringLiteral("UNKNOWN_MAC_ID"));
}

TEST_F(GeoNamesServiceTest, PlaceNamesReachTheServiceExactly)
{
    // Whatever the user typed before "time" or after "in" is one parameter: it can neither end
    // the query nor add parameters, and "+" and "%" are not read as a space or an escape.
    const QString places[] = {
        QStringLiteral("London"),
        QStringLiteral("New York"),
        QStringLiteral("Rock & Roll"),
        QStringLiteral("a=b&username=intruder"),
        QStringLiteral("x#fragment"),
        QStringLiteral("\"quoted\" and 'single'"),
        QStringLiteral("C++ Town"),
        QStringLiteral("100% %41 %2B"),
        QStringLiteral("semi;colon/slash?question"),
        QStringLiteral("São Paulo"),
        QStringLiteral("Zürich"),
        QStringLiteral("東京"),
        QStringLiteral("Київ"),
    };
    // One service serves every place; the request count taken before each search proves that each
    // search sends exactly one request.
    const std::shared_ptr<GeoNamesService> service = serviceAt(server->url(), loop);
    for (const QString &place : places) {
        SCOPED_TRACE(place.toStdString());
        const int before = server->totalRequests();
        ASSERT_TRUE(search(*service, place));
        ASSERT_EQ(server->totalRequests(), before + 1);
        const Request request = readRequest(server->requestTargets().last());
        EXPECT_EQ(request.path, QStringLiteral("/searchJSON"));
        // Exactly three pairs, in this order: q, maxRows=1, username. An unescaped
        // "a=b&username=intruder" would show up as extra pairs. A raw "C++ Town" would be read
        // back as "C   Town", because readRequest decodes "+" as a space.
        ASSERT_EQ(request.query.size(), 3);
        EXPECT_EQ(request.query.at(0), std::make_pair(QStringLiteral("q"), place));
        EXPECT_EQ(request.query.at(1), std::make_pair(QStringLiteral("maxRows"), QStringLiteral("1")));
        EXPECT_EQ(request.query.at(2), std::make_pair(QStringLiteral("username"), kAccount));
    }
}

TEST_F(GeoNamesServiceTest, TheBaseAddressKeepsItsPath)
{
    // The base address ends in "/geo/", and both request paths must be appended under it rather
    // than replace it.
    const std::shared_ptr<GeoNamesService> service = serviceAt(server->url(QStringLiteral("/geo/")), loop);
    ASSERT_TRUE(search(*service, QStringLiteral("London")));
    ASSERT_TRUE(timezone(*service, QStringLiteral("51.50853"), QStringLiteral("-0.12574")));
    EXPECT_EQ(pathsOf(*server), QStringList({"/geo/searchJSON", "/geo/timezoneJSON"}));
}

TEST_F(GeoNamesServiceTest, SearchGivesTheFirstPlacesCoordinates)
{
    const std::shared_ptr<GeoNamesService> service = serviceAt(server->url(), loop);
    const std::optional<SearchAnswer> london = search(*service, QStringLiteral("London"));
    ASSERT_TRUE(london);
    EXPECT_EQ(london->lat, QStringLiteral("51.50853"));
    EXPECT_EQ(london->lng, QStringLiteral("-0.12574"));
    EXPECT_EQ(london->outcome, kAnswered);

    // A definite "no such place".
    const std::optional<SearchAnswer> nothing = search(*service, QStringLiteral("Atlantis"));
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->lat);
    EXPECT_FALSE(nothing->lng);
    EXPECT_EQ(nothing->outcome, kAnswered);
}

TEST_F(GeoNamesServiceTest, TimezoneGivesTheIdentifierAtThePoint)
{
    const std::shared_ptr<GeoNamesService> service = serviceAt(server->url(), loop);
    const auto london = timezone(*service, QStringLiteral("51.50853"), QStringLiteral("-0.12574"));
    ASSERT_TRUE(london);
    EXPECT_EQ(london->identifier, QStringLiteral("Europe/London"));
    EXPECT_EQ(london->outcome, kAnswered);
    // The time-zone request sends lat, lng and username in that order, with the coordinates passed
    // on as the same texts.
    const Request request = readRequest(server->requestTargets().last());
    EXPECT_EQ(request.path, QStringLiteral("/timezoneJSON"));
    EXPECT_EQ(request.query, (QList<std::pair<QString, QString>>{
                                 {"lat", "51.50853"}, {"lng", "-0.12574"}, {"username", kAccount}}));

    // The capture starts before the sea look-up so that it holds the line logged for it.
    LogCapture log("zalt.engine");
    // Latitude 0.0 is none of the fake's known points, so it gets the ocean fixture.
    const auto sea = timezone(*service, QStringLiteral("0.0"), QStringLiteral("-30.0"));
    ASSERT_TRUE(sea);
    EXPECT_FALSE(sea->identifier);
    // The service's own "no result found" is an answer, not a failure.
    EXPECT_EQ(sea->outcome, kAnswered);
    EXPECT_TRUE(log.contains(QStringLiteral("no timezone information found")));
}

TEST_F(GeoNamesServiceTest, FailuresAreLoggedAndAnswerNothing)
{
    // Each row is one broken reply. The search must end Failed with no coordinates, and the log
    // must hold the row's text. In "far too large", the padding is spaces, which JSON allows
    // before a value, so only the size limit can reject the otherwise valid London reply behind
    // it. In "no list of places", a reply without the geonames array is a failure, not a "no such
    // place" answer.
    const struct {
        const char *name;
        Reply response;
        const char *logged;
    } rows[] = {
        {"server error", {500, QByteArray("{}")}, "Request failed with error:"},
        {"not JSON",
         {200, QByteArray("<html>busy</html>")},
         "Request failed with error: the reply is no JSON"},
        {"JSON but no object",
         {200, QByteArray("[1, 2]")},
         "Request failed with error: the reply is no JSON object"},
        {"the service's own error",
         {200, fixture(QStringLiteral("status-no-account.json"))},
         "Request failed with error: user account not enabled"},
        {"far too large",
         {200, QByteArray(2 * GeoNamesService::kMaxReplyBytes, ' ') +
                   fixture(QStringLiteral("search-london.json"))},
         "Request failed with error: the reply is larger than"},
        {"coordinates that are no texts",
         {200, QByteArray(R"({"geonames":[{"lat":51.5,"lng":-0.1}]})")},
         "Request failed with error: the reply holds no place with coordinates"},
        {"no list of places",
         {200, QByteArray(R"({"totalResultsCount":0})")},
         "Request failed with error: the reply holds no place with coordinates"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a server of its own, destroyed at the end of the iteration. It comes from
        // startServer, not startFakeGeoNames, so only the service's reply handler wakes the loop.
        const std::unique_ptr<LocalHttpServer> failing =
            startServer([&row](const QUrl &) { return row.response; });
        const std::shared_ptr<GeoNamesService> service = serviceAt(failing->url(), loop);
        LogCapture log("zalt.engine");
        const std::optional<SearchAnswer> answer = search(*service, QStringLiteral("London"));
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->lat);
        EXPECT_FALSE(answer->lng);
        // Nothing may be concluded about the place.
        EXPECT_EQ(answer->outcome, kFailed);
        if (row.logged) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(row.logged)))
                << log.lines().join(u'\n').toStdString();
        }
    }

    // Nobody listening.
    const std::unique_ptr<LocalHttpServer> gone = startServer(fakeGeoNames);
    const QUrl address = gone->url();
    // The address is read before the server is closed, so the service is given a well-formed
    // address that nothing answers.
    gone->close();
    LogCapture log("zalt.engine");
    // The shared pointer from serviceAt is a temporary that lives until the end of this full
    // expression, which covers the whole of the search and its loop.
    const std::optional<SearchAnswer> answer = search(*serviceAt(address, loop), QStringLiteral("London"));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->lat);
    EXPECT_EQ(answer->outcome, kFailed);
    EXPECT_TRUE(log.contains(QStringLiteral("Request failed with error:")));
}
