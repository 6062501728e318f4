#include "Calculator.h"

#include "CalculatorParts.h"
#include "GeoNamesManager.h"
#include "GeoNamesService.h"
#include "JSZalt.h"
#include "MinuteTimer.h"
#include "RatesService.h"

#include "Platform/Clock.h"
#include "ZaltEngine/EngineLog.h"

namespace zalt {

namespace {

// Cuts a text into lines with their terminators: LF, CR, CR LF, NEL, LS and PS end a line.
// Only the last line may come without one; a final terminator opens no empty line.
QList<QString> linesOf(const QString &text)
{
    QList<QString> lines;
    const qsizetype length = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\n' && c != u'\r' && c != 0x85 && c != 0x2028 && c != 0x2029)
            continue;
        if (c == u'\r' && i + 1 < length && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        lines.append(text.mid(start, i + 1 - start));
        start = i + 1;
    }
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

// Whether a line's pieces are an aggregate word and nothing else that carries a value, but for a
// conversion of its result ("sum in EUR"): text, labels and comments around it do not count.
bool restatesLinesAbove(const ElementList &elements)
{
    enum { Start, Aggregate, Conversion, Target } state = Start;
    for (const Element &element : elements) {
        const Value &value = element.value();
        if (value.isEmpty())
            continue;
        const QString *function = value.string(keys::fn);
        const QString *operation = value.string(keys::operation);
        if (state == Start && function &&
            (*function == QLatin1String("sum") || *function == QLatin1String("avg") ||
             *function == QLatin1String("prev")))
            state = Aggregate;
        else if (state == Aggregate && operation && *operation == QLatin1String("in"))
            state = Conversion;
        else if (state == Conversion && !value.decimal() && (value.unit() || value.string(keys::nsystem)))
            state = Target;
        else
            return false;
    }
    return state == Aggregate || state == Target;
}

bool isPercentage(const Value &value)
{
    const QString *unit = value.unit();
    return unit && *unit == QLatin1String("percent");
}

// The calculation the document run on this thread belongs to: once it is superseded the line
// under way stops between its steps too, not only at the next line.
thread_local const CancellableOperation *t_operation = nullptr;

bool superseded()
{
    return t_operation && t_operation->isCancelled();
}

class OperationScope {
public:
    explicit OperationScope(const CancellableOperation *operation) : m_previous(t_operation)
    {
        t_operation = operation;
    }
    ~OperationScope() { t_operation = m_previous; }
    OperationScope(const OperationScope &) = delete;
    OperationScope &operator=(const OperationScope &) = delete;

private:
    const CancellableOperation *m_previous;
};

QLocale userLocale()
{
    // C and POSIX (LANG=C.UTF-8 on minimal systems and in containers) are no one's language:
    // their number formats group no digits and write exponents as "E+003".
    const QLocale user;
    return user.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : user;
}

} // namespace

CalculatorParts::CalculatorParts(const QLocale &userLocale, const std::shared_ptr<platform::Clock> &clock)
    : locale(userLocale), stringExtractor(stringRangeDetector), decimalParser(locale),
      scientificParser(decimalParser), siPrefixes(localizer), iecPrefixes(localizer),
      operatorCollection(stringRangeDetector), operationCalculator(operatorCollection, operationCollection),
      scaleManager(stringRangeDetector), functionManager(stringRangeDetector),
      unitManager(stringRangeDetector), numberFormatter(locale),
      decimalUnitValueFormatter(numberFormatter, unitManager, unitConverter),
      timeFormatter(decimalUnitValueFormatter), dateFormatter(locale, clock),
      jsRunner(std::make_shared<JSRunner>())
{
    stringRangeDetector.wordRangesCache().setMaxIdleGenerations(Calculator::kCacheIdleRuns);
    stringRangeDetector.regexCache().setMaxIdleGenerations(Calculator::kCacheIdleRuns);
    decimalParser.cache().setMaxIdleGenerations(Calculator::kCacheIdleRuns);
    cacheManager.cache().setMaxIdleGenerations(Calculator::kCacheIdleRuns);
    jsRunner->setJsZalt(std::make_shared<JSZalt>());
}

Calculator::Calculator(const ZaltEngineOptions &options)
    : m_context(std::make_shared<Context>()),
      m_clock(options.clock ? options.clock : std::make_shared<platform::SystemClock>()),
      m_parts(std::make_unique<CalculatorParts>(options.locale.value_or(userLocale()), m_clock)),
      m_rates(std::make_shared<RatesService>(options.feeds, options.cacheFolder, options.httpClient)),
      m_geoNamesManager(std::make_shared<GeoNamesManager>(
          std::make_shared<GeoNamesService>(options.placeNames, options.httpClient))),
      m_minuteTimer(std::make_shared<MinuteTimer>([this] { minuteTimerDing(); }))
{
}

Calculator::~Calculator()
{
    // Nothing of this calculator may tick or download once it is gone.
    m_minuteTimer->stop();
    m_rates->stop();
    m_geoNamesManager->stop();
}

void Calculator::initialize()
{
    // Rates installed by the loaders the set-up starts wait until the context is complete.
    std::lock_guard lock(m_engineLock);
    m_parts->jsRunner->jsZalt()->setCalculator(weak_from_this());
    stringRangeDetector().setSimplifiedWordRangesDetection(true);
    operators();
    operations();
    initializeExtractors();
    initializeEvaluators();
    initializeFormatters();
    initializeUnits();
    initializeFunctions();
    initializeCurrency();
    initializeDates();
    initializeScales();
    initializeConstants();
    initializeCss();
    stringRangeDetector().setSimplifiedWordRangesDetection(false);
    m_context->setDelegate(weak_from_this());
}

void Calculator::stop()
{
    // For good: a retired calculator keeps nothing running, and nothing starts again once
    // isStopped() is true. Each service orders its own start and stop.
    m_stopped = true;
    m_minuteTimer->stop();
    m_geoNamesManager->stop();
    m_rates->stop();
}

std::weak_ptr<CalculatorDelegate> Calculator::delegate() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_delegate;
}

void Calculator::setDelegate(std::weak_ptr<CalculatorDelegate> delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

void Calculator::refreshSortedRegistries()
{
    // Registries only grow, so a changed size means a registration since the last sort.
    if (m_sortedEvaluators.size() != m_parts->evaluators.entries().size())
        m_sortedEvaluators = m_parts->evaluators.itemsSorted();
    if (m_sortedFormatters.size() != m_parts->formatters.entries().size())
        m_sortedFormatters = m_parts->formatters.itemsSorted();
}

Calculator::MultilineResult Calculator::calculate(const QString &text, const ContextPtr &context)
{
    return run(text, context, nullptr);
}

Calculator::MultilineResult Calculator::calculate(const QString &text, const ContextPtr &context,
                                                  const CancellableOperation &operation)
{
    return run(text, context, &operation);
}

Calculator::MultilineResult Calculator::run(const QString &text, const ContextPtr &context,
                                            const CancellableOperation *operation)
{
    Context &c = *context;
    const OperationScope scope(operation);
    ageCaches();
    if (m_extraFunctionalityInitialized)
        startGeoNameBatch();
    m_parts->jsRunner->clearLog();
    auto snapshot = std::make_shared<Context>(c.data());
    c.add(m_context->data(), false);

    MultilineResult result;
    result.context = std::make_shared<Context>();
    const Value plus = Value().with(IsEquatable(QStringLiteral("+")), keys::operation);

    const QList<QString> lines = linesOf(text);
    result.lines.reserve(lines.size());
    // The lines the last run calculated and this one did not change are taken from it.
    KeptDocument &kept = m_parts->keptDocument;
    const CacheManager::ResultsCache &cache = m_parts->cacheManager.cache();
    const quint64 cacheClears = cache.clears();
    kept.begin(lines, c.data(), cacheClears, cache.enabled());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (operation && operation->isCancelled()) {
            kept.end();
            return result;
        }
        // A script of a line above added a unit or a function: what was kept may read otherwise.
        if (cache.clears() != cacheClears)
            kept.forget();
        const KeptDocument::Line *keptLine = kept.take(i, c.value(Context::grandTotalKey));
        if (keptLine) {
            result.lines.append(keptLine->result);
            c.add(keptLine->result.updates, false);
            c.addDependencies(keptLine->result.dependencies);
        } else {
            Result calculated = calculateLine(lines.at(i), c);
            // Stopped within the line: no result of it is shown, kept or cached.
            if (operation && operation->isCancelled()) {
                kept.end();
                return result;
            }
            result.lines.append(std::move(calculated));
        }
        const Result &lineResult = result.lines.back();
        const Value &value = lineResult.value;

        c.setValue(Context::prevResultKey, value);
        const IsEquatable previous = c.value(Context::prevResultsKey);
        const ValuesList *list = previous.valuesList();
        c.setValue(Context::prevResultsKey, (list ? *list : ValuesList()).appending(value));

        // The grand total holds each value once: a line that repeats lines above adds nothing, and
        // neither does a bare percentage (a rate, not an amount).
        const quint64 recordings = c.dependencyRecordings();
        if (!value.isEmpty() && !lineResult.restatesLinesAbove && !isPercentage(value)) {
            const IsEquatable total = c.value(Context::grandTotalKey);
            const Value *totalValue = total.value();
            if (!totalValue) {
                c.setValue(Context::grandTotalKey, value);
            } else if (std::optional<IsEquatable> keptTotal = kept.keptGrandTotal(i, lineResult)) {
                c.setValue(Context::grandTotalKey, *keptTotal);
            } else {
                const std::optional<Value> sum =
                    m_parts->operationCalculator.calculate({*totalValue, value}, {plus}, c);
                c.setValue(Context::grandTotalKey, sum ? IsEquatable(*sum) : IsEquatable());
            }
        }
        kept.finishLine(i, lines.at(i), lineResult, keptLine != nullptr, c.value(Context::grandTotalKey),
                        c.dependencyRecordings() == recordings);
    }
    kept.end();
    if (operation && operation->isCancelled())
        return result;

    const IsEquatable total = c.value(Context::grandTotalKey);
    if (const Value *totalValue = total.value())
        c.setGrandTotalFormatted(format(*totalValue, *snapshot));
    result.context = context;
    return result;
}

void Calculator::ageCaches()
{
    m_parts->cacheManager.cache().newGeneration();
    m_parts->stringRangeDetector.wordRangesCache().newGeneration();
    m_parts->stringRangeDetector.regexCache().newGeneration();
    m_parts->decimalParser.cache().newGeneration();
}

Calculator::Result Calculator::calculateLine(const QString &line, Context &context)
{
    // The line context starts with the run's data as it is, so the cache is asked with that.
    if (std::optional<Result> hit = m_parts->cacheManager.cachedResult(line, context.data())) {
        context.add(hit->updates, false);
        context.addDependencies(hit->dependencies);
        return std::move(*hit);
    }

    // The line works on the run's data in place; its writes are its updates, which the run's
    // context takes below. Not the global context's: scripts may write that during the line.
    Context lineContext;
    if (&context != m_context.get())
        lineContext.borrowData(context);
    else
        lineContext.add(context.data(), false);

    const MutableElementList extracted = extract(line, lineContext);
    const MutableElementList evaluated = evaluate(extracted, lineContext, 0);
    const Value value = evaluated.isEmpty() ? Value() : evaluated.at(0).value();
    const AttributedText text = evaluated.attributedText();
    const FormattedValue formatted = format(value, lineContext);
    lineContext.returnData();
    // What a superseded line made may be partial: not worth a cache entry, nor shown.
    if (superseded())
        return Result();

    context.add(lineContext.updates(), false);
    context.addDependencies(lineContext.dependencies());

    Result result{value,
                  text,
                  formatted,
                  lineContext.updates(),
                  lineContext.dependencies(),
                  m_parts->jsRunner->log(),
                  restatesLinesAbove(extracted)};
    Result cached = result;
    cached.extensionsLog.clear();
    m_parts->cacheManager.store(cached);

    if (m_extraFunctionalityInitialized)
        resolveGeoNames(lineContext);
    return result;
}

MutableElementList Calculator::extract(const QString &text, Context &context)
{
    QList<Extraction> extractions;
    for (const auto &entry : m_parts->extractors.entries()) {
        if (superseded())
            break;
        extractions.append(entry.item->extract(text, context));
    }
    return m_parts->stringExtractor.elementList(text, extractions);
}

MutableElementList Calculator::evaluate(const ElementList &elements, Context &context,
                                        int startEvaluatorIndex)
{
    refreshSortedRegistries();
    MutableElementList current(elements);
    const int count = static_cast<int>(m_sortedEvaluators.size());
    for (int i = startEvaluatorIndex; i < count && !superseded(); ++i) {
        DefaultEvaluationContext evaluationContext(*this, context, i);
        if (std::optional<ElementList> rewritten =
                m_sortedEvaluators[i]->evaluate(current, context, evaluationContext))
            current = MutableElementList(*rewritten);
    }
    return current;
}

ElementList DefaultEvaluationContext::evaluate(const ElementList &elements)
{
    return m_calculator.evaluate(elements, m_context, m_startEvaluatorIndex);
}

FormattedValue Calculator::format(const Value &value, Context &context)
{
    refreshSortedRegistries();
    for (ValueFormatter *formatter : m_sortedFormatters) {
        if (std::optional<FormattedValue> formatted = formatter->format(value, context))
            return *formatted;
    }
    return FormattedValue();
}

void Calculator::contextUpdated(Context &context)
{
    // Told under the delegate's lock, so that a delegate cleared by another thread hears nothing
    // once the clearing call has returned.
    std::lock_guard lock(m_delegateMutex);
    if (std::shared_ptr<CalculatorDelegate> delegate = m_delegate.lock())
        delegate->calculatorGlobalContextUpdated(context);
}

// The parts, for reading.

ScaleManager &Calculator::scaleManager() const
{
    return m_parts->scaleManager;
}
CacheManager &Calculator::cacheManager() const
{
    return m_parts->cacheManager;
}
JSRunner &Calculator::jsRunner() const
{
    return *m_parts->jsRunner;
}
JSZalt &Calculator::jsZalt() const
{
    return *m_parts->jsRunner->jsZalt();
}
OperationCalculator &Calculator::operationCalculator() const
{
    return m_parts->operationCalculator;
}
FunctionManager &Calculator::functionManager() const
{
    return m_parts->functionManager;
}
UnitManager &Calculator::unitManager() const
{
    return m_parts->unitManager;
}
UnitConverter &Calculator::unitConverter() const
{
    return m_parts->unitConverter;
}
OperationCollection &Calculator::operationCollection() const
{
    return m_parts->operationCollection;
}
OperatorCollection &Calculator::operatorCollection() const
{
    return m_parts->operatorCollection;
}
SortedList<std::unique_ptr<Extractor>> &Calculator::extractors() const
{
    return m_parts->extractors;
}
SortedList<std::unique_ptr<Evaluator>> &Calculator::evaluators() const
{
    return m_parts->evaluators;
}
SortedList<ValueFormatter *> &Calculator::formatters() const
{
    return m_parts->formatters;
}
DecimalUnitValueFormatter &Calculator::decimalUnitValueFormatter() const
{
    return m_parts->decimalUnitValueFormatter;
}
TimeFormatter &Calculator::timeFormatter() const
{
    return m_parts->timeFormatter;
}
ZaltEngineNumberFormatter &Calculator::numberFormatter() const
{
    return m_parts->numberFormatter;
}
ScientificParser &Calculator::scientificParser() const
{
    return m_parts->scientificParser;
}
DecimalParser &Calculator::decimalParser() const
{
    return m_parts->decimalParser;
}
SIPrefixes &Calculator::siPrefixes() const
{
    return m_parts->siPrefixes;
}
IECPrefixes &Calculator::iecPrefixes() const
{
    return m_parts->iecPrefixes;
}
Localizer &Calculator::localizer() const
{
    return m_parts->localizer;
}
const QLocale &Calculator::locale() const
{
    return m_parts->locale;
}
StringExtractor &Calculator::stringExtractor() const
{
    return m_parts->stringExtractor;
}
StringRangeDetector &Calculator::stringRangeDetector() const
{
    return m_parts->stringRangeDetector;
}
Calculator::RangesCache &Calculator::wordRangesCache() const
{
    return m_parts->stringRangeDetector.wordRangesCache();
}
Calculator::RegexCache &Calculator::regexRangesCache() const
{
    return m_parts->stringRangeDetector.regexCache();
}
CurrencyRatesLoader &Calculator::currencyRatesLoader() const
{
    return m_rates->currencyRatesLoader();
}
CryptoRatesLoader &Calculator::cryptoRatesLoader() const
{
    return m_rates->cryptoRatesLoader();
}

Measurer::Measurer(QString name) : m_name(std::move(name))
{
    m_initTime.start();
}

void Measurer::finish() const
{
    qCInfo(lcZaltEngine, "Measure %s: %f", qUtf8Printable(m_name),
           static_cast<double>(m_initTime.nsecsElapsed()) / 1e9);
}

} // namespace zalt
