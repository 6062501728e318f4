#pragma once

#include "ZaltEngine/CalculatorResult.h"

#include "Cache.h"
#include "CurrencyRatesContainer.h"
#include "RatesFeedSettings.h"
#include "SortedList.h"
#include "StringRangeDetector.h"

#include <QElapsedTimer>
#include <QLocale>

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
class SIPrefixes;
class ScaleManager;
class ScientificParser;
class StringExtractor;
class TimeFormatter;
class Unit;
struct UnitCatalogueGroup;
class UnitConverter;
class UnitManager;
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

// A queued calculation whose cancelled flag the document run reads at line boundaries. The
// flag is set from another thread.
class CancellableOperation {
public:
    virtual ~CancellableOperation() = default;
    virtual bool isCancelled() const = 0;
};

// The spine of the engine: owns every engine component (each created on first use), runs
// the twelve set-up steps, keeps the global context (rates, current time, constants, script
// variables) and evaluates whole documents line by line with the per-line result cache.
//
// Threads: built and set up on one thread; then used by one thread at a time, which holds
// the engine-wide lock (the global context's monitor) around every document run. Background
// writers of the global context take the same lock. Always owned by a shared_ptr.
class Calculator final : public ContextDelegate, public std::enable_shared_from_this<Calculator> {
public:
    using Result = CalculatorResult;
    using MultilineResult = CalculatorMultilineResult;
    using RangesCache = Cache<QString, QList<TextRange>>;
    using RegexCache = StringRangeDetector::RegexCache;

    // The calculator's caches (line results, words, pattern matches, parsed numbers) age by
    // document runs: an entry that no run used for this many runs goes, so that the texts of
    // lines edited away do not pile up. Any run of any document counts.
    static constexpr int kCacheIdleRuns = 16;

    Calculator();
    ~Calculator() override;
    Calculator(const Calculator &) = delete;
    Calculator &operator=(const Calculator &) = delete;

    // The global context; never replaced. Its monitor is the engine-wide lock.
    Context &context() const { return *m_context; }
    const ContextPtr &contextPtr() const { return m_context; }

