// The gap buffer behind the text storage: random changes here and there, growing and shrinking,
// read back exactly as a plain list given the same changes, whole and in stretches.
#include "Editor/GapBuffer.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using zaltview::GapBuffer;

namespace {

QList<int> contents(const GapBuffer<int> &buffer)
{
    QList<int> items(buffer.size());
    buffer.copyTo(items.data());
    for (qsizetype i = 0; i < buffer.size(); ++i)
        EXPECT_EQ(buffer.at(i), items.at(i)) << i;
    // Stretches read alike, wherever they stand against the gap.
    const qsizetype size = buffer.size();
    for (const auto &[from, to] : {std::pair<qsizetype, qsizetype>{0, size},
                                   {size / 3, size - size / 3},
                                   {0, size / 2},
                                   {size / 2, size},
                                   {size, size}}) {
        QList<int> stretch(to - from);
        buffer.copyTo(from, to, stretch.data());
        EXPECT_EQ(stretch, items.mid(from, to - from)) << from << ".." << to;
    }
    // Compared with a list, alike wherever the gap stands; one item off or one more is told apart.
    EXPECT_TRUE(buffer.equals(items.constData(), items.size()));
    if (!items.isEmpty()) {
        QList<int> other = items;
        other[other.size() / 2] += 1;
        EXPECT_FALSE(buffer.equals(other.constData(), other.size()));
        other = items;
        other.append(0);
        EXPECT_FALSE(buffer.equals(other.constData(), other.size()));
    }
    return items;
}

} // namespace

TEST(GapBufferTest, ReadsBackAsAPlainListAfterRandomChanges)
{
    GapBuffer<int> buffer;
    QList<int> model;
    buffer.assign(5, 7);
    model.fill(7, 5);
    QRandomGenerator random(5);
    int next = 100;
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE(step);
        const auto size = int(model.size());
        const qsizetype at = random.bounded(size + 1);
        switch (random.bounded(3)) {
        case 0: {
            // Replace: nothing or several removed, nothing or many put in (now and then more than
            // the gap holds).
            const qsizetype removed = random.bounded(int(std::min<qsizetype>(size - at, 20)) + 1);
            const qsizetype count = random.bounded(3) == 0 ? random.bounded(300) : random.bounded(4);
            const int first = next;
            next += int(count);
            buffer.replace(at, removed, count, [first](qsizetype i) { return first + int(i); });
            model.remove(at, removed);
            for (qsizetype i = 0; i < count; ++i)
                model.insert(at + i, first + int(i));
            break;
        }
        case 1: {
            const qsizetype to = at + random.bounded(int(size - at) + 1);
            buffer.fill(at, to, -step);
            std::fill(model.begin() + at, model.begin() + to, -step);
            break;
        }
        default:
            // Typing at one place: the gap stays where it is.
            buffer.replace(at, 0, 1, [&](qsizetype) { return next; });
            model.insert(at, next++);
            break;
        }
        ASSERT_EQ(buffer.size(), model.size());
        ASSERT_EQ(contents(buffer), model);
    }
    buffer.assign(3, 1);
    EXPECT_EQ(contents(buffer), (QList<int>{1, 1, 1}));
    // Filled in whole, it has no gap: the first change, at its start, moves none.
    buffer.replace(0, 1, 2, [](qsizetype i) { return 5 + int(i); });
    EXPECT_EQ(contents(buffer), (QList<int>{5, 6, 1, 1}));
}
