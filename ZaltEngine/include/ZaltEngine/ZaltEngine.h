#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/FormattedValue.h"
#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/QuickTypeEngine.h"
#include "ZaltEngine/ZaltEngineOptions.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zalt {

// The keyed store of one calculation (ZaltEngine/Context.h): what a request hands in and a
// result carries. Only a pointer or reference here, so that the engine's interface does not carry
// the context's internals to every file that includes it.
class Context;
using ContextPtr = std::shared_ptr<Context>;

// What the engine tells its user besides the results of requests. Held weakly. Every call
// arrives on the main thread, except zaltEngineLog() for a synchronous calculation, which
// arrives on the thread that calculates.
class ZaltEngineDelegate {
public:
    virtual ~ZaltEngineDelegate() = default;

    // The calculator's global context changed (rates arrived, the minute clock ticked, a place
    // name was resolved). `context` is a snapshot of the global context's data taken when it
    // changed, safe to read on the main thread: compare it with the dependencies of the shown
    // result (`Context::hasUpdatesFor`) to decide whether to calculate again.
    virtual void zaltEngineGlobalContextUpdated(const ContextPtr &context) = 0;
    // Extension log text: the build log once per worker build, and the non-empty script log
    // of every line calculated afresh.
    virtual void zaltEngineLog(const QString &message) = 0;
    // A worker and its calculator are ready; calculate again and activate the extra
    // functionality for the new calculator.
    virtual void zaltEngineWorkerBuildCompleted() = 0;
    // The calculator changed in a way that calls for calculating the whole text again.
    virtual void zaltEngineUpdated() = 0;
};

// The engine: builds a calculator together with the user's extension scripts, evaluates whole
// texts on a serial worker queue where the newest request wins, and reports through its
// delegate.
//
// Threads: create, use and destroy the engine on the main thread, the thread that owns the
// QCoreApplication, whose event loop delivers results and events. Only calculateSync() and
// latestText() may be called from other threads. The engine has no lock of its own; every
// calculation holds the engine-wide lock, which background writers of the global context take too.
class ZaltEngine final {
public:
    // A calculated text: one line per line of the text, in order, and the context the
    // evaluation ran on, after the run (the request's data with the global data merged in, and
    // the dependencies the lines recorded).
    struct Result {
        struct Line {
            // The line in typed pieces, for syntax colouring.
            AttributedText attributedText;
            // The line's displayed result.
            FormattedValue formattedResult;
        };
        QList<Line> lines;
        ContextPtr context;
    };

    // The answer to calculate(): what the window needs to show the calculated text. With
    // `whole`, `lines` holds every line; otherwise only the lines whose typed pieces or result
    // differ from the answer the window shows (as calculateEdit() names it), each at its index in
    // the text; the window keeps the others. `context` is as in Result; its grand total is the
    // total line.
    struct Answer {
        struct Line {
            qsizetype index = 0;
            AttributedText attributedText;
            FormattedValue formattedResult;
        };
        // The request this answers.
        quint64 requestId = 0;
        qsizetype lineCount = 0;
        bool whole = true;
        QList<Line> lines;
        ContextPtr context;
        // An early answer, handed over while the run goes on (see setShownLines()): it answers
        // only these lines, of which `lines` holds those that differ from the answer the window
        // shows; the window keeps the others, and the answer it builds on, as they are. It has no
        // context: the total line waits for the whole answer, which follows unless a newer request
        // stops the run.
        std::optional<LineSpan> early;
    };
    using Callback = std::function<void(const Answer &answer)>;
    using QuickTypeEngineCallback = std::function<void(const std::shared_ptr<QuickTypeEngine> &engine)>;

    // No delegate, no worker, no pending request. Every calculator the engine builds is handed
    // `options` (see ZaltEngineOptions; the default is the machine's clock and no downloads).
    explicit ZaltEngine(ZaltEngineOptions options = {});
    // Shuts the engine down (see shutDown()).
    ~ZaltEngine();
    ZaltEngine(const ZaltEngine &) = delete;
    ZaltEngine &operator=(const ZaltEngine &) = delete;

