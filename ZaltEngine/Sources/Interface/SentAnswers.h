// What a worker's answers were built against, followed through the runs since.
#pragma once

#include "Calculator/Calculator.h"
#include "Interface/LineRanges.h"

#include <QtGlobal>

#include <vector>

namespace zalt {

// The answers a worker sent that the next answer may be built against (the one the window shows
// and the newest), each with the lines of the calculator's kept run that show otherwise than in
// it, and the version of the kept run's text these are counted against. Every run, finished or
// stopped, moves them along (noteRun()). Only the queue's thread touches them.
struct SentAnswers {
    struct Answer {
        quint64 requestId = 0;
        LineRanges changed;
    };

    // A run ended with `changes`: each answer's changed lines follow the lines to their new
    // places and take in the run's own, and the lines `waiting` where the text is shown (those the
    // run's edits emptied there, see RequestedText::Taken). A run that did not start from the kept
    // run these count against leaves none to build on.
    void noteRun(const CalculatorLineChanges &changes, const LineRanges &waiting = {});
    // The answer to request `shownRequest`; none when there is none.
    const Answer *find(quint64 shownRequest) const;
    // `changed` after a run with `changes` that did its first `done` lines, and `waiting`.
    static void follow(LineRanges &changed, const CalculatorLineChanges &changes, qsizetype done,
                       const LineRanges &waiting);

    std::vector<Answer> answers;
    quint64 version = 0;
};

} // namespace zalt