    std::weak_ptr<CalculatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<CalculatorDelegate> delegate) { m_delegate = std::move(delegate); }
    bool extraFunctionalityInitialized() const { return m_extraFunctionalityInitialized; }
    void setExtraFunctionalityInitialized(bool value) { m_extraFunctionalityInitialized = value; }
    bool cryptoInitialized() const { return m_cryptoInitialized; }
    void setCryptoInitialized(bool value) { m_cryptoInitialized = value; }

    // Where "now" and the local time zone come from: platform::defaultClock() unless another
    // clock is set before initialize().
    std::shared_ptr<platform::Clock> clock();
    void setClock(std::shared_ptr<platform::Clock> clock);

    // Where the exchange-rate feeds come from: the application's settings
    // (RatesFeedSettings::fromSettings(), read once) unless others are set before initialize().
    RatesFeedSettings ratesFeedSettings();
    void setRatesFeedSettings(RatesFeedSettings settings);

    // Set-up: the twelve steps in order; once, before any calculation. Holds the engine-wide
    // lock throughout, so that rates arriving meanwhile wait for the set-up to finish.
    void initialize();
    // Retires the calculator: its timers, rate loaders and waiting place-name look-ups stop for
    // good, also a minute clock that is still waiting to be started. Any thread.
    void stop();
    bool isStopped() const { return m_stopped.load(); }

    // The minute clock's tick (main thread): writes a fresh "current_time" (and the clock's
    // zone under "current_time_zone" when the system setting changed) into the global context
    // under the engine-wide lock, which tells the delegate once. Does nothing once the
    // calculator is stopped.
    void minuteTimerDing();
    // Whether the minute clock exists and runs; false until the main thread has started it
    // (initializeDates() queues that) and after stop().
    bool minuteTimerActive() const;

    // The whole text in `context` (which receives every write of the run and becomes the
    // result's context). The caller holds the engine-wide lock.
    MultilineResult calculate(const QString &text, const ContextPtr &context);
    // The same, reading `operation`'s cancelled flag before every line and after the last.
    MultilineResult calculate(const QString &text, const ContextPtr &context, const CancellableOperation &operation);
    // One line (with its terminator) with the per-line cache.
    Result calculateLine(const QString &line, Context &context);
    // The line's elements before evaluation.
    MutableElementList extract(const QString &text, Context &context);
    // Runs the evaluators from `startEvaluatorIndex` to the end over `elements`.
    MutableElementList evaluate(const ElementList &elements, Context &context, int startEvaluatorIndex);
    // The display strings of a value; both absent when no formatter applies.
    FormattedValue format(const Value &value, Context &context);

    // Set-up steps, in their order.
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

    // Units. Every unit (catalogue, currencies, CSS units, script units) is registered with
    // the unit manager (phrases, symbols, format) and then the unit converter.
    //
    // A unit from the string tables: phrases "<key>.variants" in `table` (base variants
    // merged in, lower-cased when asked), the format "<key>.format"; for an SI unit the
    // international symbol is the base "<key>.symbol" and the localised one the translation's
    // (none when it has none), otherwise `internationalSymbol` and no localised one. The key is
    // `id` when absent; no `table` means the default table. Registers nothing.
    Unit makeUnit(const QString &id, const std::optional<QString> &key, const std::optional<QString> &baseUnitId,
                  const std::optional<Decimal> &baseRatio, bool isSi, const std::optional<QString> &internationalSymbol,
                  const std::optional<QString> &table, std::shared_ptr<ValueConverter> toBaseValueConverter,
                  std::shared_ptr<ValueConverter> fromBaseValueConverter, bool lowercased);
    // Registers one unit; `wordPhrases` adds its phrases as given (the built-in units), false
    // normalises their white space first (script units).
    void addUnit(const Unit &unit, bool wordPhrases);
    // Registers each unit in order, as word phrases.
    void addUnits(const std::vector<Unit> &units);
    // One new unit per SI prefix in prefix order (the ten negative factors only when
    // `includeNegative`): "k" + id, "kilo" + each phrase, "k" + each symbol, the format
    // "%@ " + the prefixed symbol, the ratio times 10^factor; registers nothing.
    std::vector<Unit> siPrefixedUnits(const Unit &unit, bool includeNegative);
    // The same over the eight IEC prefixes (ratio times 1024^factor).
    std::vector<Unit> iecPrefixedUnits(const Unit &unit);
    // Makes the built-in catalogue group by group and hands each group to `take`, in
    // registration order; registers nothing. initializeUnits() registers what it makes.
    void makeUnitCatalogue(const std::function<void(UnitCatalogueGroup &&)> &take);

    // Components, created on first use and kept for the calculator's lifetime.
    std::shared_ptr<ScaleManager> scaleManager();
    std::shared_ptr<CacheManager> cacheManager();
    // The script runner, made on first use with jsZalt() as its "zalt"; its script context
    // only when first read.
    std::shared_ptr<JSRunner> jsRunner();
    // What scripts reach as "zalt"; holds this calculator weakly.
    std::shared_ptr<JSZalt> jsZalt();
    std::shared_ptr<OperationCalculator> operationCalculator();
    std::shared_ptr<FunctionManager> functionManager();
    std::shared_ptr<UnitManager> unitManager();
    std::shared_ptr<UnitConverter> unitConverter();
    std::shared_ptr<OperationCollection> operationCollection();
    std::shared_ptr<OperatorCollection> operatorCollection();
    SortedList<std::shared_ptr<Extractor>> &extractors() { return m_extractors; }
    SortedList<std::shared_ptr<Evaluator>> &evaluators() { return m_evaluators; }
    SortedList<std::shared_ptr<ValueFormatter>> &formatters() { return m_formatters; }
    std::shared_ptr<DecimalUnitValueFormatter> decimalUnitValueFormatter();
    std::shared_ptr<TimeFormatter> timeFormatter();
    std::shared_ptr<ZaltEngineNumberFormatter> numberFormatter();
    std::shared_ptr<ScientificParser> scientificParser();
    std::shared_ptr<DecimalParser> decimalParser();
    std::shared_ptr<SIPrefixes> siPrefixes();
    std::shared_ptr<IECPrefixes> iecPrefixes();
    std::shared_ptr<Localizer> localizer();
    // The user's locale, read once; en_US where that is the C or POSIX locale.
    QLocale locale();
    std::shared_ptr<StringExtractor> stringExtractor();
    std::shared_ptr<StringRangeDetector> stringRangeDetector();
    std::shared_ptr<RangesCache> wordRangesCache();
    std::shared_ptr<RegexCache> regexRangesCache();

    // Exchange rates. The loaders are created on first use; initializeCurrency() starts the
    // currency feed, startCryptoRates() the crypto-currency feed (once per calculator, by the
    // engine's extra functionality); stop() ends both for good and neither starts after it.
    std::shared_ptr<CurrencyRatesLoader> currencyRatesLoader();
    std::shared_ptr<CryptoRatesLoader> cryptoRatesLoader();
    void startCryptoRates();
    // Installs rates into the global context (any thread): under the engine-wide lock, with
    // notifications paused, the container and then a new installation time (later than the
    // one before) are written as data and updates; the delegate is told once. Nothing once
    // the calculator is stopped.
    void installCurrencyRates(const CurrencyRates &rates);
    // The same under the crypto keys. The first installation first makes the crypto units
    // (initializeCryptoUnits()), tells nobody of the context change and then, after the lock
    // is released, sends calculatorUpdated() to the delegate; later ones tell the delegate of
    // the context change only.
    void installCryptoRates(const CurrencyRates &rates);
    // One unit (base "USD", its code as phrase and format) per code of `rates` that is no
    // currency and names no unit yet (neither as identifier nor as phrase, in any case), then
    // empties the per-line result cache. The caller holds the engine-wide lock.
    void initializeCryptoUnits(const CurrencyRates &rates);

    // Place names: a new batch per document run; the names a line depends on resolved into
    // the global context (cached now, or looked up later).
    void startGeoNameBatch();
    void resolveGeoNames(Context &lineContext);
    // The place-name look-ups: made on first use from the application's settings unless set
    // before. An answer is written into the global context under the engine-wide lock, which
    // tells the delegate once; look-ups under way hold the calculator.
    std::shared_ptr<GeoNamesManager> geoNamesManager();
    void setGeoNamesManager(std::shared_ptr<GeoNamesManager> manager);

    void contextUpdated(Context &context) override;

