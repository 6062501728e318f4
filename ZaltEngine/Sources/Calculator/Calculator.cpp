#include "Calculator/Calculator.h"

#include "Calculator/CalculatorParts.h"
#include "Calculator/CancelableOperation.h"
#include "Calculator/DocumentRun.h"
#include "Core/EngineLog.h"
#include "Currency/RatesService.h"
#include "Dates/MinuteTimer.h"
#include "Places/GeoNamesManager.h"
#include "Places/GeoNamesService.h"
#include "Platform/Clock.h"
#include "Reading/Numbers.h"
#include "Reading/Operands.h"
#include "Reading/Totals.h"
#include "Scripts/JSZalt.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace zalt {

namespace {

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
      scientificParser(decimalParser), siPrefixes(localizer), iecPrefixes(localizer), readingWords(localizer),
      operatorCollection(stringRangeDetector),
      operationCalculator(operatorCollection, operationCollection, unitConverter),
      scaleManager(stringRangeDetector), functionManager(stringRangeDetector),
      unitManager(stringRangeDetector),
      unitRegistrar(unitManager, unitConverter, localizer, siPrefixes, iecPrefixes), numberFormatter(locale),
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
    return run(text, TextChange(), context, nullptr);
}

Calculator::MultilineResult Calculator::calculate(const QString &text, const ContextPtr &context,
                                                  const CancelableOperation &operation)
{
    return run(text, TextChange(), context, &operation);
}

Calculator::MultilineResult Calculator::calculate(const QString &text, const TextChange &change,
                                                  const ContextPtr &context,
                                                  const CancelableOperation &operation)
{
    return run(text, change, context, &operation);
}

Calculator::MultilineResult Calculator::run(const QString &text, const TextChange &change,
                                            const ContextPtr &context, const CancelableOperation *operation)
{
    Context &c = *context;
    // Once the run is superseded, the line under way stops between its steps too, not only at
    // the next line.
    const CancelableOperation *const outer = std::exchange(m_operation, operation);
    const auto restore = qScopeGuard([&] { m_operation = outer; });
    ageCaches();
    if (m_extraFunctionalityInitialized)
        startGeoNameBatch();
    m_parts->jsRunner->clearLog();
    auto snapshot = std::make_shared<Context>(c.data());
    c.add(m_context->data(), false);

    // The lines the last run calculated and this one did not change are taken from it.
    KeptDocument &kept = m_parts->keptDocument;
    const CacheManager::ResultsCache &cache = m_parts->cacheManager.cache();
    const quint64 cacheClears = cache.clears();
    m_parts->cacheManager.trimKeys(kept.keyIdsHeld());
    kept.begin(text, change, c.data(), cacheClears, cache.enabled(), m_parts->cacheManager.keys());
    DocumentRun documentRun(
        c, kept, cache, cacheClears, m_parts->operationCalculator,
        [this](const QString &line, Context &lineContext) { return lineResult(line, lineContext); },
        [this](QStringView lines) { return lastPossibleWrite(lines); }, operation);
    MultilineResult result;
    result.context = std::make_shared<Context>();
    if (!documentRun.run(result))
        return result;

    const IsEquatable total = c.value(Context::grandTotalKey);
    if (const Value *totalValue = total.value()) {
        c.setGrandTotalFormatted(format(*totalValue, *snapshot));
        kept.replaceEndData(c.data());
    }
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
    const SharedCalculatorResult result = lineResult(line, context);
    context.addDependencies(result->dependencies);
    return *result;
}

Calculator::Result Calculator::calculateAlone(const QString &line)
{
    ageCaches();
    Context lineContext;
    lineContext.add(m_context->data(), false);
    return calculated(line, lineContext).value_or(Result());
}

