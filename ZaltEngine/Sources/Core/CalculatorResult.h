#pragma once

#include "ZaltEngine/Context.h"
#include "ZaltEngine/LineAlignment.h"

#include <QList>
#include <QSharedData>
#include <QString>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace zalt {

// The result of one line: its value, its typed text, its display strings, the context
// keys it wrote (updates) and read (dependencies), and the script log after it.
struct CalculatorResult {
    Value value;
    AttributedText formattedString;
    FormattedValue formattedValue;
    Dictionary updates;
    Dictionary dependencies;
    QString extensionsLog;
    // The line only repeats lines above: an aggregate word alone ("sum", "Total: total",
    // "avg in EUR"). Its value stays out of the grand total, which holds each value once.
    bool restatesLinesAbove = false;

    // extensionsLog and restatesLinesAbove (which follows from the text) do not take part.
    bool operator==(const CalculatorResult &other) const;
};

// One line's result, never changed once made, held by reference: the per-line cache, the
// calculator's last run and every document result that has the line share one copy. Null
// reads as the empty result. Copying one costs a reference count.
class SharedCalculatorResult {
public:
    SharedCalculatorResult() noexcept = default;
    explicit SharedCalculatorResult(CalculatorResult result);

    bool isNull() const { return !d; }
    const CalculatorResult &operator*() const { return d ? d->result : empty(); }
    const CalculatorResult *operator->() const { return &**this; }

private:
    struct Block : QSharedData {
        explicit Block(CalculatorResult &&made) : result(std::move(made)) {}
        const CalculatorResult result;
    };

    static const CalculatorResult &empty();

    QExplicitlySharedDataPointer<Block> d;
};

// The results of a document's lines, in text order, in blocks that copies share: copying the list
// copies a reference per block, and changing a line copies at most the block it is in, also when
// lines come or go. A document run changes a few lines of the last run's list while whoever got
// that list goes on reading it, perhaps on another thread.
class SharedResults {
public:
    // Blocks are made this long; one that grows to twice as long is parted.
    static constexpr qsizetype kBlock = 256;

    SharedResults() = default;
    explicit SharedResults(const QList<SharedCalculatorResult> &results);

    qsizetype size() const { return m_size; }
    const SharedCalculatorResult &at(qsizetype index) const
    {
        const size_t block = blockOf(index);
        return (*m_blocks[block])[static_cast<size_t>(index - m_starts[block])];
    }
    // Puts `result` at `index` and gives back the one it replaces.
    SharedCalculatorResult exchange(qsizetype index, SharedCalculatorResult result);
    // `count` null results at `index` (<= size()), or `count` results from `index` on removed.
    void insertNull(qsizetype index, qsizetype count);
    void remove(qsizetype index, qsizetype count);
    // Keeps the first `size` results (<= size()).
    void truncate(qsizetype size) { remove(size, m_size - size); }

private:
    using Block = std::vector<SharedCalculatorResult>;
    // The block that holds line `index` (< size()).
    size_t blockOf(qsizetype index) const
    {
        return static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), index) -
                                   m_starts.begin()) -
               1;
    }
    // Block `block`, this list's alone.
    Block &own(size_t block);
    void updateStarts();

    std::vector<std::shared_ptr<Block>> m_blocks;
    // Where each block starts in the list.
    std::vector<qsizetype> m_starts;
    qsizetype m_size = 0;
};

// The results of a document's lines, in text order, read as a list of CalculatorResult.
// Each line's result is shared (see SharedCalculatorResult), and so is the list (see
// SharedResults): copying a document's results copies nothing per line.
class CalculatorResultList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CalculatorResult;
        using difference_type = qsizetype;
        using pointer = const CalculatorResult *;
        using reference = const CalculatorResult &;

        const_iterator() = default;
        const_iterator(const SharedResults *list, qsizetype at) : m_list(list), m_at(at) {}
        reference operator*() const { return *m_list->at(m_at); }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *m_list->at(m_at + n); }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_list, m_at++); }
        const_iterator &operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_list, m_at--); }
        const_iterator &operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return a.m_at - b.m_at;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b)
        {
            return a.m_at <=> b.m_at;
        }

    private:
        const SharedResults *m_list = nullptr;
        qsizetype m_at = 0;
    };
    using iterator = const_iterator;
    using value_type = CalculatorResult;
    using size_type = qsizetype;
    using const_reference = const CalculatorResult &;

    CalculatorResultList() = default;
    explicit CalculatorResultList(SharedResults lines) : m_lines(std::move(lines)) {}
    explicit CalculatorResultList(const QList<SharedCalculatorResult> &lines) : m_lines(lines) {}

    qsizetype size() const { return m_lines.size(); }
    qsizetype count() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.size() == 0; }
    bool empty() const { return isEmpty(); }

    const CalculatorResult &at(qsizetype i) const { return *m_lines.at(i); }
    const CalculatorResult &operator[](qsizetype i) const { return at(i); }
    const CalculatorResult &first() const { return at(0); }
    const CalculatorResult &constFirst() const { return first(); }
    const CalculatorResult &front() const { return first(); }
    const CalculatorResult &last() const { return at(size() - 1); }
    const CalculatorResult &constLast() const { return last(); }
    const CalculatorResult &back() const { return last(); }
    // The result of line `i`, or the empty one past the end.
    CalculatorResult value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : CalculatorResult(); }

    const_iterator begin() const { return const_iterator(&m_lines, 0); }
    const_iterator end() const { return const_iterator(&m_lines, m_lines.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // The shared results themselves.
    const SharedResults &shared() const { return m_lines; }

private:
    SharedResults m_lines;
};

// The text of a document run against the text of the run before it (the calculator's kept run).
// Texts of the engine's requests carry versions (the request ids); a text without one (0) is kept
// by the run itself and compared whole with the next.
struct TextChange {
    // The version of the text this one came from (0: none known) and this text's own (0: none).
    quint64 before = 0;
    quint64 after = 0;
    // With `edited`: the UTF-16 units [start, start + removed) of the text `before` became
    // [start, start + inserted) of this one, and nothing else changed.
    bool edited = false;
    qsizetype start = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
    // Otherwise the text `before` itself, when the caller has it (null when not), for the two to
    // be compared whole.
    QString textBefore;
};

// Which lines of a document run show otherwise than in the run before it: the lines the change of
// the text reached gave way to others and the lines after them moved along (`lines`, see
// zalt::alignLines()), and of the others those in `shownOtherwise` (in order) show other pieces or
// another result. `before` and `after` are the versions of the two texts (see TextChange); `before`
// is 0 when nothing of the run before was taken up, and then every line counts as changed. A run
// that stopped early knows nothing of its lines from `done` on.
struct CalculatorLineChanges {
    quint64 before = 0;
    quint64 after = 0;
    LineChange lines;
    std::vector<qsizetype> shownOtherwise;
    // The lines the run calculated (rather than took up), in order: the only ones with a script log.
    std::vector<qsizetype> calculated;
    // The run's lines, and how many of them it did.
    qsizetype count = 0;
    qsizetype done = 0;
};

// The result of one document: a result per line, in text order, the run's context and which
// lines changed.
struct CalculatorMultilineResult {
    CalculatorResultList lines;
    ContextPtr context;
    CalculatorLineChanges changes;
};

} // namespace zalt
