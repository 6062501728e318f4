// The paragraph heights behind the layout: after inserts, removals and changes anywhere (appends at
// the end among them, as a long text arriving makes), the sums that place the paragraphs read as
// those of a plain list.
#include "Editor/ParagraphHeights.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using zaltview::ParagraphHeights;

TEST(ParagraphHeightsTest, SumsReadAsThoseOfAPlainListAfterRandomChanges)
{
    ParagraphHeights heights;
    std::vector<double> model;
    QRandomGenerator random(11);
    const auto someHeight = [&] { return 20 + 4.5 * random.bounded(12); };
    for (int step = 0; step < 800; ++step) {
        SCOPED_TRACE(step);
        const int size = int(model.size());
        const int at = random.bounded(size + 1);
        switch (random.bounded(4)) {
        case 0: {
            const int count = random.bounded(40) + 1;
            const double height = someHeight();
            heights.insert(at, count, height);
            model.insert(model.begin() + at, size_t(count), height);
            break;
        }
        case 1: {
            const int count = std::min(random.bounded(30) + 1, size - at);
            heights.remove(at, count);
            model.erase(model.begin() + at, model.begin() + at + count);
            break;
        }
        case 2:
            if (at < size) {
                const double height = someHeight();
                heights.set(at, height);
                model[size_t(at)] = height;
            }
            break;
        default: {
            // Appended, as the parts of a long text come.
            const int count = random.bounded(300) + 1;
            heights.insert(size, count, 23);
            model.insert(model.end(), size_t(count), 23);
            break;
        }
        }
        ASSERT_EQ(heights.count(), int(model.size()));
        std::vector<double> tops(model.size() + 1, 0);
        std::partial_sum(model.begin(), model.end(), tops.begin() + 1);
        ASSERT_DOUBLE_EQ(heights.total(), tops.back());
        for (int i = 0; i < int(model.size()); i += 1 + int(model.size()) / 50) {
            ASSERT_DOUBLE_EQ(heights.top(i), tops[size_t(i)]) << i;
            ASSERT_EQ(heights.indexAt(tops[size_t(i)] + model[size_t(i)] / 2), i);
        }
    }
}
