#pragma once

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

} // namespace zalt::ahead
