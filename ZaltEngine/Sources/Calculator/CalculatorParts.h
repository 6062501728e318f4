#pragma once

#include "Calculator/KeptDocument.h"
#include "Core/CacheManager.h"
#include "Core/DecimalParser.h"
#include "Core/Localizer.h"
#include "Core/SortedList.h"
#include "Core/StringRangeDetector.h"
#include "Evaluation/Evaluator.h"
#include "Extraction/Extractor.h"
#include "Extraction/ScientificParser.h"
#include "Extraction/StringExtractor.h"
#include "Formatting/DecimalUnitValueFormatter.h"
#include "Formatting/TimeFormatter.h"
#include "Formatting/ValueFormatter.h"
#include "Formatting/ZaltDateFormatter.h"
#include "Formatting/ZaltEngineNumberFormatter.h"
#include "Functions/FunctionManager.h"
#include "Functions/ScaleManager.h"
#include "Operations/OperationCalculator.h"
#include "Operations/OperationCollection.h"
#include "Operations/OperatorCollection.h"
#include "Reading/ReadingWords.h"
#include "Scripts/JSRunner.h"
#include "Units/IECPrefixes.h"
#include "Units/SIPrefixes.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"
#include "Units/UnitRegistrar.h"

#include <QLocale>

#include <memory>

namespace platform {
class Clock;
}

namespace zalt {

// Everything a calculator is made of, owned by it alone and built once, by the constructor, in
// the order below: each part is built from the parts above it, from the text services at the
// bottom of the engine up to the formatters. The registries start empty; the calculator's
// set-up steps fill them. Parts refer to each other by reference, never owning one another.
struct CalculatorParts {
    CalculatorParts(const QLocale &userLocale, const std::shared_ptr<platform::Clock> &clock);
    CalculatorParts(const CalculatorParts &) = delete;
    CalculatorParts &operator=(const CalculatorParts &) = delete;

    // Language: the user's locale, read once, and the phrase tables.
    const QLocale locale;
    Localizer localizer;

    // Words and patterns of a line, cached per text; the extraction every extractor shares.
    StringRangeDetector stringRangeDetector;
    StringExtractor stringExtractor;

    // Numbers as the user's locale writes them.
    DecimalParser decimalParser;
    ScientificParser scientificParser;
    SIPrefixes siPrefixes;
    IECPrefixes iecPrefixes;

    // How units convert; operations and formatters read it.
    UnitConverter unitConverter;

    // The words the rules of reading read, from the phrase tables.
    reading::ReadingWords readingWords;

    // Operators and what they do.
    OperatorCollection operatorCollection;
    OperationCollection operationCollection;
    OperationCalculator operationCalculator;

    // The names a line may hold.
    ScaleManager scaleManager;
    FunctionManager functionManager;
    UnitManager unitManager;
    // Makes units and registers them with the unit manager and the unit converter.
    UnitRegistrar unitRegistrar;

    // The pipeline, in run order.
    SortedList<std::unique_ptr<Extractor>> extractors;
    SortedList<std::unique_ptr<Evaluator>> evaluators;

    // Results as the user sees them; the list asks the formatters above it in order.
    ZaltEngineNumberFormatter numberFormatter;
    DecimalUnitValueFormatter decimalUnitValueFormatter;
    TimeFormatter timeFormatter;
    ZaltDateFormatter dateFormatter;
    SortedList<ValueFormatter *> formatters;

    // Lines already calculated, by their text, and the last document run line by line.
    CacheManager cacheManager;
    KeptDocument keptDocument;

    // Extension scripts. Shared: its script context holds it weakly.
    const std::shared_ptr<JSRunner> jsRunner;
};

} // namespace zalt
