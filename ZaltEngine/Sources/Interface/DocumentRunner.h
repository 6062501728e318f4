#pragma once

#include "Interface/DocumentReport.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

class QTemporaryDir;
#include <memory>
#include <optional>

namespace zalt {

class Calculator;

// How a document is run outside the application, read from zalt-eval's options:
//   [--precision N] [--locale ID] [--now ISO-8601] [--tz IANA-ZONE] [--extensions DIR]
//   [--rates FILE]... [--crypto FILE]... [--rates-base URL] [--crypto-base URL]
//   [--geonames-base URL --geonames-user NAME] [--cache-dir DIR] [--welcome | FILE]
struct DocumentRunOptions {
    // Digits after the point; negative: the context's own.
    int precision = -1;
    // Made the process's default locale; empty: the default stays.
    QString locale;
    // The engine's clock stands still at `now` in `zone` when either is given.
    QString now;
    QString zone;
    std::optional<QString> extensionsFolder;
    // Feed files installed in this order, as successive deliveries would be.
    QStringList ratesFiles;
    QStringList cryptoFiles;
    // Servers the engine's own loaders fetch from (empty: not fetched).
    QString ratesBase;
    QString cryptoBase;
    QString geoNamesBase;
    QString geoNamesUser;
    // Where the feeds' local copies are kept; empty: a throw-away folder when anything is fetched.
    QString cacheFolder;
    // The document: the welcome sample, a file, or (neither) standard input.
    bool welcome = false;
    QString document;

    // The options in `arguments`; files and folders not given absolutely are taken relative to
    // `relativeTo`. Empty when the arguments are no valid set of options.
    static std::optional<DocumentRunOptions> parse(const QStringList &arguments, const QDir &relativeTo);
};

// One run of documents through a calculator built as the options say: zalt-eval and the
// golden-document test both run documents through it, so that they cannot read one differently.
//
// With a feed's base address, the local copy is read and the feed fetched once; make() returns
// once that fetch has settled (at most kWaitMs). With a place-name service, report() first
// calculates the text, waits (at most kWaitMs) for the look-ups that started, and reports a
// second calculation. Main thread, which runs an event loop (the waits run it).
class DocumentRunner {
public:
    static constexpr int kWaitMs = 10000;

    // The calculator built and prepared; empty, with the reason in `error`, when an option cannot
    // be used (no extensions folder, an unreadable clock, base address or feed file).
    static std::unique_ptr<DocumentRunner> make(const DocumentRunOptions &options, QString *error);
    ~DocumentRunner();
    DocumentRunner(const DocumentRunner &) = delete;
    DocumentRunner &operator=(const DocumentRunner &) = delete;

    Calculator &calculator() const { return *m_calculator; }
    // What building the calculator wrote to the log of its extension scripts (see
    // buildCalculator()); empty without --extensions.
    const QString &buildLog() const { return m_buildLog; }

    // What a user sees of `text` (see documentReport()).
    QByteArray report(const QString &text);
    // The same, handed to `sink` part by part as it is written.
    void report(const QString &text, const ReportSink &sink);
    // Calculates `text` as report() does, without looking at the results.
    void calculate(const QString &text);

private:
    explicit DocumentRunner(const DocumentRunOptions &options);

    const DocumentRunOptions m_options;
    // The feeds' copies when fetching without a caches folder; removed with the runner.
    std::unique_ptr<QTemporaryDir> m_throwAwayCache;
    std::shared_ptr<Calculator> m_calculator;
    QString m_buildLog;
};

} // namespace zalt
