// Which lines a change reached: the same answer counted in the text before (as the engine's kept run
// counts, by the line ends it keeps) and in the text after (as the editor's rows count, by its
// blocks), and the lines it left alone are the same lines in both texts.
#include "ZaltEngine/LineAlignment.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zalt;

namespace {

// Where the lines of `text` end, cut by the line-end rule.
std::vector<qsizetype> lineEnds(const QString &text)
{
    std::vector<qsizetype> ends;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (endsLineAt(text, i))
            ends.push_back(i);
    }
    return ends;
}

// The line holding the character at `position`: the lines that end at or before it.
qsizetype lineAt(const std::vector<qsizetype> &ends, qsizetype position)
{
    return std::upper_bound(ends.begin(), ends.end(), position) - ends.begin();
}

struct Change {
    QString before;
    qsizetype start = 0;
    qsizetype removed = 0;
    QString inserted;

    QString after() const { return QString(before).replace(start, removed, inserted); }
};

// The characters of both texts at the edges, the lines counted in the text `counted` names.
LineChange aligned(const Change &change, bool countBefore)
{
    const QString after = change.after();
    const auto at = [](const QString &text) {
        return [&text](qsizetype i) -> std::optional<char16_t> {
            return i >= 0 && i < text.size() ? std::optional<char16_t>(text[i].unicode()) : std::nullopt;
        };
    };
    const qsizetype removedEnd = change.start + change.removed;
    const qsizetype insertedEnd = change.start + change.inserted.size();
    const ChangeEdges edges =
        changeEdges(at(change.before), at(after), change.start, removedEnd, insertedEnd);
    const std::vector<qsizetype> beforeEnds = lineEnds(change.before);
    const std::vector<qsizetype> afterEnds = lineEnds(after);
    const std::vector<qsizetype> &ends = countBefore ? beforeEnds : afterEnds;
    const CountedLines counted{countBefore ? change.before.size() : after.size(), qsizetype(ends.size()),
                               countBefore ? removedEnd : insertedEnd,
                               [&ends](qsizetype position) { return lineAt(ends, position); }};
    return alignLines(change.start, edges, counted)
        .change(qsizetype(beforeEnds.size()), qsizetype(afterEnds.size()));
}

std::string describe(const LineChange &change)
{
    return std::to_string(change.first) + " -" + std::to_string(change.removed) + " +" +
           std::to_string(change.inserted);
}

// The lines of `text`, each with its line end.
QStringList linesOf(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (const qsizetype end : lineEnds(text)) {
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

} // namespace

TEST(LineAlignment, SaysWhichLinesAChangeReached)
{
    const struct {
        const char *name;
        Change change;
        LineChange expected;
    } rows[] = {
        {"a character typed within a line", {"1\n23\n4", 3, 0, "5"}, {1, 1, 1}},
        {"a character typed at the start of a line", {"1\n7", 2, 0, "3"}, {1, 1, 1}},
        {"a line typed before a line", {"1\n7", 2, 0, "3\n"}, {1, 0, 1}},
        {"a line break typed within a line", {"1\n37", 3, 0, "\n"}, {1, 1, 2}},
        {"a line break typed at the end of a line", {"1\n7\n9", 1, 0, "\n"}, {0, 1, 2}},
        {"a line break deleted", {"1\n7\n9", 1, 1, ""}, {0, 2, 1}},
        {"a line break put in place of itself", {"1\n7\n9", 1, 1, "\n"}, {0, 1, 1}},
        {"a whole line deleted", {"1\n2\n3", 2, 2, ""}, {1, 1, 0}},
        {"the last line typed on", {"1\n7", 3, 0, "8"}, {1, 1, 1}},
        {"a line added after a final line end", {"1\n7\n", 4, 0, "8"}, {2, 0, 1}},
        {"a line end added at the end", {"1\n7", 3, 0, "\n"}, {1, 1, 1}},
        {"the last line deleted with the line end before it", {"1\n7", 1, 2, ""}, {0, 2, 1}},
        {"typed into the empty text", {"", 0, 0, "5"}, {0, 0, 1}},
        {"everything deleted", {"1\n2", 0, 3, ""}, {0, 2, 0}},
        {"lines typed before everything", {"1\n2", 0, 0, "0\n"}, {0, 0, 1}},
        {"nothing changed within a line", {"1\n23\n4", 3, 0, ""}, {1, 1, 1}},
        {"nothing changed where a line starts", {"1\n23\n4", 2, 0, ""}, {1, 0, 0}},
        {"a LF joining a CR before the change", {"1\r2", 2, 0, "\n"}, {0, 1, 1}},
        {"a LF after a CR at the change's end", {"1\n2\n3", 2, 1, "\r"}, {1, 1, 1}},
        {"a CR LF parted", {"1\r\n2", 2, 0, "x"}, {0, 1, 2}},
        {"a line separator typed", {"12\n3", 1, 0, "\u2028"}, {0, 1, 2}},
        {"a CR LF line typed before a line", {"1\r\n2", 3, 0, "9\r\n"}, {1, 0, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(describe(aligned(row.change, true)), describe(row.expected))
            << "counted in the text before";
        EXPECT_EQ(describe(aligned(row.change, false)), describe(row.expected))
            << "counted in the text after";
    }
}

// Random texts of every kind of line end, changed at random: counted in either text, the answer is
// the same, and every line it left alone is the same line (with its line end) before and after.
TEST(LineAlignment, LeavesAloneOnlyLinesThatAreTheSameInBothTexts)
{
    const QStringList pieces = {QStringLiteral("1"),      QStringLiteral("22"),     QStringLiteral("\n"),
                                QStringLiteral("\r"),     QStringLiteral("\r\n"),   QStringLiteral("\u2028"),
                                QStringLiteral("\u0085"), QStringLiteral("\u2029"), QStringLiteral("x y")};
    QRandomGenerator random(7);
    const auto text = [&](int most) {
        QString made;
        for (int i = random.bounded(most + 1); i > 0; --i)
            made += pieces.at(random.bounded(int(pieces.size())));
        return made;
    };
    for (int round = 0; round < 20000; ++round) {
        Change change;
        change.before = text(8);
        change.start = random.bounded(int(change.before.size()) + 1);
        change.removed = random.bounded(int(change.before.size() - change.start) + 1);
        change.inserted = text(3);
        SCOPED_TRACE(QStringLiteral("\"%1\" at %2, %3 removed, \"%4\" inserted")
                         .arg(change.before)
                         .arg(change.start)
                         .arg(change.removed)
                         .arg(change.inserted)
                         .toStdString());
        const LineChange lines = aligned(change, true);
        ASSERT_EQ(describe(aligned(change, false)), describe(lines));
        const QStringList before = linesOf(change.before);
        const QStringList after = linesOf(change.after());
        ASSERT_GE(lines.removed, 0);
        ASSERT_GE(lines.inserted, 0);
        ASSERT_EQ(lines.first + lines.removed + (after.size() - lines.first - lines.inserted), before.size());
        for (qsizetype line = 0; line < before.size(); ++line) {
            const qsizetype moved = lines.lineAfter(line);
            if (moved >= 0) {
                ASSERT_EQ(before.at(line), after.at(moved)) << "line " << line;
            }
        }
    }
}
