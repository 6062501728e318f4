/*
 * Checks SharedResults against a plain QList<int> model. Each test builds a list from integers,
 * changes it through exchange, insertNull, remove or truncate, and compares what it reads with the
 * model changed the same way. Changes are made to copies, so the tests also check that the list a
 * copy came from, and any other holder of it, reads as it did before. The helpers turn integers
 * into results and back, reading null results as -1 so that lines added by insertNull can be
 * modelled with -1 in the plain list.
 */
#include "Core/CalculatorResult.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

using namespace zalt;

namespace {

// Wraps the integer in a fresh CalculatorResult, which is moved into the shared holder.
SharedCalculatorResult resultOf(int number)
{
    CalculatorResult result;
    result.value = Value::fromInteger(number);
    return SharedCalculatorResult(std::move(result));
}

// The list's values in order, null results as -1.
QList<int> numbersOf(const SharedResults &list)
{
    QList<int> numbers;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const SharedCalculatorResult &result = list.at(i);
        // Only whole numbers are stored by these tests, so reading the decimal as a double and
        // casting it back to int is exact.
        numbers.append(result.isNull() ? -1 : static_cast<int>(result->value.decimal()->toDouble()));
    }
    return numbers;
}

// Half-open: range(0, 3) gives 0, 1, 2, and from >= to gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> numbers;
    for (int i = from; i < to; ++i)
        numbers.append(i);
    return numbers;
}

SharedResults listOf(const QList<int> &numbers)
{
    QList<SharedCalculatorResult> results;
    for (const int number : numbers)
        results.append(resultOf(number));
    return SharedResults(results);
}

} // namespace

// Every change of a copy, at the edges of blocks and within them, leaves the list it was copied
// from as it was, and gives what the same change of a plain list gives.
TEST(SharedResultsTest, ACopyChangesAloneAndAsAPlainListWould)
{
    // Three full blocks and a short fourth block of 10 lines, so the rows can reach the first
    // block, the edges between blocks and the short last block.
    constexpr int size = 3 * SharedResults::kBlock + 10;
    const struct Row {
        const char *name;
        std::function<void(SharedResults &)> change;
        std::function<void(QList<int> &)> expected;
    } rows[] = {
        {"exchange in the first block", [](SharedResults &l) { l.exchange(3, resultOf(-5)); },
         [](QList<int> &l) { l[3] = -5; }},
        {"exchange at a block's last line",
         [](SharedResults &l) { l.exchange(SharedResults::kBlock - 1, resultOf(-6)); },
         [](QList<int> &l) { l[SharedResults::kBlock - 1] = -6; }},
        {"exchange in the last, short block", [](SharedResults &l) { l.exchange(size - 1, resultOf(-7)); },
         [](QList<int> &l) { l[size - 1] = -7; }},
        {"insert at the start", [](SharedResults &l) { l.insertNull(0, 2); },
         [](QList<int> &l) { l.insert(0, 2, -1); }},
        {"insert at a block's start", [](SharedResults &l) { l.insertNull(SharedResults::kBlock, 1); },
         [](QList<int> &l) { l.insert(SharedResults::kBlock, 1, -1); }},
        {"insert a block and more in the middle",
         [](SharedResults &l) { l.insertNull(300, SharedResults::kBlock + 3); },
         [](QList<int> &l) { l.insert(300, SharedResults::kBlock + 3, -1); }},
        {"insert at the end", [](SharedResults &l) { l.insertNull(size, 4); },
         [](QList<int> &l) { l.insert(size, 4, -1); }},
        {"remove across blocks", [](SharedResults &l) { l.remove(250, 20); },
         [](QList<int> &l) { l.remove(250, 20); }},
        {"remove everything", [](SharedResults &l) { l.remove(0, size); }, [](QList<int> &l) { l.clear(); }},
        {"truncate within a block", [](SharedResults &l) { l.truncate(300); },
         [](QList<int> &l) { l.resize(300); }},
        {"truncate at a block's edge", [](SharedResults &l) { l.truncate(2 * SharedResults::kBlock); },
         [](QList<int> &l) { l.resize(2 * SharedResults::kBlock); }},
        {"exchange after an insert",
         [](SharedResults &l) {
             // The exchange below lands on the null just inserted, so the model for this row is a
             // single insert of -8.
             l.insertNull(10, 1);
             l.exchange(10, resultOf(-8));
         },
         [](QList<int> &l) { l.insert(10, -8); }},
    };
    const QList<int> numbers = range(0, size);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh original for each row, so every row starts from the same list of 0 to size - 1.
        const SharedResults original = listOf(numbers);
        // Only the copy is changed; the second expectation below checks that the original still
        // holds every value it held.
        SharedResults copy = original;
        row.change(copy);
        QList<int> expected = numbers;
        row.expected(expected);
        EXPECT_EQ(numbersOf(copy), expected);
        EXPECT_EQ(numbersOf(original), numbers);
    }
}

// A list nobody else holds is changed in place: the result it gives back is the one it held.
TEST(SharedResultsTest, ExchangeGivesBackWhatWasThere)
{
    SharedResults list = listOf(range(0, 5));
    // exchange hands back what was at index 2, the result built from 2, while 9 takes its place.
    const SharedCalculatorResult replaced = list.exchange(2, resultOf(9));
    EXPECT_EQ(replaced->value, Value::fromInteger(2));
    EXPECT_EQ(numbersOf(list), (QList<int>{0, 1, 9, 3, 4}));
}

// Lines coming and going at random places, run after run, each run changing a copy of the list the
// run before made (which another holder goes on reading): every list reads as the plain list.
TEST(SharedResultsTest, CopiesChangedOverAndOverReadAsPlainLists)
{
    // The fixed seed makes every run draw the same changes, so a failing run number can be
    // reproduced.
    QRandomGenerator random(51);
    SharedResults list = listOf(range(0, 1000));
    QList<int> model = range(0, 1000);
    // Each replaced list, paired with what it read when it was replaced; these are checked again
    // after all runs.
    std::vector<std::pair<SharedResults, QList<int>>> held;
    // Exchanged values start at 1000 and only grow, so a misplaced line shows up as a wrong
    // number.
    int next = 1000;
    for (int run = 0; run < 400; ++run) {
        SharedResults copy = list;
        for (int change = 0; change < 3; ++change) {
            // at may equal the size, so inserts can append at the end.
            const qsizetype at = random.bounded(static_cast<int>(model.size()) + 1);
            // bounded(1, 300) gives 1 to 299.
            const qsizetype count = random.bounded(1, 300);
            switch (random.bounded(3)) {
            case 0:
                copy.insertNull(at, count);
                model.insert(at, count, -1);
                break;
            case 1: {
                // Clamps the count so that removal stops at the end; with at equal to the size,
                // nothing is removed.
                const qsizetype removed = std::min(count, model.size() - at);
                copy.remove(at, removed);
                model.remove(at, removed);
                break;
            }
            default:
                // exchange needs an existing line, so a draw of at equal to the size leaves the
                // list as it is.
                if (at < model.size()) {
                    copy.exchange(at, resultOf(next));
                    model[at] = next++;
                }
            }
        }
        // Stops at the first bad run and prints its number.
        ASSERT_EQ(numbersOf(copy), model) << run;
        held.emplace_back(list, numbersOf(list));
        // The next run copies this run's result, so each list is shared with the one made from it.
        list = copy;
    }
    for (const auto &[old, numbers] : held)
        EXPECT_EQ(numbersOf(old), numbers);
}