SharedCalculatorResult Calculator::lineResult(const QString &line, Context &context)
{
    // The line context starts with the run's data as it is, so the cache is asked with that.
    if (SharedCalculatorResult hit = m_parts->cacheManager.sharedResult(line, context.data());
        !hit.isNull()) {
        context.add(hit->updates, false);
        return hit;
    }

    // The line works on the run's data in place; its writes are its updates, which the run's
    // context takes below. Not the global context's: scripts may write that during the line.
    Context lineContext;
    lineContext.setKeyTable(&m_parts->cacheManager.keys());
    if (&context != m_context.get())
        lineContext.borrowData(context);
    else
        lineContext.add(context.data(), false);

    std::optional<Result> made = calculated(line, lineContext);
    // What a superseded line made may be partial: not worth a cache entry, nor shown.
    if (!made)
        return SharedCalculatorResult();

    Result result = std::move(*made);
    result.extensionsLog = m_parts->jsRunner->log();
    // The run keeps what the cache keeps, shared: one copy unless a script wrote a log. Made
    // compact first, so that the run's data holds the keys the result holds.
    m_parts->cacheManager.compact(result);
    context.add(result.updates, false);
    const bool logged = !result.extensionsLog.isEmpty();
    SharedCalculatorResult shared(std::move(result));
    if (logged)
        m_parts->cacheManager.store(*shared, line);
    else
        m_parts->cacheManager.store(shared, line);

    if (m_extraFunctionalityInitialized)
        resolveGeoNames(shared->dependencies);
    return shared;
}

void Calculator::gatherWriteMarks()
{
    QStringList marks = m_parts->localizer.variants(QStringLiteral("assignment.variants"),
                                                    QStringLiteral("Operations"), true, false);
    marks.append(QStringLiteral("="));
    bool anyLineMayWrite = m_scriptTookFunctionId;
    const auto plainWord = [](QStringView word) {
        return std::all_of(word.begin(), word.end(),
                           [](QChar c) { return c.unicode() < 128 && (c.isLetter() || c.isDigit()); });
    };
    // A line calls a script's function only where it holds the first word of one of its phrases,
    // in some capitalisation: a search that ignores case finds every such line where that word is
    // plain letters and digits. A word of other characters may stand in a line in another form of
    // the same text (canonical equivalence), which the search does not see: then any line may.
    if (!m_scriptFunctionIds.isEmpty()) {
        const QHash<QString, QString> phrases = m_parts->functionManager.phraseDetector().phrases();
        for (auto it = phrases.cbegin(); it != phrases.cend() && !anyLineMayWrite; ++it) {
            if (!m_scriptFunctionIds.contains(it.value()))
                continue;
            const QStringView first = QStringView(it.key()).split(u' ', Qt::SkipEmptyParts).value(0);
            if (!first.isEmpty())
                marks.append(first.toString());
            anyLineMayWrite = !plainWord(first);
        }
    }
    marks.removeDuplicates();
    m_writeMarks = anyLineMayWrite ? std::nullopt : std::optional(std::move(marks));
    m_writeMarksGathered = true;
}

std::optional<qsizetype> Calculator::lastPossibleWrite(QStringView text)
{
    if (!m_writeMarksGathered)
        gatherWriteMarks();
    if (!m_writeMarks)
        return std::nullopt;
    qsizetype last = -1;
    for (const QString &mark : std::as_const(*m_writeMarks)) {
        // A sign without case is found by the plain search, much the quicker over a long text.
        const bool caseless = mark.toLower() == mark && mark.toUpper() == mark;
        last = std::max(last, text.lastIndexOf(mark, -1, caseless ? Qt::CaseSensitive : Qt::CaseInsensitive));
    }
    return last;
}

std::optional<Calculator::Result> Calculator::calculated(const QString &line, Context &lineContext)
{
    if (reading::isTooLongToRead(line)) {
        // Not read at all: its reading would cost in proportion to its length. Its text is one
        // plain piece.
        lineContext.returnData();
        return Result{refused(Refusal::LineTooLong),
                      AttributedText(line, TextRange{0, line.size()}),
                      FormattedValue(),
                      {},
                      {},
                      QString(),
                      false};
    }
    const MutableElementList extracted = extract(line, lineContext);
    const MutableElementList evaluated = evaluate(extracted, lineContext, 0);
    Value value = reading::lineValue(evaluated);
    AttributedText text = evaluated.attributedText();
    // The pieces read the line itself, which is also the cache's key: no copy of its characters.
    text.shareCharacters(line);
    FormattedValue formatted = format(value, lineContext);
    if (reading::losesDigitsShown(value, formatted.regular().has_value())) {
        value = refused(Refusal::TooFewDigits);
        formatted = FormattedValue();
    }
    lineContext.returnData();
    if (m_operation && m_operation->isCanceled())
        return std::nullopt;
    return Result{value,
                  text,
                  formatted,
                  lineContext.updates(),
                  lineContext.takeDependencies(),
                  QString(),
                  reading::restatesLinesAbove(extracted, [this](const QString &function) {
                      return m_parts->functionManager.readsLinesAbove(function);
                  })};
}

