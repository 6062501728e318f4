/*
 * Finds, reads and runs extension scripts and builds or retires a calculator. buildCalculator runs
 * the set-up, then evaluateExtensionScripts. That function walks the list from extensionScripts,
 * decodes each file with readScriptText and runs it in the calculator's script runner. It gathers
 * each script's log, and the delegate is attached only afterwards.
 */
#include "Interface/CalculatorBuilder.h"

#include "Calculator/Calculator.h"
#include "Scripts/JSRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <mutex>

namespace zalt {

namespace {

const QLatin1StringView kScriptSuffix(".js");

bool isScriptName(const QString &fileName)
{
    // The length test keeps a file named just ".js" out.
    return fileName.size() > kScriptSuffix.size() && fileName.endsWith(kScriptSuffix, Qt::CaseSensitive);
}

void collectScripts(const QString &folder, QStringList &scripts)
{
    // Hidden and system entries are listed so that such scripts count; name order makes the run
    // order stable.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // A folder named like a script is no script, but what it holds may be.
            if (!entry.isSymLink())
                collectScripts(entry.filePath(), scripts);
        } else if (isScriptName(entry.fileName())) {
            scripts.append(entry.filePath());
        }
    }
}

} // namespace

QStringList extensionScripts(const QString &folder)
{
    QStringList scripts;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        collectScripts(folder, scripts);
    return scripts;
}

std::optional<QString> readScriptText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read that fails part-way gives nothing rather than a cut-off text.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    // Without a byte-order mark the bytes are taken as UTF-8.
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // One malformed sequence refuses the whole file.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString evaluateExtensionScripts(Calculator &calculator, const QString &folder)
{
    QString log;
    for (const QString &path : extensionScripts(folder)) {
        const std::optional<QString> text = readScriptText(path);
        if (!text)
            continue;
        // The lock is taken per script, so work waiting on it can run between scripts.
        std::lock_guard lock(calculator.engineLock());
        JSRunner &runner = calculator.jsRunner();
        // Cleared before each script so that log() afterwards holds only that script's output.
        runner.clearLog();
        runner.evaluateScript(*text, path);
        log += QFileInfo(path).fileName() + QStringLiteral("...\n") + runner.log();
    }
    return log;
}

CalculatorBuild buildCalculator(const std::optional<QString> &extensionsFolder,
                                const std::weak_ptr<CalculatorDelegate> &delegate,
                                const ZaltEngineOptions &options)
{
    CalculatorBuild build;
    build.log = QStringLiteral("Initialization...\n");
    build.calculator = std::make_shared<Calculator>(options);
    build.calculator->initialize();

    if (extensionsFolder)
        build.log += evaluateExtensionScripts(*build.calculator, *extensionsFolder);

    build.calculator->setDelegate(delegate);
    return build;
}

void retireCalculator(Calculator &calculator)
{
    calculator.stop();
    calculator.setDelegate({});
}

} // namespace zalt
