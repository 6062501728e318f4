#include "Core/CalculatorResult.h"

#include <algorithm>
#include <iterator>

namespace zalt {

bool CalculatorResult::operator==(const CalculatorResult &other) const
{
    return value == other.value && formattedString.isEqual(other.formattedString) &&
           formattedValue.isEqual(other.formattedValue) &&
           equalDictionaries(dependencies, other.dependencies) && equalDictionaries(updates, other.updates);
}

SharedCalculatorResult::SharedCalculatorResult(CalculatorResult result) : d(new Block(std::move(result)))
{
}

const CalculatorResult &SharedCalculatorResult::empty()
{
    static const CalculatorResult none;
    return none;
}

SharedResults::SharedResults(const QList<SharedCalculatorResult> &results)
{
    rebuildFrom(0, std::vector<SharedCalculatorResult>(results.cbegin(), results.cend()));
}

SharedCalculatorResult SharedResults::exchange(qsizetype index, SharedCalculatorResult result)
{
    std::shared_ptr<Block> &block = m_blocks[static_cast<size_t>(index / kBlock)];
    // Held by nobody else, nobody else can come to hold it meanwhile: changed in place.
    if (block.use_count() > 1)
        block = std::make_shared<Block>(*block);
    return std::exchange((*block)[static_cast<size_t>(index % kBlock)], std::move(result));
}

void SharedResults::insertNull(qsizetype index, qsizetype count)
{
    std::vector<SharedCalculatorResult> results;
    results.reserve(static_cast<size_t>(m_size - index + count));
    results.resize(static_cast<size_t>(count));
    for (qsizetype i = index; i < m_size; ++i)
        results.push_back(at(i));
    rebuildFrom(index, std::move(results));
}

void SharedResults::remove(qsizetype index, qsizetype count)
{
    std::vector<SharedCalculatorResult> results;
    results.reserve(static_cast<size_t>(m_size - index - count));
    for (qsizetype i = index + count; i < m_size; ++i)
        results.push_back(at(i));
    rebuildFrom(index, std::move(results));
}

void SharedResults::truncate(qsizetype size)
{
    if (size < m_size)
        rebuildFrom(size, {});
}

void SharedResults::rebuildFrom(qsizetype index, std::vector<SharedCalculatorResult> results)
{
    // The block `index` is in keeps its results before it.
    const qsizetype first = index / kBlock;
    std::vector<SharedCalculatorResult> kept;
    for (qsizetype i = first * kBlock; i < index; ++i)
        kept.push_back(at(i));
    results.insert(results.begin(), kept.begin(), kept.end());
    m_blocks.resize(static_cast<size_t>(first));
    for (size_t from = 0; from < results.size(); from += kBlock) {
        const size_t to = std::min(results.size(), from + static_cast<size_t>(kBlock));
        auto block = std::make_shared<Block>();
        block->reserve(static_cast<size_t>(kBlock));
        block->insert(block->end(), std::make_move_iterator(results.begin() + static_cast<qsizetype>(from)),
                      std::make_move_iterator(results.begin() + static_cast<qsizetype>(to)));
        m_blocks.push_back(std::move(block));
    }
    m_size = first * kBlock + static_cast<qsizetype>(results.size());
}

} // namespace zalt