MutableElementList Calculator::extract(const QString &text, Context &context)
{
    // A line draws a handful of proposals: room for them at once rather than growing step by step,
    // in a list kept from line to line. A long line draws one or two per character: room for those
    // too, since each growth moves every proposal made so far, in a list of its own. A call made
    // while the kept list is taken finds none and makes its own.
    constexpr qsizetype longLine = 64;
    constexpr qsizetype kept = 2 * longLine;
    QList<Extraction> extractions = std::move(m_proposals);
    extractions.reserve(text.size() > longLine ? 2 * text.size() : 12);
    const CancelableOperation *operation = m_operation;
    const LineUnits units(text);
    for (const auto &entry : m_parts->extractors.entries()) {
        if (operation && operation->isCanceled())
            break;
        if (entry.item->mayPropose(units))
            entry.item->propose(text, context, extractions);
    }
    MutableElementList elements = m_parts->stringExtractor.elementList(text, extractions);
    extractions.clear();
    if (extractions.capacity() <= kept)
        m_proposals = std::move(extractions);
    return elements;
}

MutableElementList Calculator::evaluate(const ElementList &elements, Context &context,
                                        int startEvaluatorIndex)
{
    refreshSortedRegistries();
    MutableElementList current(elements);
    const int count = static_cast<int>(m_sortedEvaluators.size());
    const CancelableOperation *operation = m_operation;
    for (int i = startEvaluatorIndex; i < count && !(operation && operation->isCanceled()); ++i) {
        DefaultEvaluationContext evaluationContext(*this, context, i);
        std::optional<ElementList> rewritten =
            m_sortedEvaluators[i]->evaluate(current, context, evaluationContext);
        // Most evaluators hand the line back as it came, sharing its storage: nothing to take.
        if (rewritten && (rewritten->elements().constData() != current.elements().constData() ||
                          rewritten->count() != current.count()))
            current = MutableElementList(std::move(*rewritten));
    }
    return current;
}

ElementList DefaultEvaluationContext::evaluate(const ElementList &elements)
{
    return m_calculator.evaluate(elements, m_context, m_startEvaluatorIndex);
}

bool DefaultEvaluationContext::leavesAlone(const Value &value) const
{
    return m_calculator.leavesAlone(value, m_startEvaluatorIndex);
}

std::optional<Value> DefaultEvaluationContext::joined(const QList<Element> &elements, qsizetype first,
                                                      qsizetype second) const
{
    return m_calculator.joined(elements, first, second, m_startEvaluatorIndex);
}

bool Calculator::leavesAlone(const Value &value, int startEvaluatorIndex) const
{
    return m_evaluatorTable.evaluatesFrom(m_parts->evaluators.entries().size(), startEvaluatorIndex) &&
           EvaluatorTable::leavesAlone(value);
}

std::optional<Value> Calculator::joined(const QList<Element> &elements, qsizetype first, qsizetype second,
                                        int startEvaluatorIndex) const
{
    if (!m_evaluatorTable.evaluatesFrom(m_parts->evaluators.entries().size(), startEvaluatorIndex))
        return std::nullopt;
    return m_evaluatorTable.joined(elements, first, second);
}

void Calculator::addUnit(const Unit &unit, bool wordPhrases)
{
    m_parts->unitRegistrar.add(unit, wordPhrases);
}

void Calculator::setScriptVariable(const QString &name, const Value &value)
{
    std::lock_guard lock(m_engineLock);
    m_context->setVariable(value, name);
}

// A new unit or function can change what the words of a line mean, which the per-line result
// cache cannot see in the dependencies it recorded (a script function may add one while
// documents are calculated). A variable needs nothing: its absence is recorded too.

void Calculator::addScriptUnit(const Unit &unit)
{
    std::lock_guard lock(m_engineLock);
    addUnit(unit, false);
    m_parts->cacheManager.cache().clearCache();
}

void Calculator::addScriptFunction(std::shared_ptr<Function> function)
{
    std::lock_guard lock(m_engineLock);
    if (!function)
        return;
    if (m_parts->functionManager.evaluators().contains(function->id()))
        m_scriptTookFunctionId = true;
    m_scriptFunctionIds.insert(function->id());
    m_writeMarksGathered = false;
    m_parts->functionManager.add(std::move(function));
    m_parts->cacheManager.cache().clearCache();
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
UnitRegistrar &Calculator::unitRegistrar() const
{
    return m_parts->unitRegistrar;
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

} // namespace zalt
