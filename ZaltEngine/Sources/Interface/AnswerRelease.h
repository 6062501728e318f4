// Letting go of a long text's answer without holding up the main thread.
#pragma once

#include <QThreadPool>
#include <QtGlobal>

#include <utility>

namespace zalt {

// Lets go of `held`, which came with an answer of `lines` lines: at once when they are few, else on
// a thread of the pool. An answer of a long text's lines, and the context of the answer before it,
// hold a result of every line: freed on the main thread, they would hold up the keys typed
// meanwhile; a few lines are freed sooner than a thread is woken.
template <typename T> void releaseAfterAnswer(T held, qsizetype lines)
{
    constexpr qsizetype fewLines = 1000;
    if (lines < fewLines)
        return;
    QThreadPool::globalInstance()->start(
        [held = std::move(held)]() mutable { T released = std::move(held); });
}

} // namespace zalt
