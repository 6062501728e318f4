#pragma once

#include "Core/Cache.h"
#include "Core/CalculatorResult.h"
#include "Core/Extraction.h"
#include "Core/SortedList.h"
#include "Core/StringRangeDetector.h"
#include "Currency/CurrencyRatesContainer.h"
#include "Evaluation/EvaluatorTable.h"
#include "Scripts/ScriptTarget.h"
#include "ZaltEngine/ZaltEngineOptions.h"

#include <QLocale>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
class Clock;
}

namespace zalt {

class CacheManager;
class CancelableOperation;
struct CalculatorParts;
class CryptoRatesLoader;
class CurrencyRatesLoader;
class DecimalParser;
class DecimalUnitValueFormatter;
class Evaluator;
class Extractor;
class FunctionManager;
class GeoNamesManager;
class IECPrefixes;
class JSRunner;
class JSZalt;
class Localizer;
class MinuteTimer;
class OperationCalculator;
class OperationCollection;
class OperatorCollection;
class RatesService;
class SIPrefixes;
class ScaleManager;
class ScientificParser;
class StringExtractor;
class TimeFormatter;
class Unit;
class UnitConverter;
class UnitManager;
class UnitRegistrar;
class ValueConverter;
class ValueFormatter;
class ZaltEngineNumberFormatter;

// Told about changes of a calculator's global context. Held weakly.
class CalculatorDelegate {
public:
    virtual ~CalculatorDelegate() = default;
    // The global context changed; on the thread that changed it, while it holds the lock.
    virtual void calculatorGlobalContextUpdated(Context &context) = 0;
    // Crypto-currency units were installed for the first time: calculate again.
    virtual void calculatorUpdated() = 0;
};

// The spine of the engine: owns every engine component (built once, by the constructor, see
// CalculatorParts) and the services it is handed (ZaltEngineOptions: clock, HTTP client, feeds,
// place names, caches folder, locale), runs the twelve set-up steps that fill its registries, keeps the
// global context (rates, current time, constants, script variables) and evaluates whole documents line by
// line with the per-line result cache.
//
// The engine-wide lock is the calculator's (engineLock(), re-entrant): every document run holds
// it, and so do the background writers of the global context (the minute clock, the rate and
// place-name installers) and the scripts that change the calculator. The rate feeds, the
// place-name look-ups and the minute clock are services with locks of their own, which are
// never held while the engine-wide lock is taken.
//
// Threads: built and set up on one thread; then used by one thread at a time, which holds the
// engine-wide lock around every document run. No part of the calculator takes the engine-wide
// lock on the main thread: the minute clock and the place-name answers write from the thread
// pool. Always owned by a shared_ptr.
class Calculator final : public ContextDelegate,
                         public ScriptTarget,
                         public std::enable_shared_from_this<Calculator> {
public:
    using Result = CalculatorResult;
    using MultilineResult = CalculatorMultilineResult;
    using RangesCache = Cache<QString, QList<TextRange>>;
    using RegexCache = StringRangeDetector::RegexCache;

    // The calculator's caches (line results, words, pattern matches, parsed numbers) age by
    // document runs: an entry that no run used for this many runs goes, so that the texts of
    // lines edited away do not pile up. Any run of any document counts.
    static constexpr int kCacheIdleRuns = 16;

    // Builds every part and service (the registries empty, no step run).
    explicit Calculator(const ZaltEngineOptions &options = {});
    ~Calculator() override;
    Calculator(const Calculator &) = delete;
    Calculator &operator=(const Calculator &) = delete;

    // The engine-wide lock (see the class comment).
    std::recursive_mutex &engineLock() const { return m_engineLock; }
    // The global context; never replaced. Written under the engine-wide lock.
    Context &context() const { return *m_context; }

    // Told of changes of the global context, on the thread that made them. Set and cleared from
    // any thread: once a clearing call returns, the old delegate is not called again.
    std::weak_ptr<CalculatorDelegate> delegate() const;
    void setDelegate(std::weak_ptr<CalculatorDelegate> delegate);
    // Read by every document run; switched on once by the engine (any thread).
    bool extraFunctionalityInitialized() const { return m_extraFunctionalityInitialized.load(); }
    void setExtraFunctionalityInitialized(bool value) { m_extraFunctionalityInitialized = value; }
    // Written by the crypto-currency installer under the engine-wide lock.
    bool cryptoInitialized() const { return m_cryptoInitialized; }

    // Where "now" and the local time zone come from.
    const std::shared_ptr<platform::Clock> &clock() const { return m_clock; }

    // Set-up: the twelve steps, in their order, once, before any calculation. Holds the
    // engine-wide lock throughout, so that rates arriving meanwhile wait for the set-up to
    // finish.
    void initialize();
    // Retires the calculator: its timers, rate loaders and waiting place-name look-ups stop for
    // good, also a minute clock that is still waiting to be started. Any thread; takes no lock
    // the engine holds.
    void stop();
    bool isStopped() const { return m_stopped.load(); }

    // The minute clock's tick (main thread): hands the update of "current_time" to the thread
    // pool and returns at once, so that the main thread never waits for a calculation.
    void minuteTimerDing();
    // The update itself (any thread): writes a fresh "current_time" (and the clock's zone under
    // "current_time_zone" when the system setting changed) into the global context under the
    // engine-wide lock, which tells the delegate once. Does nothing once the calculator is
    // stopped.
    void updateCurrentTime();
    // Whether the minute clock exists and runs; false until the main thread has started it
    // (initializeDates() queues that) and after stop().
    bool minuteTimerActive() const;

    // The whole text in `context` (which receives every write of the run and becomes the
    // result's context). The caller holds the engine-wide lock.
    MultilineResult calculate(const QString &text, const ContextPtr &context);
    // The same, reading `operation`'s cancelled flag before every line and after the last.
    MultilineResult calculate(const QString &text, const ContextPtr &context,
                              const CancelableOperation &operation);
    // The same for a text that `change` tells how it came from the text of the run before (see
    // TextChange): an edit of it reaches only the lines it touched.
    MultilineResult calculate(const QString &text, const TextChange &change, const ContextPtr &context,
                              const CancelableOperation &operation);
    // One line (with its terminator) with the per-line cache.
    Result calculateLine(const QString &line, Context &context);
    // One line (with its terminator) as a document of that line alone shows it: read afresh in
    // the global context, as a run of its own that keeps nothing in the per-line cache, for a
    // caller that reads many lines once each. The caller holds the engine-wide lock.
    Result calculateAlone(const QString &line);
    // The line's elements before evaluation.
    MutableElementList extract(const QString &text, Context &context);
    // Runs the evaluators from `startEvaluatorIndex` to the end over `elements`.
    MutableElementList evaluate(const ElementList &elements, Context &context, int startEvaluatorIndex);
    // Whether the evaluators from `startEvaluatorIndex` on are known to leave a sub-line whose
    // one value is `value`, among empty pieces, as that value: folded into one element.
    bool leavesAlone(const Value &value, int startEvaluatorIndex) const;
    // The value of the first element the evaluators from `startEvaluatorIndex` on are known to
    // give a sub-line of `elements` whose only two values stand at `first` and `second`, among
    // empty pieces: a plain number and a bare unit, as the unit evaluator joins them. Empty when
    // that is not known.
    std::optional<Value> joined(const QList<Element> &elements, qsizetype first, qsizetype second,
                                int startEvaluatorIndex) const;
    // The display strings of a value; both absent when no formatter applies.
    FormattedValue format(const Value &value, Context &context);

    // Set-up steps, in their order. Each hands the parts to its domain's registrar, which fills
    // their registries; none creates a part.
    void operators();
    void operations();
    void initializeExtractors();
    void initializeEvaluators();
    void initializeFormatters();
    void initializeUnits();
    void initializeFunctions();
    void initializeCurrency();
    void initializeDates();
    void initializeScales();
    void initializeConstants();
    void initializeCss();

    // Registers one unit with the unit manager (phrases, symbols, format) and then the unit
    // converter; `wordPhrases` adds its phrases as given (the built-in units), false normalises
    // their white space first (script units).
    void addUnit(const Unit &unit, bool wordPhrases);

    // The parts, for reading (see CalculatorParts). Each lives as long as the calculator.
    ScaleManager &scaleManager() const;
    CacheManager &cacheManager() const;
    // The script runner, with jsZalt() as its "zalt"; its script context only when first read.
    JSRunner &jsRunner() const;
    // What scripts reach as "zalt"; holds this calculator weakly.
    JSZalt &jsZalt() const;
    OperationCalculator &operationCalculator() const;
    FunctionManager &functionManager() const;
    UnitManager &unitManager() const;
    UnitConverter &unitConverter() const;
    // Makes units from the string tables and registers them with the two above.
    UnitRegistrar &unitRegistrar() const;
    OperationCollection &operationCollection() const;
    OperatorCollection &operatorCollection() const;
    SortedList<std::unique_ptr<Extractor>> &extractors() const;
    SortedList<std::unique_ptr<Evaluator>> &evaluators() const;
    SortedList<ValueFormatter *> &formatters() const;
    DecimalUnitValueFormatter &decimalUnitValueFormatter() const;
    TimeFormatter &timeFormatter() const;
    ZaltEngineNumberFormatter &numberFormatter() const;
    ScientificParser &scientificParser() const;
    DecimalParser &decimalParser() const;
    SIPrefixes &siPrefixes() const;
    IECPrefixes &iecPrefixes() const;
    Localizer &localizer() const;
    // The user's locale, read once; en_US where that is the C or POSIX locale.
    const QLocale &locale() const;
    StringExtractor &stringExtractor() const;
    StringRangeDetector &stringRangeDetector() const;
    RangesCache &wordRangesCache() const;
    RegexCache &regexRangesCache() const;

    // Exchange rates. initializeCurrency() starts the currency feed, startCryptoRates() the
    // crypto-currency feed (once per calculator, by the engine's extra functionality); stop()
    // ends both for good and neither starts after it.
    CurrencyRatesLoader &currencyRatesLoader() const;
    CryptoRatesLoader &cryptoRatesLoader() const;
    void startCryptoRates();
    // Installs rates into the global context (any thread): under the engine-wide lock, with
    // notifications paused, the container and then a new installation time (later than the
    // one before) are written as data and updates; the delegate is told once. The rates replace
    // those they name; a code they lack keeps its earlier rate, and no rates at all change
    // nothing. Nothing once the calculator is stopped.
    void installCurrencyRates(const CurrencyRates &rates);
    // The same under the crypto keys. An installation that makes crypto units
    // (initializeCryptoUnits()), and the first one, tell nobody of the context change and then,
    // after the lock is released, send calculatorUpdated() to the delegate; the others tell the
    // delegate of the context change only.
    void installCryptoRates(const CurrencyRates &rates);
    // registerCryptoUnits() of `rates` (a unit per new code); when it made any, empties the
    // per-line result cache. The caller holds the engine-wide lock. Returns how many units it
    // made.
    int initializeCryptoUnits(const CurrencyRates &rates);

    // Place names: a new batch per document run; the names a line depends on resolved into
    // the global context (cached now, or looked up later). An answer is written into the global
    // context from the thread pool, under the engine-wide lock, which tells the delegate once;
    // look-ups under way hold the calculator.
    void startGeoNameBatch();
    void resolveGeoNames(const Dictionary &lineDependencies);
    GeoNamesManager &geoNamesManager() const { return *m_geoNamesManager; }

    void contextUpdated(Context &context) override;

    // What extension scripts change (see ScriptTarget). A new unit or function empties the
    // per-line result cache.
    void setScriptVariable(const QString &name, const Value &value) override;
    void addScriptUnit(const Unit &unit) override;
    void addScriptFunction(std::shared_ptr<Function> function) override;

private:
    // Starts the currency feed; each file it parses is installed (installCurrencyRates()).
    void startCurrencyRates();
    void refreshSortedRegistries();
    // A new generation for every cache the calculator ages.
    void ageCaches();
    MultilineResult run(const QString &text, const TextChange &change, const ContextPtr &context,
                        const CancelableOperation *operation);
    // calculateLine() but for the line's dependencies, which the caller hands to `context`;
    // shared with the per-line cache.
    SharedCalculatorResult lineResult(const QString &line, Context &context);
    // Where the last mark of `text` stands that makes its line one that may change what the lines
    // after it read (-1: none): an assignment sign or word, or a word of a script's function (which
    // may add units, functions and variables as it is called). Only such a line may. Empty where a
    // script's function may be called by a line that holds none of its words: then any line may.
    std::optional<qsizetype> lastPossibleWrite(QStringView text);
    // The marks lastPossibleWrite() looks for, into m_writeMarks.
    void gatherWriteMarks();
    // The line calculated in `lineContext`, which gives back the data it borrowed; empty when
    // the line was stopped within (superseded). Without a script log.
    std::optional<Result> calculated(const QString &line, Context &lineContext);
    // A new installation time for `key`: now, or just after the time stored there when the
    // clock has not moved past it.
    double nextUpdateTime(const QString &key);
    // Writes `identifier` under `key` into the global context (engine-wide lock, one report).
    void installGeoName(const QString &key, const QString &identifier);

    // The global context and what guards it: the engine-wide lock comes first so that it is
    // gone last.
    mutable std::recursive_mutex m_engineLock;
    ContextPtr m_context;

    const std::shared_ptr<platform::Clock> m_clock;
    const std::unique_ptr<CalculatorParts> m_parts;
    // Services with locks of their own; shared with the work they have under way.
    const std::shared_ptr<RatesService> m_rates;
    const std::shared_ptr<GeoNamesManager> m_geoNamesManager;
    const std::shared_ptr<MinuteTimer> m_minuteTimer;

    mutable std::mutex m_delegateMutex;
    std::weak_ptr<CalculatorDelegate> m_delegate;
    std::atomic<bool> m_extraFunctionalityInitialized{false};
    bool m_cryptoInitialized = false;
    std::atomic<bool> m_stopped{false};

    // Evaluators and formatters in registry order, sorted again after a registration.
    std::vector<Evaluator *> m_sortedEvaluators;
    std::vector<ValueFormatter *> m_sortedFormatters;
    // Where the built-in evaluators stand in their registry (initializeEvaluators()).
    EvaluatorTable m_evaluatorTable;
    // The calculation of the run under way, whose cancelled flag lines read between their
    // steps; null outside a run and for a run that cannot be superseded.
    const CancelableOperation *m_operation = nullptr;
    // The proposals list extract() keeps from line to line.
    QList<Extraction> m_proposals;
    // What lastPossibleWrite() looks for: "=", the assignment words of the strings and the first word
    // of every phrase of a script's function (none where those words cannot tell); gathered on first
    // use, again after a script added a function.
    std::optional<QStringList> m_writeMarks;
    bool m_writeMarksGathered = false;
    // The identifiers of the scripts' functions, and whether one took an identifier that was taken
    // (a built-in function's, which readings also call by identifier, without its words).
    QSet<QString> m_scriptFunctionIds;
    bool m_scriptTookFunctionId = false;
};

// The evaluation context the loop hands to the evaluator at `startEvaluatorIndex`; valid only
// during that evaluator's call.
class DefaultEvaluationContext final : public EvaluationContext {
public:
    DefaultEvaluationContext(Calculator &calculator, Context &context, int startEvaluatorIndex)
        : m_calculator(calculator), m_context(context), m_startEvaluatorIndex(startEvaluatorIndex)
    {
    }
    ElementList evaluate(const ElementList &elements) override;
    bool leavesAlone(const Value &value) const override;
    std::optional<Value> joined(const QList<Element> &elements, qsizetype first,
                                qsizetype second) const override;

    int startEvaluatorIndex() const { return m_startEvaluatorIndex; }

private:
    Calculator &m_calculator;
    Context &m_context;
    int m_startEvaluatorIndex;
};

} // namespace zalt
