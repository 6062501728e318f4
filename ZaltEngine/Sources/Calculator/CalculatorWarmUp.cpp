#include "Calculator.h"
#include "CalculatorParts.h"
#include "DateExtractor.h"
#include "DateRecognizer.h"
#include "SetUpThread.h"

#include <system_error>

namespace zalt {

void Calculator::startWarmUp()
{
    if (m_warmUp.joinable())
        return;
    std::shared_ptr<const DateRecognizer> dates;
    for (const auto &entry : m_parts->extractors.entries()) {
        if (const auto *extractor = dynamic_cast<const DateExtractor *>(entry.item.get()))
            dates = std::dynamic_pointer_cast<const DateRecognizer>(extractor->detector());
    }
    // The string tables first: the set-up steps after this one read most of them. The set-up
    // touches neither the formats nor the date data; each opens once, under its own guard, and
    // whoever asks meanwhile waits for it.
    try {
        m_warmUp = startThreadElsewhere([&localizer = m_parts->localizer,
                                         &formatter = m_parts->numberFormatter, dates = std::move(dates)] {
            localizer.readAllTables();
            formatter.open();
            if (dates)
                dates->numericOrder();
        });
    } catch (const std::system_error &) {
        // No thread to spare: the first run opens them on its way.
    }
}

} // namespace zalt
