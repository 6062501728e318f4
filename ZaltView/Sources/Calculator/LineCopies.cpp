// The calculator's lines copied with their results, and what is pasted or dropped into it.
#include "Calculator/LineCopies.h"

#include "Calculator/ArrivingText.h"
#include "Calculator/TextLoader.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/PasteboardFormats.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

namespace zaltview {

LineCopies::LineCopies(CalculatorView &view, ParagraphRows &rows, const TextLoader &loader)
    : QObject(&view), m_view(view), m_rows(rows), m_loader(loader)
{
}

zalt::TextRange LineCopies::linesRange(int first, int last) const
{
    return m_loader.isLoading() ? m_loader.arriving().lineRange(first, last) : m_rows.blockRange(first, last);
}

LineCopies::AskedCopy LineCopies::askLines(int first, int last, bool followed) const
{
    const zalt::TextRange range = last < first ? zalt::TextRange{} : linesRange(first, last);
    return askText(first, last, m_view.text(range), last >= first && range.end() < m_view.textLength(),
                   followed);
}

LineCopies::AskedCopy LineCopies::askText(int first, int last, const QString &text, bool lineBreakAfter,
                                          bool followed) const
{
    AskedCopy asked;
    asked.lines = followed ? m_rows.watchLines(first, last, text)
                           : std::make_shared<const ParagraphRows::WatchedLines>(
                                 ParagraphRows::WatchedLines{first, last, text});
    asked.lineBreakAfter = lineBreakAfter;
    asked.selected = {0, text.size() + (lineBreakAfter ? 1 : 0)};
    return asked;
}

LineCopies::AskedCopy LineCopies::askCopy(zalt::TextRange selection, bool followed) const
{
    // Of all of the text: a selection from before the rest of a long text still arriving to after it
    // holds the rest.
    const qsizetype length = m_view.textLength();
    const qsizetype start = std::clamp<qsizetype>(m_view.textPosition(selection.location), 0, length);
    const qsizetype end = std::clamp<qsizetype>(m_view.textPosition(selection.end()), start, length);
    if (end == start)
        return askLines(0, -1, false);
    const int first = m_view.paragraphIndexAt(start);
    AskedCopy asked = askLines(first, m_view.paragraphIndexAt(end - 1), followed);
    asked.selected = {start - linesRange(first, first).location, end - start};
    return asked;
}

LineCopies::AskedCopy LineCopies::askAll(bool followed) const
{
    // From the text itself, not the editor's paragraphs: a long text still arriving is all there.
    const QString all = m_view.text();
    const bool lineBreakAfter = all.endsWith(u'\n');
    const QString lines = lineBreakAfter ? all.chopped(1) : all;
    const int last = all.isEmpty() ? -1 : int(lines.count(u'\n'));
    return askText(0, last, lines, lineBreakAfter, followed);
}

int LineCopies::resultsInUntil(int first, int last) const
{
    // Above every edit since the results last came in, they are; below, the delegate knows.
    const int known = std::clamp(m_rows.firstReachedSinceResultsIn(), first, last + 1);
    const CalculatorViewDelegate *delegate = m_view.delegate();
    if (known > last || !delegate || delegate->calculatorViewResultsIn(&m_view, known, last))
        return last + 1;
    return known;
}

bool LineCopies::resultsIn(int first, int last) const
{
    return resultsInUntil(first, last) > last;
}

QList<std::optional<QString>> LineCopies::askedResults(const AskedCopy &asked) const
{
    const ParagraphRows::WatchedLines &lines = *asked.lines;
    QList<std::optional<QString>> results;
    if (lines.last < lines.first)
        return results;
    // An edit changes no line above the first it reached: those keep their places and results.
    // Lines at or below it hold the asked text only when all of it came back as it was.
    int unchangedUntil = lines.last + 1;
    if (lines.firstReached <= lines.last &&
        (lines.firstReached < lines.first || m_view.text(linesRange(lines.first, lines.last)) != lines.text))
        unchangedUntil = std::max(lines.firstReached, lines.first);
    const int end = std::min(unchangedUntil, resultsInUntil(lines.first, lines.last));
    results.reserve(lines.last - lines.first + 1);
    for (int line = lines.first; line <= lines.last; ++line) {
        if (line >= end)
            results.append(std::nullopt);
        else if (m_loader.isLoading())
            results.append(m_loader.resultOfLine(line).regular);
        else
            results.append(m_rows.result(line).value_or(QString()));
    }
    return results;
}

QString LineCopies::copiedText(const AskedCopy &asked) const
{
    const QList<std::optional<QString>> results = askedResults(asked);
    QStringList shown;
    shown.reserve(results.size());
    for (const std::optional<QString> &result : results)
        shown.append(result.value_or(QString()));
    const QString lines = asked.lineBreakAfter ? asked.lines->text + u'\n' : asked.lines->text;
    return stringForPasteboardWithSelectedRange(lines, asked.selected, shown);
}

QString LineCopies::selectionNow(zalt::TextRange selection) const
{
    return copiedText(askCopy(selection, false));
}

QString LineCopies::textWithResults() const
{
    return copiedText(askAll(false));
}

void LineCopies::whenResultsIn(const AskedCopy &asked, std::function<void()> action,
                               std::function<void()> late)
{
    const QPointer<LineCopies> self(this);
    const auto whileHere = [self](std::function<void()> run) {
        return [self, run = std::move(run)] {
            if (self)
                run();
        };
    };
    const int first = asked.lines->first;
    const int last = asked.lines->last;
    CalculatorViewDelegate *delegate = m_view.delegate();
    if (!delegate || resultsIn(first, last)) {
        action();
        return;
    }
    delegate->calculatorViewWhenResultsIn(&m_view, first, last, whileHere(std::move(action)),
                                          whileHere(std::move(late)));
}

void LineCopies::copyWhenResultsIn(const char *command, const AskedCopy &asked)
{
    const auto copy = [this, asked] { QGuiApplication::clipboard()->setText(copiedText(asked)); };
    whenResultsIn(asked, copy, [command, copy] {
        qCWarning(lcZaltView, "%s copied the text without the results that did not arrive in time", command);
        copy();
    });
}

void LineCopies::copy(zalt::TextRange selection)
{
    if (selection.length > 0)
        copyWhenResultsIn("Copy", askCopy(selection, true));
}

void LineCopies::copyAll()
{
    copyWhenResultsIn("Copy All", askAll(true));
}

void LineCopies::copyResult(qsizetype position)
{
    // The line is taken now: by the time its result comes, the caret may be on another line.
    const int line = m_view.paragraphIndexAt(position);
    const AskedCopy asked = askLines(line, line, true);
    whenResultsIn(
        asked,
        [this, asked] {
            const std::optional<QString> result = askedResults(asked).value(0);
            if (!result)
                tellNothingCopied(QCoreApplication::translate(
                    "ZaltView", "Nothing copied: the line changed before its result was in",
                    "Copy Result copied nothing"));
            else if (result->isEmpty())
                tellNothingCopied(QCoreApplication::translate(
                    "ZaltView", "Nothing copied: this line has no result", "Copy Result copied nothing"));
            else
                tellCopied(*result);
        },
        [this] {
            tellNothingCopied(QCoreApplication::translate(
                "ZaltView", "Nothing copied: the result did not come in time", "Copy Result copied nothing"));
        });
}

void LineCopies::tellCopied(const QString &result)
{
    QGuiApplication::clipboard()->setText(result);
    if (CalculatorViewResultsDelegate *delegate = m_view.resultDelegate())
        delegate->calculatorViewResultCopied(&m_view, result);
}

void LineCopies::tellNothingCopied(const QString &message)
{
    qCInfo(lcZaltView).noquote() << "Copy Result was not carried out:" << message;
    if (CalculatorViewResultsDelegate *delegate = m_view.resultDelegate())
        delegate->calculatorViewNothingCopied(&m_view, message);
}

void LineCopies::calcTextViewWriteSelectionToPasteboard(CalcTextView *textView, QMimeData *data)
{
    data->setText(selectionNow(textView->selectedRange()));
}

void LineCopies::calcTextViewCopySelection(CalcTextView *)
{
    m_view.copy();
}

void LineCopies::calcTextViewReadSelectionFromPasteboard(CalcTextView *, const QMimeData *data)
{
    if (data->hasFormat(unitValuePasteboardType) || data->hasText())
        m_view.insertText(pastedText(*data));
}

} // namespace zaltview
