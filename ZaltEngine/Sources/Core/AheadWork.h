#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace zalt::ahead {

// Whether this thread calculates lines of a document ahead of its run, on a read-only copy of
// the run's data (see AheadCalculator). Such a line must do nothing whose effect or order
// anyone sees: where it would (a script function, a place-name look-up), it gives up instead,
// and the run calculates it in its turn.
bool active();
// Gives up the line under way on this thread: it stops at its next step and is dropped.
void giveUp();
// Whether the line under way gave up.
bool givenUp();
// What givenUp() reads on this thread, for a check made many times a line.
const bool &givenUpFlag();

// This thread calculates ahead while the scope lives.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    // A new line: nothing given up yet.
    static void startLine();
};

// What a part of the calculator keeps for one thread, from one line to the next, while lines of
// a run are calculated on several threads at once (the run's own included): a copy of its own
// of what the part otherwise changes in place for the lines it sees, since another thread reads
// that meanwhile. Dropped with the run's lines.
class Keeps {
public:
    struct Item {
        virtual ~Item() = default;
    };

    Keeps() = default;
    Keeps(const Keeps &) = delete;
    Keeps &operator=(const Keeps &) = delete;

    // `owner`'s item, made on first use.
    template <typename T> T &of(const void *owner)
    {
        for (const auto &[key, item] : m_items) {
            if (key == owner)
                return static_cast<T &>(*item);
        }
        m_items.emplace_back(owner, std::make_unique<T>());
        return static_cast<T &>(*m_items.back().second);
    }

private:
    std::vector<std::pair<const void *, std::unique_ptr<Item>>> m_items;
};

// This thread's keeps while it calculates lines of such a run, or null.
Keeps *keeps();

// This thread uses `keeps` while the scope lives.
class KeepsScope {
public:
    explicit KeepsScope(Keeps &keeps);
    ~KeepsScope();
    KeepsScope(const KeepsScope &) = delete;
    KeepsScope &operator=(const KeepsScope &) = delete;

private:
    Keeps *m_previous;
};

} // namespace zalt::ahead
