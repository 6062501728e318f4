// The calculator's set-up: the twelve steps in their order. Each domain's registrar fills the
// parts it is handed; the calculator only chooses the order and hands the parts over.
#include "Calculator/Calculator.h"
#include "Calculator/CalculatorParts.h"
#include "Core/EngineLog.h"
#include "Currency/CurrencyUnits.h"
#include "Dates/MinuteTimer.h"
#include "Evaluation/EvaluatorTable.h"
#include "Extraction/ExtractorTable.h"
#include "Formatting/FormatterTable.h"
#include "Functions/FunctionTable.h"
#include "Functions/ScalesAndConstants.h"
#include "Operations/OperationTable.h"
#include "Operations/OperatorTable.h"
#include "Platform/Clock.h"
#include "Scripts/JSZalt.h"
#include "Units/CssUnits.h"
#include "Units/UnitCatalogue.h"

#include <QCoreApplication>

namespace zalt {

void Calculator::initialize()
{
    // Rates installed by the loaders the set-up starts wait until the context is complete.
    std::lock_guard lock(m_engineLock);
    m_parts->jsRunner->jsZalt()->setTarget(weak_from_this());
    // Thousands of phrases are registered: the detector reads words the simple way meanwhile.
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
    // The set-up's own writes into the global context told nobody.
    m_context->setDelegate(weak_from_this());
}

void Calculator::operators()
{
    registerOperators(m_parts->operatorCollection, m_parts->localizer);
}

void Calculator::operations()
{
    registerOperations(m_parts->operationCollection, m_parts->unitConverter, m_clock);
}

void Calculator::initializeExtractors()
{
    CalculatorParts &parts = *m_parts;
    registerExtractors(parts.extractors, {.locale = parts.locale,
                                          .clock = m_clock,
                                          .localizer = parts.localizer,
                                          .stringRangeDetector = parts.stringRangeDetector,
                                          .stringExtractor = parts.stringExtractor,
                                          .decimalParser = parts.decimalParser,
                                          .scientificParser = parts.scientificParser,
                                          .operatorCollection = parts.operatorCollection,
                                          .scaleManager = parts.scaleManager,
                                          .functionManager = parts.functionManager,
                                          .unitManager = parts.unitManager,
                                          .unitConverter = parts.unitConverter,
                                          .readingWords = parts.readingWords});
}

void Calculator::initializeEvaluators()
{
    CalculatorParts &parts = *m_parts;
    m_evaluatorTable = registerEvaluators(parts.evaluators, {.clock = m_clock,
                                                             .localizer = parts.localizer,
                                                             .stringRangeDetector = parts.stringRangeDetector,
                                                             .decimalParser = parts.decimalParser,
                                                             .operationCalculator = parts.operationCalculator,
                                                             .scaleManager = parts.scaleManager,
                                                             .functionManager = parts.functionManager,
                                                             .unitConverter = parts.unitConverter,
                                                             .readingWords = parts.readingWords});
}

void Calculator::initializeFormatters()
{
    registerFormatters(m_parts->formatters, m_parts->timeFormatter, m_parts->decimalUnitValueFormatter,
                       m_parts->dateFormatter);
}

void Calculator::initializeUnits()
{
    registerUnitCatalogue(m_parts->unitRegistrar);
}

void Calculator::initializeFunctions()
{
    registerFunctions(m_parts->functionManager, m_parts->localizer, m_parts->operationCalculator,
                      m_parts->unitConverter, m_clock);
}

void Calculator::initializeCurrency()
{
    registerCurrencyUnits(m_parts->unitRegistrar);
    startCurrencyRates();
}

void Calculator::initializeDates()
{
    Context &global = context();
    {
        // A currency-rate installation started by the step before may write the same context.
        std::lock_guard lock(m_engineLock);
        global.setValue(Context::currentTimeKey, m_clock->now());
        global.setValue(Context::currentTimeZoneKey, m_clock->timeZone());
    }
    // The clock ticks on the main thread; the set-up may run elsewhere, and in main-thread mode
    // the start waits until the whole build has returned.
    if (!QCoreApplication::instance()) {
        qCDebug(lcZaltEngine, "No application event loop: the minute clock does not run");
        return;
    }
    m_minuteTimer->start();
}

void Calculator::initializeScales()
{
    registerScales(m_parts->scaleManager, m_parts->localizer, m_parts->locale);
}

void Calculator::initializeConstants()
{
    registerConstants(context());
}

void Calculator::initializeCss()
{
    registerCssUnits(m_parts->unitRegistrar, context());
}

} // namespace zalt
