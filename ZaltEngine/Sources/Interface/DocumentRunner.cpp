#include "Interface/DocumentRunner.h"

#include "Calculator/Calculator.h"
#include "Currency/CryptoRatesLoader.h"
#include "Currency/CurrencyRatesLoader.h"
#include "Currency/PeriodicFileLoader.h"
#include "Interface/CalculatorBuilder.h"
#include "Interface/DocumentReport.h"
#include "Places/GeoNamesManager.h"
#include "Platform/Clock.h"
#include "Platform/HttpClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <tuple>

namespace zalt {

namespace {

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

// The options' own rules: which take a value, and where a path is resolved.
const QStringList kWithValue = {QStringLiteral("--precision"),
                                QStringLiteral("--locale"),
                                QStringLiteral("--extensions"),
                                QStringLiteral("--now"),
                                QStringLiteral("--tz"),
                                QStringLiteral("--rates"),
                                QStringLiteral("--crypto"),
                                QStringLiteral("--rates-base"),
                                QStringLiteral("--crypto-base"),
                                QStringLiteral("--geonames-base"),
                                QStringLiteral("--geonames-user"),
                                QStringLiteral("--cache-dir")};

QString resolved(const QDir &relativeTo, const QString &path)
{
    return QDir::isAbsolutePath(path) || relativeTo == QDir() ? path : relativeTo.filePath(path);
}

} // namespace

std::optional<DocumentRunOptions> DocumentRunOptions::parse(const QStringList &arguments,
                                                            const QDir &relativeTo)
{
    DocumentRunOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (kWithValue.contains(arg) && i + 1 < arguments.size()) {
            const QString value = arguments.at(++i);
            if (arg == QLatin1String("--now")) {
                options.now = value;
            } else if (arg == QLatin1String("--rates")) {
                options.ratesFiles.append(resolved(relativeTo, value));
            } else if (arg == QLatin1String("--crypto")) {
                options.cryptoFiles.append(resolved(relativeTo, value));
            } else if (arg == QLatin1String("--rates-base")) {
                options.ratesBase = value;
            } else if (arg == QLatin1String("--crypto-base")) {
                options.cryptoBase = value;
            } else if (arg == QLatin1String("--geonames-base")) {
                options.geoNamesBase = value;
            } else if (arg == QLatin1String("--geonames-user")) {
                options.geoNamesUser = value;
            } else if (arg == QLatin1String("--cache-dir")) {
                options.cacheFolder = resolved(relativeTo, value);
            } else if (arg == QLatin1String("--tz")) {
                options.zone = value;
            } else if (arg == QLatin1String("--extensions")) {
                options.extensionsFolder = resolved(relativeTo, value);
            } else if (arg == QLatin1String("--precision")) {
                bool ok = false;
                options.precision = value.toInt(&ok);
                if (!ok || options.precision < 0)
                    return std::nullopt;
            } else {
                options.locale = value;
            }
        } else if (arg == QLatin1String("--welcome")) {
            options.welcome = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else if (options.document.isEmpty()) {
            options.document = resolved(relativeTo, arg);
        } else {
            return std::nullopt;
        }
    }
    // A service is reached with an account, and an account means nothing without a service.
    if (options.geoNamesBase.isEmpty() != options.geoNamesUser.isEmpty())
        return std::nullopt;
    if (options.welcome && !options.document.isEmpty())
        return std::nullopt;
    return options;
}

std::unique_ptr<DocumentRunner> DocumentRunner::make(const DocumentRunOptions &options, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!options.locale.isEmpty())
        QLocale::setDefault(QLocale(options.locale));
    if (options.extensionsFolder && !QFileInfo(*options.extensionsFolder).isDir())
        return fail(QStringLiteral("no extensions folder %1").arg(*options.extensionsFolder));

