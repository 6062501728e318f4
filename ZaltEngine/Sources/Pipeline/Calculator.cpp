/*
 * Runs documents through the engine. A text is cut into lines, and each line is either served from
 * the per-line result cache or extracted, evaluated by the sorted evaluators and formatted. Its
 * context writes are then merged into the run's context. Between lines the run keeps the previous
 * result, the list of all results so far and a running grand total in that context. Components are
 * made lazily by their accessors, and the caches they share move one generation per run.
 * initialize() must run once before any calculation; it ends by making the calculator the global
 * context's delegate.
 */
#include "Calculator.h"

#include "CacheManager.h"
#include "DecimalParser.h"
#include "Evaluator.h"
#include "Extractor.h"
#include "JSRunner.h"
#include "JSZalt.h"
#include "Localizer.h"
#include "OperationCalculator.h"
#include "StringExtractor.h"
#include "StringRangeDetector.h"
#include "ValueFormatter.h"

#include "ZaltEngine/EngineLog.h"

namespace zalt {

namespace {

// Cuts a text into lines with their terminators: LF, CR, CR LF, NEL, LS and PS end a line.
// Only the last line may come without one; a final terminator opens no empty line.
QList<QString> linesOf(const QString &text)
{
    // Example: "1\r\n2\n" gives ["1\r\n", "2\n"], "a\n\nb" gives ["a\n", "\n", "b"], and an empty
    // text gives no lines at all.
    QList<QString> lines;
    const qsizetype length = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\n' && c != u'\r' && c != 0x85 && c != 0x2028 && c != 0x2029)
            continue;
        // CR LF is one terminator; without the skip its LF would end a second, empty line.
        if (c == u'\r' && i + 1 < length && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        lines.append(text.mid(start, i + 1 - start));
        start = i + 1;
    }
    // Text after the last terminator becomes the unterminated last line.
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

// Whether a line's pieces are an aggregate word and nothing else that carries a value, but for a
// conversion of its result ("sum in EUR"): text, labels and comments around it do not count.
bool restatesLinesAbove(const ElementList &elements)
{
    // Example: "sum in EUR" moves Start→Aggregate→Conversion→Target and counts; "sum + 2" fails at
    // "+", and "sum in" stops at Conversion and does not count.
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
    // A line with no valued pieces stays at Start and does not count as a restatement.
    return state == Aggregate || state == Target;
}

// Only the unit string "percent" counts; a value without a unit is no percentage.
bool isPercentage(const Value &value)
{
    const QString *unit = value.unit();
    return unit && *unit == QLatin1String("percent");
}

} // namespace

Calculator::Calculator() : m_context(std::make_shared<Context>()) {}

Calculator::~Calculator() = default;

void Calculator::initialize()
{
    // Rates installed by the loaders the set-up starts wait until the context is complete.
    std::lock_guard lock(m_context->monitor());
    // Simplified word-range detection is on only while the set-up steps run and is switched off
    // again after them.
    stringRangeDetector()->setSimplifiedWordRangesDetection(true);
    Measurer measurer(QStringLiteral("Calculator initialization"));
    const struct {
        const char *title;
        void (Calculator::*step)();
    } steps[] = {
        {"operators", &Calculator::operators},
        {"operations", &Calculator::operations},
        {"initializeExtractors", &Calculator::initializeExtractors},
        {"initializeEvaluators", &Calculator::initializeEvaluators},
        {"initializeFormatters", &Calculator::initializeFormatters},
        {"initializeUnits", &Calculator::initializeUnits},
        {"initializeFunctions", &Calculator::initializeFunctions},
        {"initializeCurrency", &Calculator::initializeCurrency},
        {"initializeDates", &Calculator::initializeDates},
        {"initializeScales", &Calculator::initializeScales},
        {"initializeConstants", &Calculator::initializeConstants},
        {"initializeCss", &Calculator::initializeCss},
    };
    // Steps run in table order, each timed and recorded in seconds under its title.
    for (const auto &step : steps) {
        QElapsedTimer timer;
        timer.start();
        (this->*step.step)();
        measurer.record(QString::fromLatin1(step.title), static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    stringRangeDetector()->setSimplifiedWordRangesDetection(false);
    // weak_from_this needs the calculator to be owned by a shared_ptr; otherwise the delegate is
    // an empty weak pointer.
    m_context->setDelegate(weak_from_this());
}

// Both sorted copies start empty, so the first call after any registration sorts.
void Calculator::refreshSortedRegistries()
{
    // Registries only grow, so a changed size means a registration since the last sort.
    if (m_sortedEvaluators.size() != m_evaluators.entries().size())
        m_sortedEvaluators = m_evaluators.itemsSorted();
    if (m_sortedFormatters.size() != m_formatters.entries().size())
        m_sortedFormatters = m_formatters.itemsSorted();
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
    ageCaches();
    if (m_extraFunctionalityInitialized)
        startGeoNameBatch();
    jsRunner()->clearLog();
    // The snapshot holds the caller's data before the global data is merged in; the grand total is
    // formatted against it.
    auto snapshot = std::make_shared<Context>(c.data());
    c.add(m_context->data(), false);

    MultilineResult result;
    // A cancelled run returns this fresh, empty context; only a finished run hands back the
    // caller's.
    result.context = std::make_shared<Context>();
    const Value plus = Value().with(IsEquatable(QStringLiteral("+")), keys::operation);

    const QList<QString> lines = linesOf(text);
    result.lines.reserve(lines.size());
    for (const QString &line : lines) {
        // On cancellation the lines done so far are returned.
        if (operation && operation->isCancelled())
            return result;
        Result lineResult = calculateLine(line, c);
        const Value value = lineResult.value;
        result.lines.append(std::move(lineResult));

        // Empty values are still recorded here: after lines giving 3, nothing, 5, the results list
        // is [3, empty, 5].
        c.setValue(Context::prevResultKey, value);
        const IsEquatable previous = c.value(Context::prevResultsKey);
        const ValuesList *list = previous.valuesList();
        c.setValue(Context::prevResultsKey, (list ? *list : ValuesList()).appending(value));

        // The grand total holds each value once: a line that repeats lines above adds nothing, and
        // neither does a bare percentage (a rate, not an amount).
        if (value.isEmpty() || result.lines.back().restatesLinesAbove || isPercentage(value))
            continue;
        const IsEquatable total = c.value(Context::grandTotalKey);
        const Value *totalValue = total.value();
        // The first counted value becomes the total as it is.
        if (!totalValue) {
            c.setValue(Context::grandTotalKey, value);
            continue;
        }
        // Example: a total of 10 EUR and a line of 5 EUR are added with "+"; when the two cannot
        // be added the total is emptied rather than kept.
        const std::optional<Value> sum = operationCalculator()->calculate({*totalValue, value}, {plus}, c);
        c.setValue(Context::grandTotalKey, sum ? IsEquatable(*sum) : IsEquatable());
    }
    if (operation && operation->isCancelled())
        return result;

    // The grand total is formatted once, after the last line.
    const IsEquatable total = c.value(Context::grandTotalKey);
    if (const Value *totalValue = total.value())
        c.setGrandTotalFormatted(format(*totalValue, *snapshot));
    result.context = context;
    return result;
}

void Calculator::ageCaches()
{
    // Each run is one generation, so entries unused for kCacheIdleRuns runs drop out.
    cacheManager()->cache().newGeneration();
    wordRangesCache()->newGeneration();
    regexRangesCache()->newGeneration();
    decimalParser()->cache().newGeneration();
}

Calculator::Result Calculator::calculateLine(const QString &line, Context &context)
{
    // The line context starts with the run's data as it is, so the cache is asked with that.
    if (std::optional<Result> hit = cacheManager()->cachedResult(line, context.data())) {
        context.add(hit->updates, false);
        context.addDependencies(hit->dependencies);
        return std::move(*hit);
    }

    // A separate line context collects this line's writes as updates(), which are both merged into
    // the run and cached for replay.
    Context lineContext;
    lineContext.add(context.data(), false);

    const MutableElementList extracted = extract(line, lineContext);
    const MutableElementList evaluated = evaluate(extracted, lineContext, 0);
    // The line's value is the first evaluated element's; no elements gives an empty value.
    const Value value = evaluated.isEmpty() ? Value() : evaluated.at(0).value();
    const AttributedText text = evaluated.attributedText();
    const FormattedValue formatted = format(value, lineContext);

    context.add(lineContext.updates(), false);
    context.addDependencies(lineContext.dependencies());

    // The restatement test looks at the extracted pieces, before evaluators rewrite them.
    Result result{value,
                  text,
                  formatted,
                  lineContext.updates(),
                  lineContext.dependencies(),
                  jsRunner()->log(),
                  restatesLinesAbove(extracted)};
    // The script log is cleared in the stored copy, so a later cache hit returns no log.
    Result cached = result;
    cached.extensionsLog.clear();
    cacheManager()->store(cached);

    // Place names are resolved only for freshly evaluated lines, never on cache hits.
    if (m_extraFunctionalityInitialized)
        resolveGeoNames(lineContext);
    return result;
}

MutableElementList Calculator::extract(const QString &text, Context &context)
{
    QList<Extraction> extractions;
    // Every extractor sees the whole line, in unsorted registry order; the string extractor then
    // builds one element list from all extractions.
    for (const std::shared_ptr<Extractor> &extractor : m_extractors.itemsUnsorted())
        extractions.append(extractor->extract(text, context));
    return stringExtractor()->elementList(text, extractions);
}

MutableElementList Calculator::evaluate(const ElementList &elements, Context &context, int startEvaluatorIndex)
{
    refreshSortedRegistries();
    MutableElementList current(elements);
    const int count = static_cast<int>(m_sortedEvaluators.size());
    // Each evaluator may return a rewritten list or nullopt to leave it unchanged; its evaluation
    // context carries its own index.
    for (int i = startEvaluatorIndex; i < count; ++i) {
        DefaultEvaluationContext evaluationContext(*this, context, i);
        if (std::optional<ElementList> rewritten = m_sortedEvaluators[i]->evaluate(current, context, evaluationContext))
            current = MutableElementList(*rewritten);
    }
    return current;
}

ElementList DefaultEvaluationContext::evaluate(const ElementList &elements)
{
    // A nested evaluation restarts at the index this context was made with, so the calling
    // evaluator runs again over the nested elements.
    return m_calculator.evaluate(elements, m_context, m_startEvaluatorIndex);
}

FormattedValue Calculator::format(const Value &value, Context &context)
{
    refreshSortedRegistries();
    // The first formatter in sorted order that returns a value wins.
    for (const std::shared_ptr<ValueFormatter> &formatter : m_sortedFormatters) {
        if (std::optional<FormattedValue> formatted = formatter->format(value, context))
            return *formatted;
    }
    return FormattedValue();
}

void Calculator::contextUpdated(Context &context)
{
    // The delegate is held weakly; once it is gone, updates are dropped.
    if (std::shared_ptr<CalculatorDelegate> delegate = m_delegate.lock())
        delegate->calculatorGlobalContextUpdated(context);
}

// Core components.

std::shared_ptr<CacheManager> Calculator::cacheManager()
{
    if (!m_cacheManager) {
        m_cacheManager = std::make_shared<CacheManager>();
        // Line results age with the other caches at each run.
        m_cacheManager->cache().setMaxIdleGenerations(kCacheIdleRuns);
    }
    return m_cacheManager;
}

std::shared_ptr<JSRunner> Calculator::jsRunner()
{
    if (!m_jsRunner) {
        m_jsRunner = std::make_shared<JSRunner>();
        // Making the runner also makes jsZalt() if it does not exist yet.
        m_jsRunner->setJsZalt(jsZalt());
    }
    return m_jsRunner;
}

std::shared_ptr<JSZalt> Calculator::jsZalt()
{
    if (!m_jsZalt) {
        m_jsZalt = std::make_shared<JSZalt>();
        // Held weakly, so the script object does not keep the calculator alive.
        m_jsZalt->setCalculator(weak_from_this());
    }
    return m_jsZalt;
}

std::shared_ptr<DecimalParser> Calculator::decimalParser()
{
    if (!m_decimalParser) {
        // The parser takes the locale once, when it is first made.
        m_decimalParser = std::make_shared<DecimalParser>(locale());
        m_decimalParser->cache().setMaxIdleGenerations(kCacheIdleRuns);
    }
    return m_decimalParser;
}

std::shared_ptr<Localizer> Calculator::localizer()
{
    if (!m_localizer)
        m_localizer = std::make_shared<Localizer>();
    return m_localizer;
}

QLocale Calculator::locale()
{
    if (!m_locale) {
        // C and POSIX (LANG=C.UTF-8 on minimal systems and in containers) are no one's
        // language: their number formats group no digits and write exponents as "E+003".
        const QLocale user;
        // Example: under LANG=C.UTF-8 the language is C, so en_US is used; any other user locale
        // is kept as it is.
        m_locale = user.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : user;
    }
    return *m_locale;
}

std::shared_ptr<StringExtractor> Calculator::stringExtractor()
{
    // The extractor shares the calculator's one range detector and so its caches.
    if (!m_stringExtractor)
        m_stringExtractor = std::make_shared<StringExtractor>(stringRangeDetector());
    return m_stringExtractor;
}

std::shared_ptr<StringRangeDetector> Calculator::stringRangeDetector()
{
    if (!m_stringRangeDetector) {
        m_stringRangeDetector = std::make_shared<StringRangeDetector>();
        // Both caches are the calculator's own, so ageCaches() ages them with the rest.
        m_stringRangeDetector->setWordRangesCache(wordRangesCache());
        m_stringRangeDetector->setRegexCache(regexRangesCache());
    }
    return m_stringRangeDetector;
}

std::shared_ptr<Calculator::RangesCache> Calculator::wordRangesCache()
{
    if (!m_wordRangesCache) {
        m_wordRangesCache = std::make_shared<RangesCache>();
        m_wordRangesCache->setMaxIdleGenerations(kCacheIdleRuns);
    }
    return m_wordRangesCache;
}

std::shared_ptr<Calculator::RegexCache> Calculator::regexRangesCache()
{
    if (!m_regexRangesCache) {
        m_regexRangesCache = std::make_shared<RegexCache>();
        m_regexRangesCache->setMaxIdleGenerations(kCacheIdleRuns);
    }
    return m_regexRangesCache;
}

Measurer::Measurer(QString name) : m_name(std::move(name))
{
    // Elapsed time is counted from construction, not from the first record().
    m_initTime.start();
}

void Measurer::finish() const
{
    // Logs the total seconds since construction; the recorded step times are not written.
    qCInfo(lcZaltEngine, "Measure %s: %f", qUtf8Printable(m_name),
           static_cast<double>(m_initTime.nsecsElapsed()) / 1e9);
}

} // namespace zalt
