#include "ZaltEngine/ValuesList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

using namespace zalt;

namespace {

QList<qint64> numbersOf(const ValuesList &list)
{
    QList<qint64> numbers;
    for (const Value &value : list.values())
        numbers.append(value.decimal() ? static_cast<qint64>(value.decimal()->toDouble()) : -1);
    return numbers;
}

} // namespace

// Lists grown from each other in every way a document's runs grow them (a value at a time, on
// from a shorter list, with stretches of other lists at any offset, over and over so that their
// pieces scatter and are gathered again) each read as a plain list built the same way, and
// none changes what the others read.
TEST(ValuesListTest, EveryListReadsAsThePlainListItWasMadeAs)
{
    QRandomGenerator random(51);
    std::vector<std::pair<ValuesList, QList<qint64>>> lists{{ValuesList(), {}}};
    qint64 next = 0;
    for (int step = 0; step < 3000; ++step) {
        const auto &[list, model] = lists.at(random.bounded(static_cast<int>(lists.size())));
        const int kind = random.bounded(4);
        ValuesList made;
        QList<qint64> expected;
        if (kind == 0 || model.isEmpty()) {
            made = list.appending(Value::fromInteger(next));
            expected = model;
            expected.append(next++);
        } else if (kind == 1) {
            const qsizetype count = random.bounded(static_cast<int>(model.size()) + 1);
            made = list.first(count);
            expected = model.first(count);
        } else {
            // A stretch of another list (perhaps this one), at any offset.
            const auto &[other, otherModel] = lists.at(random.bounded(static_cast<int>(lists.size())));
            if (otherModel.isEmpty())
                continue;
            const qsizetype first = random.bounded(static_cast<int>(otherModel.size()));
            const qsizetype last = first + random.bounded(static_cast<int>(otherModel.size() - first) + 1);
            made = list.appending(other, first, last);
            expected = model + otherModel.mid(first, last - first);
        }
        ASSERT_EQ(made.count(), expected.size()) << step;
        ASSERT_EQ(numbersOf(made), expected) << step;
        lists.emplace_back(made, expected);
        // Long lists, some of them: stretches of hundreds of values across blocks.
        if (lists.size() > 60)
            lists.erase(lists.begin() + random.bounded(60));
    }
    for (const auto &[list, model] : lists)
        EXPECT_EQ(numbersOf(list), model);
}

// A list that takes most of a long list one place further on, over and over (lines inserted
// above an edit, run after run), stays whole and keeps reading the same values.
TEST(ValuesListTest, AListShiftedOverAndOverKeepsItsValues)
{
    QList<Value> values;
    for (int i = 0; i < 2000; ++i)
        values.append(Value::fromInteger(i));
    ValuesList list(values);
    QList<qint64> model;
    for (int i = 0; i < 2000; ++i)
        model.append(i);
    for (int run = 0; run < 500; ++run) {
        const qsizetype at = 10 + run % 300;
        list = list.first(at).appending(Value::fromInteger(-2)).appending(list, at, list.count());
        model.insert(at, -2);
    }
    EXPECT_EQ(numbersOf(list), model);
}