    // Without a base address nothing is fetched: rates come only from the feed files.
    ZaltEngineOptions engineOptions;
    if (!options.now.isEmpty() || !options.zone.isEmpty()) {
        engineOptions.clock = platform::makeFixedClock(options.now, options.zone);
        if (!engineOptions.clock)
            return fail(
                QStringLiteral("cannot read --now \"%1\" --tz \"%2\"").arg(options.now, options.zone));
    }
    for (const auto &[base, path, feed] : {std::tuple{options.ratesBase, RatesFeedSettings::currencyRatesPath,
                                                      &engineOptions.feeds.currencyRatesUrl},
                                           std::tuple{options.cryptoBase, RatesFeedSettings::cryptoRatesPath,
                                                      &engineOptions.feeds.cryptoRatesUrl}}) {
        if (base.isEmpty())
            continue;
        *feed = RatesFeedSettings::feedUrl(base, path);
        if (!*feed)
            return fail(QStringLiteral("%1 is no http or https address").arg(base));
    }
    if (!options.geoNamesBase.isEmpty()) {
        engineOptions.placeNames.baseUrl = QUrl(options.geoNamesBase, QUrl::StrictMode);
        engineOptions.placeNames.usernames = {options.geoNamesUser};
    }

    std::unique_ptr<DocumentRunner> runner(new DocumentRunner(options));
    engineOptions.cacheFolder = options.cacheFolder;
    const bool fetches = engineOptions.feeds.currencyRatesUrl || engineOptions.feeds.cryptoRatesUrl ||
                         !options.geoNamesBase.isEmpty();
    if (fetches) {
        engineOptions.httpClient = std::make_shared<platform::HttpClient>();
        if (engineOptions.cacheFolder.isEmpty()) {
            runner->m_throwAwayCache = std::make_unique<QTemporaryDir>();
            engineOptions.cacheFolder = runner->m_throwAwayCache->path();
        }
    }

    CalculatorBuild build = buildCalculator(options.extensionsFolder, {}, engineOptions);
    runner->m_calculator = std::move(build.calculator);
    if (options.extensionsFolder)
        runner->m_buildLog = build.log;
    Calculator &calculator = *runner->m_calculator;
    if (engineOptions.feeds.cryptoRatesUrl)
        calculator.startCryptoRates();
    if (engineOptions.feeds.currencyRatesUrl || engineOptions.feeds.cryptoRatesUrl) {
        // The set-up started the currency feed: its local copy is read and one fetch is under way.
        const auto settled = [](const RatesFeedLoader &loader, const std::optional<QUrl> &feed) {
            return !feed || loader.fileLoader()->downloadsSettled() > 0;
        };
        waitFor(
            [&] {
                return settled(calculator.currencyRatesLoader(), engineOptions.feeds.currencyRatesUrl) &&
                       settled(calculator.cryptoRatesLoader(), engineOptions.feeds.cryptoRatesUrl);
            },
            QDeadlineTimer(kWaitMs));
    }
    for (const auto &[files, crypto] :
         {std::pair{options.ratesFiles, false}, std::pair{options.cryptoFiles, true}}) {
        for (const QString &file : files) {
            QString why;
            if (!installRatesFile(calculator, file, crypto, &why))
                return fail(QStringLiteral("cannot install rates from %1: %2").arg(file, why));
        }
    }
    // Look-ups run only with the extra functionality on.
    if (!options.geoNamesBase.isEmpty())
        calculator.setExtraFunctionalityInitialized(true);
    return runner;
}

DocumentRunner::DocumentRunner(const DocumentRunOptions &options) : m_options(options)
{
}

DocumentRunner::~DocumentRunner()
{
    if (m_calculator)
        m_calculator->stop();
}

QByteArray DocumentRunner::report(const QString &text)
{
    QByteArray report;
    this->report(text, [&report](QByteArrayView part) { report.append(part); });
    return report;
}

void DocumentRunner::report(const QString &text, const ReportSink &sink)
{
    if (!m_options.geoNamesBase.isEmpty()) {
        // The first run sends the look-ups of its places; their answers reach the second.
        calculate(text);
        waitFor([this] { return m_calculator->geoNamesManager().idle(); }, QDeadlineTimer(kWaitMs));
    }
    documentReport(*m_calculator, text, m_options.precision, sink);
}

void DocumentRunner::calculate(const QString &text)
{
    auto context = std::make_shared<Context>();
    if (m_options.precision >= 0)
        context->setPrecision(m_options.precision);
    std::lock_guard lock(m_calculator->engineLock());
    m_calculator->calculate(text, context);
}

} // namespace zalt
