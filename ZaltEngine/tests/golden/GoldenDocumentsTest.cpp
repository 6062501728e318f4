// Whole documents through the engine, compared with their reviewed expectations: each
// documents/<topic>.txt has a <topic>.expected written by tools/regenerate-golden.sh (the
// zalt-eval output) and optionally <topic>.args with zalt-eval options (default: --locale en_US;
// also --precision N, --now ISO-8601, --tz IANA-ZONE, --rates FILE and --crypto FILE with rates
// feed files, and --extensions DIR with a folder of extension scripts, all named relative to the
// documents folder).
#include "Calculator.h"
#include "CalculatorBuilder.h"
#include "DocumentReport.h"

#include "Platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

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

} // namespace

TEST(GoldenDocumentsTest, EveryDocumentMatchesItsExpectation)
{
    const QDir dir(QStringLiteral(ZALT_GOLDEN_DIR));
    const QStringList documents = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : documents) {
        SCOPED_TRACE(name.toStdString());
        const QString base = dir.filePath(name.chopped(4));
        const QString expected = readText(base + QStringLiteral(".expected"));
        ASSERT_FALSE(expected.isEmpty()) << "missing " << (base + ".expected").toStdString();
        const Options options = parseArgs(readText(base + QStringLiteral(".args")));

        QLocale::setDefault(QLocale(options.locale));
        zalt::CalculatorServices services;
        if (!options.now.isEmpty() || !options.zone.isEmpty()) {
            services.clock = platform::makeFixedClock(options.now, options.zone);
            ASSERT_TRUE(services.clock) << "bad --now or --tz";
        }
        // No downloads: rates come from the document's own files only.
        services.feeds = zalt::RatesFeedSettings();
        auto calculator = std::make_shared<zalt::Calculator>(services);
        calculator->initialize();
        if (!options.extensions.isEmpty()) {
            const QString folder = dir.filePath(options.extensions);
            ASSERT_TRUE(QDir(folder).exists()) << "no extensions folder " << folder.toStdString();
            zalt::evaluateExtensionScripts(*calculator, folder);
        }
        for (const auto &[file, crypto] : {std::pair{options.ratesFile, false}, std::pair{options.cryptoFile, true}}) {
            QString error;
            if (!file.isEmpty()) {
                ASSERT_TRUE(zalt::installRatesFile(*calculator, dir.filePath(file), crypto, &error))
                    << file.toStdString() << ": " << error.toStdString();
            }
        }
        const QString actual =
            QString::fromUtf8(zalt::documentReport(*calculator, readText(dir.filePath(name)), options.precision));
        calculator->stop();
        QLocale::setDefault(QLocale::c());

        const QStringList actualLines = actual.split(QLatin1Char('\n'));
        const QStringList expectedLines = expected.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < std::max(actualLines.size(), expectedLines.size()); ++i) {
            EXPECT_EQ(actualLines.value(i).toStdString(), expectedLines.value(i).toStdString())
                << "report line " << (i + 1);
        }
    }
}
