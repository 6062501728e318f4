#include "Calculator.h"
#include "DateExtractor.h"
#include "DateRecognizer.h"
#include "DecimalParser.h"
#include "Localizer.h"
#include "NameExtractors.h"
#include "NumberExtractors.h"
#include "ScaleManager.h"
#include "ScientificParser.h"
#include "StringExtractor.h"
#include "StructureExtractors.h"
#include "TimeZoneAbbreviationsExtractor.h"

namespace zalt {

std::shared_ptr<ScaleManager> Calculator::scaleManager()
{
    if (!m_scaleManager)
        m_scaleManager = std::make_shared<ScaleManager>(stringRangeDetector());
    return m_scaleManager;
}

std::shared_ptr<ScientificParser> Calculator::scientificParser()
{
    if (!m_scientificParser) {
        m_scientificParser = std::make_shared<ScientificParser>();
        m_scientificParser->setDecimalParser(decimalParser());
    }
    return m_scientificParser;
}

// The extractors run in this order, and their proposals reach the merge in this order, which
// settles the proposals that tie on every rank.
void Calculator::initializeExtractors()
{
    const std::shared_ptr<StringExtractor> strings = stringExtractor();
    const auto add = [this](std::shared_ptr<Extractor> extractor) {
        m_extractors.add(std::move(extractor), 100);
    };

    // Number literals, scale words and numeral-system words.
    add(std::make_shared<DecimalNumberExtractor>(decimalParser(), strings));
    add(std::make_shared<HexNumberExtractor>(strings));
    add(std::make_shared<OctalNumberExtractor>(strings));
    add(std::make_shared<BinaryNumberExtractor>(strings));
    add(std::make_shared<ScientificNumberExtractor>(scientificParser(), strings));
    add(std::make_shared<ScalesExtractor>(scaleManager(), strings));
    add(std::make_shared<NumeralRepresentationExtractor>(*localizer(), strings));

    // Structure of the line.
    add(std::make_shared<ParenthesesExtractor>(strings));
    add(std::make_shared<PercentageSymbolExtractor>(strings));
    add(std::make_shared<MultiplyXSymbolExtractor>(strings));
    add(std::make_shared<HeaderExtractor>(strings));
    add(std::make_shared<LabelExtractor>(strings));
    add(std::make_shared<QuotedCommentExtractor>(strings));
    add(std::make_shared<SlashCommentExtractor>(strings));
    add(std::make_shared<OperatorExtractor>(operatorCollection(), strings));

    // Names the engine knows: units and functions through their managers (so that later
    // registrations count), the assignment sign and words, the context's variables.
    add(std::make_shared<UnitExtractor>(unitManager(), strings));
    add(std::make_shared<FunctionExtractor>(functionManager(), strings));
    add(std::make_shared<AssignmentExtractor>(*localizer(), stringRangeDetector(), strings));
    add(std::make_shared<VariablesExtractor>(strings));

    // Dates, times and time zones.
    add(std::make_shared<DateExtractor>(*localizer(), strings, std::make_shared<DateRecognizer>(locale(), clock())));
    add(std::make_shared<TimeZoneAbbreviationsExtractor>(stringRangeDetector(), strings));
}

} // namespace zalt
