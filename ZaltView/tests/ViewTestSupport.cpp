/*
 * Implements the view test helpers: a delegate that logs each edit report and replays it onto its
 * own copy of the text, builders for editor text and typed text, and a factory for a shown view.
 * makeView sets up the test application before any widget exists and processes pending events
 * before returning.
 */
#include "ViewTestSupport.h"

#include <QTextDocument>

namespace viewtest {

void RecordingDelegate::calculatorViewTextChanged(zaltview::CalculatorView *view, zalt::TextRange editedRange,
                                                  qsizetype replacedLength,
                                                  const std::optional<zalt::LineChange> &lines)
{
    lineChanges.append(lines);
    ranges.append(editedRange);
    replacedLengths.append(replacedLength);
    texts.append(view->text());
    // Splices the view's current text for the edited range over the replaced units. For example,
    // if followed is "abc" and a report gives location 1, replaced length 1 and range text "XY",
    // the result is "aXYc". A report reaching past the held copy turns the copy into a marker that
    // cannot match real text.
    if (editedRange.location + replacedLength <= followed.size())
        followed.replace(editedRange.location, replacedLength, view->text(editedRange));
    else
        followed = QStringLiteral("(a report replaced more than the text held)");
    if (onChange)
        onChange(view, editedRange);
}

QString editorText(const zaltview::CalculatorView &view)
{
    // The document stores paragraph breaks as QChar::ParagraphSeparator; mapping them to '\n' lets
    // tests compare against ordinary strings.
    return view.textView()->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

zalt::AttributedText attributedLines(const QString &text, const std::optional<QString> &type)
{
    zalt::AttributedText joined;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Empty lines add no piece, so "a\n\nb" gives a, newline, newline, b; the newline pieces
        // are always plain, never of `type`.
        if (!lines.at(i).isEmpty())
            joined.append(zalt::AttributedTextElement(lines.at(i), type));
        if (i + 1 < lines.size())
            joined.append(zalt::AttributedTextElement(QStringLiteral("\n"), std::nullopt));
    }
    return joined;
}

std::unique_ptr<zaltview::CalculatorView> makeView(int width, int height, bool tiers)
{
    zalttest::application();
    auto view = std::make_unique<zaltview::CalculatorView>();
    view->setFontMetricsAdjusted(tiers);
    view->resize(width, height);
    view->show();
    view->resultsSeparatorView()->setFadeDuration(0);
    zalttest::processEvents();
    return view;
}

} // namespace viewtest