    std::weak_ptr<ZaltEngineDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZaltEngineDelegate> delegate);

    // Evaluates `text` with a copy of `context`'s data taken now, and returns the request's id,
    // which its answer carries (ids grow with every request; 0 once the engine is shut down).
    // At most one request is pending: this one replaces any earlier one, whose callback then
    // never runs. `callback` runs later on the main thread, at most once with the whole answer to
    // this very request (an answer to an earlier request, even for the same text, is never handed
    // out in its place), built on the worker; before it, the non-empty script log of each line
    // calculated afresh goes to the delegate. Early answers (Answer::early) to the same request may
    // come before it. Without a worker, or while a background build is
    // running, the request waits for that build to complete.
    quint64 calculate(const QString &text, const Context &context, Callback callback);
    // A change of a text: the `removed` UTF-16 units at `location` replaced by `inserted`. Where the
    // text is shown a row per line, `rowsFollowed` is how the rows followed it (zalt::alignLines()):
    // the lines it reached wait there for the answer, which brings each of them. None where nothing
    // waits.
    struct TextEdit {
        qsizetype location = 0;
        qsizetype removed = 0;
        QString inserted;
        std::optional<LineChange> rowsFollowed;
    };
    // As calculate() for the text of the request made just before on this engine with `edit`
    // applied, so that an edit of a long text hands over only its characters and is calculated
    // for the lines it reached. The answer holds only the lines that show otherwise than in the
    // answer to request `shownRequest`, the one the window shows, and those the edits since left
    // waiting there (their `rowsFollowed`); whole when 0, or when the engine cannot build on that
    // answer. Returns 0, and requests nothing, when there is no earlier
    // text or the edit reaches beyond it: the caller then hands over the whole text.
    quint64 calculateEdit(const TextEdit &edit, const Context &context, Callback callback,
                          quint64 shownRequest = 0);
    // The lines [first, end) of the text on screen; none at first. A run of a request that has
    // passed them all hands them over at once as an early answer to its callback, then goes on;
    // told again while it runs (the window scrolled), it does so again for the new lines, calculating
    // them out of turn where they are far ahead of it and no line between can change what they read,
    // and from the ended run where they come on screen as it ends. Main thread; any time.
    void setShownLines(LineSpan lines);
    // The text of the newest request (empty before the first), from the one copy the engine holds.
    // Any thread.
    QString latestText() const;
    // Drops request `requestId` if it is still pending: its callback never runs. For a caller that
    // goes away before its answer comes.
    void cancel(quint64 requestId);

    // Evaluates `text` on the calling thread, in `context` itself (which receives the global
    // data and the lines' updates and dependencies, and is the result's context), waiting for
    // a running calculation first. Empty when there is no worker yet; no lines (and a new empty
    // context) while a background build has not attached its calculator. The pending request
    // is left alone. Script log text goes to the delegate on the calling thread.
    std::optional<Result> calculateSync(const QString &text, const ContextPtr &context);

    // Replaces the worker with a new one whose calculator is built from scratch, together with
    // the ".js" scripts found below `extensionsFolder` (none when empty). The old calculator is
    // retired: its timers and loaders stop and it no longer reports.
    //
    // With `mainThread`, the calculator is built and its operations later run on the main
    // thread; the build log and the completion reach the delegate before this returns, and a
    // pending request stays pending. Otherwise the build runs on a background thread and this
    // returns at once; when the build completes (and no later build replaced it), the delegate
    // gets the build log, a pending request is evaluated, and then the completion is reported.
    void buildZaltWorker(bool mainThread, const std::optional<QString> &extensionsFolder);

    // Ends the engine's work for good, for a program that is ending: drops the pending request
    // (its callback never runs), silences the delegate, retires the worker's calculator, stops the
    // running calculation at its next line and returns once it has ended, so that nothing the
    // calculation reads (static data among it) goes while it runs. Later requests and builds are
    // ignored, and calculateSync() answers nothing. Main thread; again, it does nothing.
    void shutDown();

    // Starts the current calculator's optional background features (crypto-currency rates,
    // batched place-name look-ups), once per calculator. Does nothing without a worker or while
    // a background build is running. Call it again after every completed build.
    void activateExtraFunctionality();

    // Builds the default completion hints (currency codes, "in", function names) and hands them
    // to `callback`: with `mainThread` on the calling thread before this returns, otherwise built
    // on a background thread and handed over later on the main thread. Nothing happens (the
    // callback never runs) without a worker or while a background build is running; the hints
    // themselves do not depend on the calculator.
    void buildQuickTypeEngine(bool mainThread, QuickTypeEngineCallback callback);

    // The text shown on a first launch: "sample.welcome" of the "Samples" string table in the
    // user's language, falling back to the base text and finally to the key itself.
    static QString welcomeSample();

private:
    friend class ZaltEngineAccess;
    class Impl;
    std::shared_ptr<Impl> d;
};

} // namespace zalt
