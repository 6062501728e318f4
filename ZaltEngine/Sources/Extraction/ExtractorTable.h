#pragma once

#include "Core/SortedList.h"
#include "Extraction/Extractor.h"

#include <QLocale>

#include <memory>

namespace platform {
class Clock;
}

namespace zalt {

class DecimalParser;
class FunctionManager;
class Localizer;
class OperatorCollection;
class ScaleManager;
class ScientificParser;
class StringExtractor;
class StringRangeDetector;
class UnitConverter;
class UnitManager;
namespace reading {
class ReadingWords;
}

// What the built-in extractors read: the calculator's parts, which outlive them.
struct ExtractorParts {
    const QLocale &locale;
    const std::shared_ptr<platform::Clock> &clock;
    const Localizer &localizer;
    StringRangeDetector &stringRangeDetector;
    StringExtractor &stringExtractor;
    DecimalParser &decimalParser;
    ScientificParser &scientificParser;
    OperatorCollection &operatorCollection;
    ScaleManager &scaleManager;
    FunctionManager &functionManager;
    UnitManager &unitManager;
    UnitConverter &unitConverter;
    const reading::ReadingWords &readingWords;
};

// The third set-up step: the built-in extractors, in the order they run.
void registerExtractors(SortedList<std::unique_ptr<Extractor>> &extractors, const ExtractorParts &parts);

} // namespace zalt
