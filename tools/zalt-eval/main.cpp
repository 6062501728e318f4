// zalt-eval: evaluates a document and prints what a user would see, as JSON Lines, with the
// reason ("why") of each line the engine refuses.
//   zalt-eval [--precision N] [--locale ID] [--now ISO-8601] [--tz IANA-ZONE] [--extensions DIR]
//             [--rates FILE]... [--crypto FILE]... [--rates-base URL] [--crypto-base URL]
//             [--geonames-base URL --geonames-user NAME] [--cache-dir DIR] [--welcome | FILE]
// Reads FILE (or standard input) as UTF-8 text; --welcome evaluates the welcome sample instead. Exit status
// 2 when the input or DIR cannot be read, or the input is not UTF-8 text. With --extensions, the calculator
// is built with the ".js" scripts below DIR, as the engine builds it, and the build log goes to standard
// error. --now and --tz stand the engine's clock still at that moment, in that zone (a --now without offset
// is read in the zone); either alone keeps the other from the machine. --rates and --crypto install a
// currency or crypto-currency rates feed file as the engine's loaders would, each file in the order given,
// as successive deliveries.
// --rates-base and --crypto-base point the engine's own feed loaders at a server (the feeds'
// paths "/rates.json" and "/res/coins.json" below it): the local copy in --cache-dir (a
// throw-away folder without it) is read, the feed fetched once, and the document evaluated once
// that fetch has settled (at most 10 s). --geonames-base with --geonames-user looks place names
// up there: the document is evaluated, the look-ups it started are awaited (at most 10 s), and
// the report is of a second evaluation.
#include "Interface/DocumentRunner.h"
#include "Platform/DocumentText.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

int usage()
{
    std::fputs(
        "usage: zalt-eval [--precision N] [--locale ID] [--now ISO-8601] [--tz IANA-ZONE] "
        "[--extensions DIR] [--rates FILE]... [--crypto FILE]... [--rates-base URL] [--crypto-base URL] "
        "[--geonames-base URL --geonames-user NAME] [--cache-dir DIR] [--welcome | FILE]\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<zalt::DocumentRunOptions> options =
        zalt::DocumentRunOptions::parse(app.arguments().mid(1), QDir());
    if (!options)
        return usage();

    QByteArray input;
    if (options->welcome) {
        input = zalt::ZaltEngine::welcomeSample().toUtf8();
    } else if (options->document.isEmpty()) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("zalt-eval: cannot read standard input\n", stderr);
            return 2;
        }
        input = in.readAll();
    } else {
        QFile in(options->document);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "zalt-eval: cannot read %s: %s\n", qUtf8Printable(options->document),
                         qUtf8Printable(in.errorString()));
            return 2;
        }
        input = in.readAll();
    }

    // Read as the program reads a document file: anything but UTF-8 text is refused, never read
    // with replacement characters.
    QString unreadable;
    const std::optional<QString> text = platform::documentText(input, &unreadable);
    if (!text) {
        const QString source =
            options->document.isEmpty() ? QStringLiteral("standard input") : options->document;
        std::fprintf(stderr, "zalt-eval: cannot read %s: %s\n", qUtf8Printable(source),
                     qUtf8Printable(unreadable));
        return 2;
    }

    QString error;
    const std::unique_ptr<zalt::DocumentRunner> runner = zalt::DocumentRunner::make(*options, &error);
    if (!runner) {
        std::fprintf(stderr, "zalt-eval: %s\n", qUtf8Printable(error));
        return 2;
    }
    std::fputs(qUtf8Printable(runner->buildLog()), stderr);
    runner->report(*text, [](QByteArrayView part) {
        std::fwrite(part.data(), 1, static_cast<size_t>(part.size()), stdout);
    });
    return 0;
}
