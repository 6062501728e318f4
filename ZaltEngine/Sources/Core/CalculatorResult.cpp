/*
 * Implements three pieces: equality for one line's result, the null-as-empty shared result, and
 * the block-split copy-on-write list of results. SharedResults keeps three pieces of state
 * together: `m_blocks` (shared vectors), `m_starts` (each block's first index) and `m_size`. Every
 * structural edit recomputes `m_starts` through updateStarts, because blockOf searches it. Writes
 * go through own(), which copies a block only when another list still holds it, so a reader of an
 * older copy keeps seeing the old lines.
 */
#include "Core/CalculatorResult.h"

#include <algorithm>
#include <iterator>

namespace zalt {

// Formatted members compare with isEqual and the dictionaries with equalDictionaries, not with
// their own operators.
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
    // A function-local static is built once, on the first call, so operator* on a null result
    // returns a reference that stays valid for the whole program.
    static const CalculatorResult none;
    return none;
}

SharedResults::SharedResults(const QList<SharedCalculatorResult> &results) : m_size(results.size())
{
    // Example: 600 results make blocks [0,256), [256,512) and [512,600), of sizes 256, 256 and 88.
    for (qsizetype from = 0; from < results.size(); from += kBlock) {
        const qsizetype to = std::min(results.size(), from + kBlock);
        m_blocks.push_back(std::make_shared<Block>(results.cbegin() + from, results.cbegin() + to));
    }
    // This must run before any lookup, since blockOf reads m_starts.
    updateStarts();
}

SharedResults::Block &SharedResults::own(size_t block)
{
    std::shared_ptr<Block> &held = m_blocks[block];
    // Held by nobody else, nobody else can come to hold it meanwhile: changed in place.
    if (held.use_count() > 1)
        held = std::make_shared<Block>(*held);
    return *held;
}

void SharedResults::updateStarts()
{
    // For block sizes 256, 256 and 88 the starts are 0, 256 and 512.
    m_starts.resize(m_blocks.size());
    qsizetype start = 0;
    for (size_t block = 0; block < m_blocks.size(); ++block) {
        m_starts[block] = start;
        start += static_cast<qsizetype>(m_blocks[block]->size());
    }
}

SharedCalculatorResult SharedResults::exchange(qsizetype index, SharedCalculatorResult result)
{
    const size_t block = blockOf(index);
    // Example: index 300 with starts 0 and 256 is block 1, offset 44; own() runs first so other
    // copies keep the old slot.
    return std::exchange(own(block)[static_cast<size_t>(index - m_starts[block])], std::move(result));
}

void SharedResults::insertNull(qsizetype index, qsizetype count)
{
    if (count <= 0)
        return;
    // An empty list gets one empty block to insert into; `index` can then only be 0, which equals
    // m_size.
    if (m_blocks.empty())
        m_blocks.push_back(std::make_shared<Block>());
    // At the end, into the last block.
    const size_t block = index == m_size ? m_blocks.size() - 1 : blockOf(index);
    Block &into = own(block);
    // At the end the offset is the last block's size: with size 600 and a last block of 88, at =
    // 600 - 512 = 88.
    const qsizetype at =
        index - (index == m_size ? m_size - static_cast<qsizetype>(into.size()) : m_starts[block]);
    into.insert(into.begin() + at, static_cast<size_t>(count), SharedCalculatorResult());
    // Example: inserting 300 into a block of 256 gives 556, which is parted into 256, 256 and 44.
    if (static_cast<qsizetype>(into.size()) >= 2 * kBlock) {
        // Parted into blocks of the usual length.
        std::vector<std::shared_ptr<Block>> parts;
        for (size_t from = 0; from < into.size(); from += kBlock) {
            const size_t to = std::min(into.size(), from + static_cast<size_t>(kBlock));
            parts.push_back(
                std::make_shared<Block>(std::make_move_iterator(into.begin() + static_cast<qsizetype>(from)),
                                        std::make_move_iterator(into.begin() + static_cast<qsizetype>(to))));
        }
        // The parts take the grown block's place in the same order; its results were moved out
        // into them beforehand.
        m_blocks.erase(m_blocks.begin() + static_cast<qsizetype>(block));
        m_blocks.insert(m_blocks.begin() + static_cast<qsizetype>(block), parts.begin(), parts.end());
    }
    m_size += count;
    updateStarts();
}

void SharedResults::remove(qsizetype index, qsizetype count)
{
    if (count <= 0)
        return;
    // The removed range is [index, end).
    const qsizetype end = index + count;
    std::vector<std::shared_ptr<Block>> kept;
    for (size_t block = 0; block < m_blocks.size(); ++block) {
        const qsizetype start = m_starts[block];
        const qsizetype blockEnd = start + static_cast<qsizetype>(m_blocks[block]->size());
        // Blocks outside the range stay shared as they are; blocks wholly inside it are dropped by
        // never entering `kept`.
        if (blockEnd <= index || start >= end) {
            kept.push_back(std::move(m_blocks[block]));
            continue;
        }
        // Partly removed: what is left of it stays a block.
        if (start < index || blockEnd > end) {
            // Example: for starts 0, 256 and 512 with sizes 256, 256 and 88, remove(200, 100)
            // trims block 0 to 200 and block 1 to 212, giving starts 0, 200, 412 and size 500.
            Block &from = own(block);
            from.erase(from.begin() + (std::max(index, start) - start),
                       from.begin() + (std::min(end, blockEnd) - start));
            kept.push_back(std::move(m_blocks[block]));
        }
    }
    m_blocks = std::move(kept);
    m_size -= count;
    updateStarts();
}

} // namespace zalt
