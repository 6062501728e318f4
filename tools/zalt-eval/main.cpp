// zalt-eval: evaluates a document and prints what a user would see, as JSON Lines.
//   zalt-eval [--precision N] [--locale ID] [--now ISO-8601] [--tz IANA-ZONE] [--extensions DIR]
//             [--rates FILE]... [--crypto FILE]... [--rates-base URL] [--crypto-base URL]
//             [--geonames-base URL --geonames-user NAME] [--cache-dir DIR] [--welcome | FILE]
// Reads FILE (or standard input) as UTF-8; --welcome evaluates the welcome sample instead. Exit status 2 when the input or DIR cannot be read.
// With --extensions, the calculator is built with the ".js" scripts below DIR, as the engine
// builds it, and the build log goes to standard error. --now and --tz stand the engine's clock
// still at that moment, in that zone (a --now without offset is read in the zone); either alone
// keeps the other from the machine. --rates and --crypto install a currency or crypto-currency
// rates feed file as the engine's loaders would, each file in the order given, as successive
// deliveries.
// --rates-base and --crypto-base point the engine's own feed loaders at a server (the feeds'
// paths "/rates.json" and "/res/coins.json" below it): the local copy in --cache-dir (a
// throw-away folder without it) is read, the feed fetched once, and the document evaluated once
// that fetch has settled (at most 10 s). --geonames-base with --geonames-user looks place names
// up there: the document is evaluated, the look-ups it started are awaited (at most 10 s), and
// the report is of a second evaluation.
#include "Calculator.h"
#include "CalculatorBuilder.h"
#include "CryptoRatesLoader.h"
#include "CurrencyRatesLoader.h"
#include "DocumentReport.h"
#include "GeoNamesManager.h"
#include "PeriodicFileLoader.h"

#include "Platform/Clock.h"
#include "Platform/HttpClient.h"

#include "ZaltEngine/ZaltEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kWaitMs = 10000;

int usage()
{
    std::fputs("usage: zalt-eval [--precision N] [--locale ID] [--now ISO-8601] [--tz IANA-ZONE] "
               "[--extensions DIR] [--rates FILE]... [--crypto FILE]... [--rates-base URL] [--crypto-base URL] "
               "[--geonames-base URL --geonames-user NAME] [--cache-dir DIR] [--welcome | FILE]\n",
               stderr);
    return 2;
}

