#pragma once

// The calculation a document run reads its cancelled flag from and hands lines to early.

#include "Core/CalculatorResult.h"
#include "ZaltEngine/LineAlignment.h"

#include <QList>
#include <QtGlobal>

namespace zalt {

// A queued calculation whose cancelled flag the document run reads at line boundaries, and which
// may want some lines (those on screen) as soon as the run has passed them. The flag and the lines
// wanted are set from another thread.
class CancelableOperation {
public:
    virtual ~CancelableOperation() = default;
    virtual bool isCanceled() const = 0;
    // The lines the run hands over early, once it has passed them all; none by default.
    virtual LineSpan linesWantedEarly() const { return {}; }
    // On the run's thread, while the run waits: the run has passed `wanted` (every line before
    // `passed` is done). `lines` holds the run's results (valid before `passed`), `changes` the
    // changes it made so far (see CalculatorLineChanges; its counts are set when the run ends).
    virtual void linesPassed(LineSpan wanted, qsizetype passed, const SharedResults &lines,
                             const CalculatorLineChanges &changes) const
    {
        Q_UNUSED(wanted);
        Q_UNUSED(passed);
        Q_UNUSED(lines);
        Q_UNUSED(changes);
    }
    // On the run's thread, while the run waits: lines `wanted` of the `lineCount` of the text, far
    // ahead of the run, were found as the run will find them once it gets there (`lines`, one per
    // line in order; see DocumentRun).
    virtual void linesForeseen(LineSpan wanted, const QList<SharedCalculatorResult> &lines,
                               qsizetype lineCount) const
    {
        Q_UNUSED(wanted);
        Q_UNUSED(lines);
        Q_UNUSED(lineCount);
    }
};

} // namespace zalt