private:
    // Place-name look-ups still waiting give up for good.
    void stopGeoNames();
    void refreshSortedRegistries();
    // A new generation for every cache the calculator ages.
    void ageCaches();
    MultilineResult run(const QString &text, const ContextPtr &context, const CancellableOperation *operation);
    // The minute clock: started on the main thread unless the calculator is stopped by then;
    // stopped for good by stop().
    void startMinuteTimer();
    void stopMinuteTimer();
    void startCurrencyRates();
    // A new installation time for `key`: now, or just after the time stored there when the
    // clock has not moved past it.
    double nextUpdateTime(const QString &key);

    ContextPtr m_context;
    std::weak_ptr<CalculatorDelegate> m_delegate;
    bool m_extraFunctionalityInitialized = false;
    bool m_cryptoInitialized = false;
    std::atomic<bool> m_stopped{false};
    std::shared_ptr<platform::Clock> m_clock;
    // Created on the main thread, deleted there; guarded by m_minuteTimerMutex, which orders
    // the start of the clock against stop().
    std::shared_ptr<MinuteTimer> m_minuteTimer;
    mutable std::mutex m_minuteTimerMutex;
    // Guards the rate loaders' creation and start against stop().
    std::mutex m_ratesLoadersMutex;
    std::optional<RatesFeedSettings> m_ratesFeedSettings;
    std::shared_ptr<CurrencyRatesLoader> m_currencyRatesLoader;
    std::shared_ptr<CryptoRatesLoader> m_cryptoRatesLoader;

    std::shared_ptr<ScaleManager> m_scaleManager;
    std::shared_ptr<CacheManager> m_cacheManager;
    std::shared_ptr<JSRunner> m_jsRunner;
    std::shared_ptr<JSZalt> m_jsZalt;
    std::shared_ptr<OperationCalculator> m_operationCalculator;
    std::shared_ptr<FunctionManager> m_functionManager;
    std::shared_ptr<UnitManager> m_unitManager;
    std::shared_ptr<UnitConverter> m_unitConverter;
    std::shared_ptr<OperationCollection> m_operationCollection;
    std::shared_ptr<OperatorCollection> m_operatorCollection;
    SortedList<std::shared_ptr<Extractor>> m_extractors;
    SortedList<std::shared_ptr<Evaluator>> m_evaluators;
    SortedList<std::shared_ptr<ValueFormatter>> m_formatters;
    std::shared_ptr<TimeFormatter> m_timeFormatter;
    std::shared_ptr<DecimalUnitValueFormatter> m_decimalUnitValueFormatter;
    std::shared_ptr<ZaltEngineNumberFormatter> m_numberFormatter;
    std::shared_ptr<ScientificParser> m_scientificParser;
    std::shared_ptr<DecimalParser> m_decimalParser;
    std::shared_ptr<SIPrefixes> m_siPrefixes;
    std::shared_ptr<IECPrefixes> m_iecPrefixes;
    std::shared_ptr<Localizer> m_localizer;
    std::optional<QLocale> m_locale;
    std::shared_ptr<StringExtractor> m_stringExtractor;
    std::shared_ptr<StringRangeDetector> m_stringRangeDetector;
    std::shared_ptr<RangesCache> m_wordRangesCache;
    std::shared_ptr<RegexCache> m_regexRangesCache;
    // Guarded by m_geoNamesManagerMutex: stop() may run on another thread than the first use.
    std::shared_ptr<GeoNamesManager> m_geoNamesManager;
    std::mutex m_geoNamesManagerMutex;

    // Evaluators and formatters in registry order, sorted again after a registration.
    std::vector<std::shared_ptr<Evaluator>> m_sortedEvaluators;
    std::vector<std::shared_ptr<ValueFormatter>> m_sortedFormatters;
};

// Times named steps; finish() writes one info line to the engine log.
class Measurer {
public:
    explicit Measurer(QString name);
    void record(const QString &title, double seconds) { m_info.insert(title, seconds); }
    const QHash<QString, double> &info() const { return m_info; }
    // "Measure <name>: <seconds since creation>" at info level.
    void finish() const;

private:
    QString m_name;
    QHash<QString, double> m_info;
    QElapsedTimer m_initTime;
};

} // namespace zalt
