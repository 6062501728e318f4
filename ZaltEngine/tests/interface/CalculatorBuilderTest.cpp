// Building a calculator with the extension scripts of a folder, and its build log.
#include "Interface/CalculatorBuilder.h"

#include "Calculator/Calculator.h"
#include "support/TempFolder.h"
#include "support/TextPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zalt;

namespace {

// The first line of every build log; each expected log in these tests starts with it.
const QString kStart = QStringLiteral("Initialization...\n");

// The expected log entry for one script: its file name, "...\n", then what it logged; for example,
// entryFor("a.js", "a\n") gives "a.js...\na\n".
QString entryFor(const QString &name, const QString &logged)
{
    return name + QStringLiteral("...\n") + logged;
}

// Counts only global-context updates, so a test can tell which context writes reached the
// delegate; the other report is ignored.
class RecordingCalculatorDelegate final : public CalculatorDelegate {
public:
    void calculatorGlobalContextUpdated(Context &) override { ++updates; }
    void calculatorUpdated() override {}
    int updates = 0;
};

} // namespace

// Three ways of having no scripts (none given, a path that does not exist, an existing empty
// folder) must each give a running calculator whose log holds the start line alone.
TEST(CalculatorBuilder, WithoutScriptsTheLogIsTheFirstLineAlone)
{
    // The "missing" path is a name inside this folder that is never written.
    zalttest::TempFolder empty;
    const struct {
        const char *name;
        std::optional<QString> folder;
    } rows[] = {
        {"no folder", std::nullopt},
        {"missing folder", empty.filePath(QStringLiteral("missing"))},
        {"empty folder", empty.path()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row builds its own calculator, so nothing carries over between rows.
        const CalculatorBuild build = buildCalculator(row.folder);
        EXPECT_EQ(build.log, kStart);
        ASSERT_TRUE(build.calculator);
        EXPECT_FALSE(build.calculator->isStopped());
    }
}

TEST(CalculatorBuilder, FindsEveryScriptBelowTheFolderInAStableOrder)
{
    zalttest::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("b.js"), "log('b')\n"));
    ASSERT_TRUE(folder.write(QStringLiteral("a.js"), "log('a')\n"));
    ASSERT_TRUE(folder.write(QStringLiteral("UPPER.JS"), "log('no')\n")); // the extension is case-sensitive
    ASSERT_TRUE(folder.write(QStringLiteral("notes.js.txt"), "log('no')\n")); // another extension after ".js"
    ASSERT_TRUE(folder.write(QStringLiteral(".hidden/c.js"), "log('c')\n")); // hidden folders are looked into
    ASSERT_TRUE(folder.write(QStringLiteral("deep/er/d.js"), "log('d')\n")); // at any depth
    ASSERT_TRUE(folder.write(QStringLiteral("folder.js/e.js"), "log('e')\n")); // a folder named like a script
    ASSERT_TRUE(folder.write(QStringLiteral("broken.js"), QByteArray("log('\xC3\x28')\n"))); // not UTF-8
    ASSERT_TRUE(folder.write(QStringLiteral(".dot.js"), "log('dot')\n")); // hidden files count

    const QStringList scripts = extensionScripts(folder.path());
    QStringList relative;
    // Paths are compared relative to the folder, so the expectation does not depend on where the
    // temporary folder lives.
    for (const QString &path : scripts)
        relative.append(QDir(folder.path()).relativeFilePath(path));
    // The order is by relative path, character by character: ".dot.js" precedes ".hidden/c.js"
    // because 'd' sorts before 'h', and "b.js" precedes "broken.js" because '.' sorts before 'r'.
    // Listing does not read a file, so the unreadable "broken.js" is still listed.
    EXPECT_EQ(relative, (QStringList{".dot.js", ".hidden/c.js", "a.js", "b.js", "broken.js", "deep/er/d.js",
                                     "folder.js/e.js"}));

    // Each script's name, then what it logged (the log is cleared between scripts). The
    // unreadable script leaves no trace; the folder named "folder.js" is no script.
    const CalculatorBuild build = buildCalculator(folder.path());
    // Entries name the file alone, not its relative path, so ".hidden/c.js" appears as "c.js";
    // entries follow the listing's order.
    EXPECT_EQ(build.log, kStart + entryFor(QStringLiteral(".dot.js"), QStringLiteral("dot\n")) +
                             entryFor(QStringLiteral("c.js"), QStringLiteral("c\n")) +
                             entryFor(QStringLiteral("a.js"), QStringLiteral("a\n")) +
                             entryFor(QStringLiteral("b.js"), QStringLiteral("b\n")) +
                             entryFor(QStringLiteral("d.js"), QStringLiteral("d\n")) +
                             entryFor(QStringLiteral("e.js"), QStringLiteral("e\n")));
}

// An unmarked file must be valid UTF-8, or a mark says UTF-8 or UTF-16. Invalid bytes or a missing
// file give no text, while an empty file gives an empty text.
TEST(CalculatorBuilder, ReadsScriptsAsUtf8OrByTheirByteOrderMark)
{
    zalttest::TempFolder folder;
    const QString text = QStringLiteral("log('caf\u00e9 \u20ac')\n");
    // These are the bytes of QString's UTF-16 storage in host byte order; the FF FE mark below
    // announces little-endian, so this row matches on a little-endian host.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<QString> expected;
    } rows[] = {
        {"plain.js", text.toUtf8(), text},
        {"marked8.js", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text},
        {"marked16.js", QByteArray("\xFF\xFE") + utf16, text},
        {"latin1.js", QByteArray("log('caf\xE9')\n"), std::nullopt},
        {"empty.js", QByteArray(), QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(folder.write(QString::fromLatin1(row.name), row.bytes));
        EXPECT_EQ(readScriptText(folder.filePath(QString::fromLatin1(row.name))), row.expected);
    }
    EXPECT_FALSE(readScriptText(folder.filePath(QStringLiteral("absent.js"))).has_value());
}

// The delegate is attached only after set-up, so writes made while building are not reported;
// retiring stops the calculator and drops its link to the delegate.
TEST(CalculatorBuilder, TheDelegateIsSetLastAndRetiringClearsIt)
{
    auto delegate = std::make_shared<RecordingCalculatorDelegate>();
    const CalculatorBuild build = buildCalculator(std::nullopt, delegate);
    EXPECT_EQ(build.calculator->delegate().lock(), delegate);
    EXPECT_EQ(delegate->updates, 0); // nothing the set-up wrote was reported

    {
        // Context writes are made under the engine lock.
        std::lock_guard lock(build.calculator->engineLock());
        // One write gives exactly one update report.
        build.calculator->context().setValue(QStringLiteral("current_time"), 1);
    }
    EXPECT_EQ(delegate->updates, 1);

    retireCalculator(*build.calculator);
    EXPECT_TRUE(build.calculator->isStopped());
    // The link has expired although the test still holds the delegate, so retiring must have
    // dropped the calculator's reference.
    EXPECT_TRUE(build.calculator->delegate().expired());
    {
        std::lock_guard lock(build.calculator->engineLock());
        build.calculator->context().setValue(QStringLiteral("current_time"), 2);
    }
    // The write after retiring reaches no delegate, so the count stays at one.
    EXPECT_EQ(delegate->updates, 1);
}
