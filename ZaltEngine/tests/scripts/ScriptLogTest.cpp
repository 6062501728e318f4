// The script log as the lines of a document carry it: everything logged since the run began,
// cleared at the start of every run, and nothing for a line the result cache served.
#include "ScriptsFixture.h"

using namespace zalt;
using namespace zalttest;

namespace {

class ScriptLogTest : public ScriptsFixture {
protected:
    void SetUp() override
    {
        ScriptsFixture::SetUp();
        ASSERT_EQ(
            load(QStringLiteral("log('loaded');\n"
                                "zalt.addFunction({ id: 'echo', phrases: 'echo' }, function (values) {\n"
                                "  log('echo ' + values[0].double); return values[0].double; });")),
            QStringLiteral("loaded\n"));
    }

    static QStringList logs(const Calculator::MultilineResult &result)
    {
        QStringList logs;
        for (const Calculator::Result &line : result.lines)
            logs.append(line.extensionsLog);
        return logs;
    }
};

TEST_F(ScriptLogTest, ALineCarriesWhatWasLoggedSinceTheRunBegan)
{
    // The build's log is not carried into the first run.
    EXPECT_EQ(logs(calculate(QStringLiteral("echo 1\n2 + 2\necho 3\n"))),
              (QStringList{"echo 1\n", "echo 1\n", "echo 1\necho 3\n"}));
    // A new run starts empty.
    EXPECT_EQ(logs(calculate(QStringLiteral("5\necho 4"))), (QStringList{"", "echo 4\n"}));
}

TEST_F(ScriptLogTest, ALineTheCacheServesCarriesNoLog)
{
    EXPECT_EQ(logs(calculate(QStringLiteral("echo 7\n"))), QStringList{"echo 7\n"});
    const Calculator::MultilineResult again = calculate(QStringLiteral("echo 7\necho 8"));
    EXPECT_EQ(logs(again), (QStringList{"", "echo 8\n"}));
    EXPECT_EQ(again.lines.at(0).formattedValue.regular(), QStringLiteral("7"));
    // Served by the cache after a run of other lines, not taken up from the run before.
    calculate(QStringLiteral("echo 9\n"));
    const Calculator::MultilineResult back = calculate(QStringLiteral("echo 7\n"));
    EXPECT_EQ(logs(back), QStringList{""});
    EXPECT_EQ(back.lines.at(0).formattedValue.regular(), QStringLiteral("7"));
}

TEST_F(ScriptLogTest, ALineBelowAnEditTakenUpAgainCarriesNoLog)
{
    EXPECT_EQ(logs(calculate(QStringLiteral("1\n2\necho 5\n6"))),
              (QStringList{"", "", "echo 5\n", "echo 5\n"}));
    // The edit changes no value, so nothing below it reads otherwise.
    EXPECT_EQ(logs(calculate(QStringLiteral("1\n2 // two\necho 5\n6"))), (QStringList{"", "", "", ""}));
    EXPECT_EQ(logs(calculate(QStringLiteral("1\n3\necho 5\n6"))), (QStringList{"", "", "", ""}));
}

TEST_F(ScriptLogTest, AnErrorInALineReplacesWhatTheRunLoggedBefore)
{
    load(QStringLiteral("zalt.addFunction({ id: 'boom', phrases: 'boom' }, function () {\n"
                        "  throw new Error('no');\n"
                        "});"));
    EXPECT_EQ(
        logs(calculate(QStringLiteral("echo 1\nboom 2\necho 3"))),
        (QStringList{"echo 1\n", "Error on line 2: Error: no\n", "Error on line 2: Error: no\necho 3\n"}));
}

} // namespace
