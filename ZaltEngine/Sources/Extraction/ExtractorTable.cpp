#include "Extraction/ExtractorTable.h"

#include "Core/DecimalParser.h"
#include "Core/Localizer.h"
#include "Dates/DateRecognizer.h"
#include "Extraction/DateExtractor.h"
#include "Extraction/JoinedWordExtractor.h"
#include "Extraction/NameExtractors.h"
#include "Extraction/NumberExtractors.h"
#include "Extraction/RelativeDateWordExtractor.h"
#include "Extraction/ScientificParser.h"
#include "Extraction/StringExtractor.h"
#include "Extraction/StructureExtractors.h"
#include "Extraction/TimeZoneAbbreviationsExtractor.h"
#include "Extraction/WordWithDigitsExtractor.h"
#include "Functions/ScaleManager.h"

namespace zalt {

// The extractors run in this order, and their proposals reach the merge in this order, which
// settles the proposals that tie on every rank.
void registerExtractors(SortedList<std::unique_ptr<Extractor>> &extractors, const ExtractorParts &parts)
{
    StringExtractor &strings = parts.stringExtractor;
    const auto add = [&extractors](std::unique_ptr<Extractor> extractor) {
        extractors.add(std::move(extractor), 100);
    };

    // Number literals, scale words and numeral-system words.
    add(std::make_unique<DecimalNumberExtractor>(parts.decimalParser));
    add(std::make_unique<HexNumberExtractor>());
    add(std::make_unique<OctalNumberExtractor>());
    add(std::make_unique<BinaryNumberExtractor>());
    add(std::make_unique<ScientificNumberExtractor>(parts.scientificParser));
    add(std::make_unique<MixedNumberExtractor>(parts.decimalParser));
    add(std::make_unique<VulgarFractionExtractor>());
    add(std::make_unique<FractionOfExtractor>(parts.localizer, parts.operatorCollection, strings));
    add(std::make_unique<ScalesExtractor>(parts.scaleManager, strings));
    add(std::make_unique<NumeralRepresentationExtractor>(parts.localizer, strings));

    // Structure of the line.
    add(std::make_unique<ParenthesesExtractor>());
    add(std::make_unique<PercentageSymbolExtractor>());
    add(std::make_unique<FactorialSignExtractor>(parts.functionManager));
    add(std::make_unique<PowerSignExtractor>(parts.localizer, strings));
    add(std::make_unique<MultiplyXSymbolExtractor>(strings, parts.readingWords));
    add(std::make_unique<HeaderExtractor>());
    add(std::make_unique<LabelExtractor>());
    add(std::make_unique<QuotedCommentExtractor>());
    add(std::make_unique<SlashCommentExtractor>());
    add(std::make_unique<OperatorExtractor>(parts.operatorCollection, strings, parts.readingWords));

    // Names the engine knows: units and functions through their managers (so that later
    // registrations count), the assignment sign and words, the context's variables.
    add(std::make_unique<UnitExtractor>(parts.unitManager, strings));
    add(std::make_unique<FunctionExtractor>(parts.functionManager, strings));
    add(std::make_unique<AssignmentExtractor>(parts.localizer, parts.stringRangeDetector, strings));
    add(std::make_unique<VariablesExtractor>(strings));

    // Dates, times and time zones.
    add(std::make_unique<DateExtractor>(parts.localizer, strings,
                                        std::make_shared<DateRecognizer>(parts.locale, parts.clock)));
    add(std::make_unique<TimeZoneAbbreviationsExtractor>(parts.stringRangeDetector, strings));
    add(std::make_unique<RelativeDateWordExtractor>(parts.localizer, strings));

    // Words with digits written against their letters ("Q3", "IPv4"), which none of the above
    // reads in part.
    add(std::make_unique<WordWithDigitsExtractor>(parts.unitManager, parts.unitConverter,
                                                  parts.functionManager, parts.operatorCollection,
                                                  parts.readingWords));
    // Words joined by a hyphen ("X-ray", "5-star"), of which no part is read apart.
    add(std::make_unique<JoinedWordExtractor>(parts.unitManager, parts.functionManager, parts.scaleManager));
}

} // namespace zalt
