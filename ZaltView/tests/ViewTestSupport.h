#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltView/CalculatorView.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "support/TextPrinters.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace viewtest {

// A calculator view delegate that records every reported edit, and can answer it at once.
class RecordingDelegate final : public zaltview::CalculatorViewDelegate {
public:
    void calculatorViewTextChanged(zaltview::CalculatorView *view, zalt::TextRange editedRange,
                                   qsizetype replacedLength,
                                   const std::optional<zalt::LineChange> &lines) override;

    QList<zalt::TextRange> ranges;
    QList<qsizetype> replacedLengths;
    QList<std::optional<zalt::LineChange>> lineChanges;
    QStringList texts;
    // The text as a reader that holds it follows the reports (as the engine does): each report's
    // range of the view's text in place of the units it replaced.
    QString followed;
    std::function<void(zaltview::CalculatorView *, zalt::TextRange)> onChange;
};

// The text of the view's editor, as its document holds it.
QString editorText(const zaltview::CalculatorView &view);

// The typed text of `text`: every line one piece of `type` (absent = plain), joined.
zalt::AttributedText attributedLines(const QString &text, const std::optional<QString> &type = std::nullopt);

// A shown calculator view of the given size, default metrics kept (no width tiers) unless asked.
std::unique_ptr<zaltview::CalculatorView> makeView(int width = 500, int height = 400, bool tiers = false);

} // namespace viewtest
