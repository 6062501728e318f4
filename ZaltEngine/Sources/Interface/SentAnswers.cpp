#include "Interface/SentAnswers.h"

#include <algorithm>

namespace zalt {

void SentAnswers::noteRun(const CalculatorLineChanges &changes, const LineRanges &waiting)
{
    if (changes.before == 0 || changes.before != version)
        answers.clear();
    version = changes.after;
    for (Answer &answer : answers)
        follow(answer.changed, changes, changes.done, waiting);
}

const SentAnswers::Answer *SentAnswers::find(quint64 shownRequest) const
{
    if (shownRequest == 0)
        return nullptr;
    const auto found = std::find_if(answers.begin(), answers.end(),
                                    [&](const Answer &answer) { return answer.requestId == shownRequest; });
    return found == answers.end() ? nullptr : &*found;
}

void SentAnswers::follow(LineRanges &changed, const CalculatorLineChanges &changes, qsizetype done,
                         const LineRanges &waiting)
{
    changed.follow(changes.lines);
    changed.add(changes.lines.first, changes.lines.first + changes.lines.inserted);
    for (const qsizetype line : changes.shownOtherwise)
        changed.add(line, line + 1);
    // What the run did not get to is not known.
    changed.add(done, LineRanges::toEnd);
    changed.add(waiting);
}

} // namespace zalt