// Runs the event loop until `done` holds or `deadline` passes, then lets the work that was
// handed to the thread pool, and what it handed back, finish.
void waitFor(const std::function<bool()> &done, const QDeadlineTimer &deadline)
{
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int precision = -1;
    QString path;
    std::optional<QString> extensionsFolder;
    bool welcome = false;
    QString now;
    QString zone;
    QStringList ratesFiles;
    QStringList cryptoFiles;
    QString ratesBase;
    QString cryptoBase;
    QString geoNamesBase;
    QString geoNamesUser;
    QString cacheDir;
    const QStringList withValue = {"--precision", "--locale",      "--extensions",    "--now",
                                   "--tz",        "--rates",       "--crypto",        "--rates-base",
                                   "--crypto-base", "--geonames-base", "--geonames-user", "--cache-dir"};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (withValue.contains(arg) && i + 1 < args.size()) {
            const QString value = args.at(++i);
            if (arg == QLatin1String("--now")) {
                now = value;
            } else if (arg == QLatin1String("--rates")) {
                ratesFiles.append(value);
            } else if (arg == QLatin1String("--crypto")) {
                cryptoFiles.append(value);
            } else if (arg == QLatin1String("--rates-base")) {
                ratesBase = value;
            } else if (arg == QLatin1String("--crypto-base")) {
                cryptoBase = value;
            } else if (arg == QLatin1String("--geonames-base")) {
                geoNamesBase = value;
            } else if (arg == QLatin1String("--geonames-user")) {
                geoNamesUser = value;
            } else if (arg == QLatin1String("--cache-dir")) {
                cacheDir = value;
            } else if (arg == QLatin1String("--tz")) {
                zone = value;
            } else if (arg == QLatin1String("--extensions")) {
                extensionsFolder = value;
            } else if (arg == QLatin1String("--precision")) {
                bool ok = false;
                precision = value.toInt(&ok);
                if (!ok || precision < 0)
                    return usage();
            } else {
                QLocale::setDefault(QLocale(value));
            }
        } else if (arg == QLatin1String("--welcome")) {
            welcome = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage();
        } else if (path.isEmpty()) {
            path = arg;
        } else {
            return usage();
        }
    }
    if (geoNamesBase.isEmpty() != geoNamesUser.isEmpty())
        return usage();

    QByteArray input;
    if (welcome) {
        if (!path.isEmpty())
            return usage();
        input = zalt::ZaltEngine::welcomeSample().toUtf8();
    } else if (path.isEmpty()) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("zalt-eval: cannot read standard input\n", stderr);
            return 2;
        }
        input = in.readAll();
    } else {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "zalt-eval: cannot read %s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(in.errorString()));
            return 2;
        }
        input = in.readAll();
    }

    if (extensionsFolder && !QFileInfo(*extensionsFolder).isDir()) {
        std::fprintf(stderr, "zalt-eval: no extensions folder %s\n", qUtf8Printable(*extensionsFolder));
        return 2;
    }
    // Without a base address nothing is fetched: rates come only from --rates and --crypto.
    zalt::ZaltEngineOptions options;
    if (!now.isEmpty() || !zone.isEmpty()) {
        options.clock = platform::makeFixedClock(now, zone);
        if (!options.clock) {
            std::fprintf(stderr, "zalt-eval: cannot read --now \"%s\" --tz \"%s\"\n", qUtf8Printable(now),
                         qUtf8Printable(zone));
            return 2;
        }
    }
    for (const auto &[base, feedPath, feed] :
         {std::tuple{ratesBase, zalt::RatesFeedSettings::currencyRatesPath, &options.feeds.currencyRatesUrl},
          std::tuple{cryptoBase, zalt::RatesFeedSettings::cryptoRatesPath, &options.feeds.cryptoRatesUrl}}) {
        if (base.isEmpty())
            continue;
        *feed = zalt::RatesFeedSettings::feedUrl(base, feedPath);
        if (!*feed) {
            std::fprintf(stderr, "zalt-eval: %s is no http or https address\n", qUtf8Printable(base));
            return 2;
        }
    }
    if (!geoNamesBase.isEmpty()) {
        options.placeNames.baseUrl = QUrl(geoNamesBase, QUrl::StrictMode);
        options.placeNames.usernames = {geoNamesUser};
    }
    const bool fetches = !ratesBase.isEmpty() || !cryptoBase.isEmpty() || !geoNamesBase.isEmpty();
    QTemporaryDir throwAwayCache;
    if (fetches) {
        options.httpClient = std::make_shared<platform::HttpClient>();
        options.cacheFolder = cacheDir.isEmpty() ? throwAwayCache.path() : cacheDir;
    } else if (!cacheDir.isEmpty()) {
        options.cacheFolder = cacheDir;
    }

    const zalt::CalculatorBuild build = zalt::buildCalculator(extensionsFolder, {}, options);
    if (extensionsFolder)
        std::fputs(qUtf8Printable(build.log), stderr);
    const std::shared_ptr<zalt::Calculator> &calculator = build.calculator;
    if (!cryptoBase.isEmpty())
        calculator->startCryptoRates();
    if (!ratesBase.isEmpty() || !cryptoBase.isEmpty()) {
        // The set-up started the currency feed: its local copy is read and one fetch is under way.
        const auto settled = [](const zalt::RatesFeedLoader &loader, bool started) {
            return !started || loader.fileLoader()->downloadsSettled() > 0;
        };
        waitFor(
            [&] {
                return settled(calculator->currencyRatesLoader(), !ratesBase.isEmpty()) &&
                       settled(calculator->cryptoRatesLoader(), !cryptoBase.isEmpty());
            },
            QDeadlineTimer(kWaitMs));
    }
    for (const auto &[files, crypto] : {std::pair{ratesFiles, false}, std::pair{cryptoFiles, true}}) {
        for (const QString &file : files) {
            QString error;
            if (!zalt::installRatesFile(*calculator, file, crypto, &error)) {
                std::fprintf(stderr, "zalt-eval: cannot install rates from %s: %s\n", qUtf8Printable(file),
                             qUtf8Printable(error));
                calculator->stop();
                return 2;
            }
        }
    }
    if (!geoNamesBase.isEmpty()) {
        // The first run sends the look-ups of its places; their answers reach the second.
        calculator->setExtraFunctionalityInitialized(true);
        zalt::documentReport(*calculator, QString::fromUtf8(input), precision);
        waitFor([&] { return calculator->geoNamesManager().idle(); }, QDeadlineTimer(kWaitMs));
    }
    const QByteArray report = zalt::documentReport(*calculator, QString::fromUtf8(input), precision);
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    calculator->stop();
    return 0;
}
