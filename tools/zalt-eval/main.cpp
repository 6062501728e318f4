// zalt-eval: evaluates a document and prints what a user would see, as JSON Lines.
//   zalt-eval [--precision N] [--locale ID] [--now ISO-8601] [--tz IANA-ZONE] [--extensions DIR]
//             [--rates FILE] [--crypto FILE] [--welcome | FILE]
// Reads FILE (or standard input) as UTF-8; --welcome evaluates the welcome sample instead. Exit status 2 when the input or DIR cannot be read.
// With --extensions, the calculator is built with the ".js" scripts below DIR, as the engine
// builds it, and the build log goes to standard error. --now and --tz stand the engine's clock
// still at that moment, in that zone (a --now without offset is read in the zone); either alone
// keeps the other from the machine. --rates and --crypto install a currency or crypto-currency
// rates feed file as the engine's loaders would; zalt-eval itself never downloads rates.
#include "Calculator.h"
#include "CalculatorBuilder.h"
#include "DocumentReport.h"

#include "Platform/Clock.h"

#include "ZaltEngine/ZaltEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <optional>

namespace {

int usage()
{
    std::fputs("usage: zalt-eval [--precision N] [--locale ID] [--now ISO-8601] [--tz IANA-ZONE] "
               "[--extensions DIR] [--rates FILE] [--crypto FILE] [--welcome | FILE]\n",
               stderr);
    return 2;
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
    QString ratesFile;
    QString cryptoFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if ((arg == QLatin1String("--precision") || arg == QLatin1String("--locale") ||
             arg == QLatin1String("--extensions") || arg == QLatin1String("--now") || arg == QLatin1String("--tz") ||
             arg == QLatin1String("--rates") || arg == QLatin1String("--crypto")) &&
            i + 1 < args.size()) {
            const QString value = args.at(++i);
            if (arg == QLatin1String("--now")) {
                now = value;
            } else if (arg == QLatin1String("--rates")) {
                ratesFile = value;
            } else if (arg == QLatin1String("--crypto")) {
                cryptoFile = value;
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
    // No feed addresses and no downloads: rates come only from --rates and --crypto.
    zalt::ZaltEngineOptions options;
    if (!now.isEmpty() || !zone.isEmpty()) {
        options.clock = platform::makeFixedClock(now, zone);
        if (!options.clock) {
            std::fprintf(stderr, "zalt-eval: cannot read --now \"%s\" --tz \"%s\"\n", qUtf8Printable(now),
                         qUtf8Printable(zone));
            return 2;
        }
    }
    const zalt::CalculatorBuild build = zalt::buildCalculator(extensionsFolder, {}, options);
    if (extensionsFolder)
        std::fputs(qUtf8Printable(build.log), stderr);
    const std::shared_ptr<zalt::Calculator> &calculator = build.calculator;
    for (const auto &[file, crypto] : {std::pair{ratesFile, false}, std::pair{cryptoFile, true}}) {
        QString error;
        if (!file.isEmpty() && !zalt::installRatesFile(*calculator, file, crypto, &error)) {
            std::fprintf(stderr, "zalt-eval: cannot install rates from %s: %s\n", qUtf8Printable(file),
                         qUtf8Printable(error));
            calculator->stop();
            return 2;
        }
    }
    const QByteArray report = zalt::documentReport(*calculator, QString::fromUtf8(input), precision);
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    calculator->stop();
    return 0;
}
