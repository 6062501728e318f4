// The calculator's lines copied with their results, and what is pasted or dropped into it.
#include "Calculator/LineCopies.h"

#include "Calculator/WholeText.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltView/PasteboardFormats.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

namespace zaltview {

// Parented to the owner's object, so Qt deletes it with the view; `rows` and `text` are held by
// reference for its whole life.
LineCopies::LineCopies(Owner owner, ParagraphRows &rows, const WholeText &text)
    : QObject(&owner.object), m_owner(std::move(owner)), m_rows(rows), m_text(text)
{
}

LineCopies::AskedCopy LineCopies::askLines(int first, int last, bool followed) const
{
    const zalt::TextRange range = last < first ? zalt::TextRange{} : m_text.lineRange(first, last);
    return askText(first, last, m_text.text(range), last >= first && range.end() < m_text.length(), followed);
}

LineCopies::AskedCopy LineCopies::askText(int first, int last, const QString &text, bool lineBreakAfter,
                                          bool followed) const
{
    AskedCopy asked;
    // Followed, the lines are registered with the rows, whose edits lower their firstReached;
    // otherwise they are a snapshot the rows never see, for a copy made at once.
    asked.lines = followed ? m_rows.watchLines(first, last, text)
                           : std::make_shared<const ParagraphRows::WatchedLines>(
                                 ParagraphRows::WatchedLines{first, last, text});
    asked.lineBreakAfter = lineBreakAfter;
    asked.selected = {0, text.size() + (lineBreakAfter ? 1 : 0)};
    return asked;
}

LineCopies::AskedCopy LineCopies::askCopy(zalt::TextRange selection, bool followed) const
{
    const qsizetype length = m_text.length();
    // The selection is clamped to the text, its end never before its start: {8, 10} in a
    // 12-character text becomes [8, 12).
    const qsizetype start = std::clamp<qsizetype>(selection.location, 0, length);
    const qsizetype end = std::clamp<qsizetype>(selection.end(), start, length);
    // Nothing selected asks no line: askLines(0, -1) gives an empty text.
    if (end == start)
        return askLines(0, -1, false);
    const int first = m_text.lineAt(start);
    // The last line is that of the last selected character, so a selection ending just after a
    // line break does not take the next line.
    AskedCopy asked = askLines(first, m_text.lineAt(end - 1), followed);
    // Made relative to the first line's start: a selection at 5 in a line starting at 4 begins at
    // 1.
    asked.selected = {start - m_text.lineRange(first, first).location, end - start};
    return asked;
}

LineCopies::AskedCopy LineCopies::askAll(bool followed) const
{
    const QString all = m_text.text();
    // A final line break is taken off the lines and kept as lineBreakAfter, and the breaks left
    // count the lines: "a\nb\n" gives "a\nb" and last 1, the empty text last -1.
    const bool lineBreakAfter = all.endsWith(u'\n');
    const QString lines = lineBreakAfter ? all.chopped(1) : all;
    const int last = all.isEmpty() ? -1 : int(lines.count(u'\n'));
    return askText(0, last, lines, lineBreakAfter, followed);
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
        (lines.firstReached < lines.first ||
         m_text.text(m_text.lineRange(lines.first, lines.last)) != lines.text))
        unchangedUntil = std::max(lines.firstReached, lines.first);
    // Results not in, from the line resultsInUntil() gives, are left out as well.
    const int end = std::min(unchangedUntil, m_text.resultsInUntil(lines.first, lines.last));
    results.reserve(lines.last - lines.first + 1);
    for (int line = lines.first; line <= lines.last; ++line) {
        if (line >= end)
            results.append(std::nullopt);
        else
            results.append(m_text.resultOfLine(line));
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
    // Each callback handed on checks through the QPointer that this still exists before it runs.
    const QPointer<LineCopies> self(this);
    const auto whileHere = [self](std::function<void()> run) {
        return [self, run = std::move(run)] {
            if (self)
                run();
        };
    };
    const int first = asked.lines->first;
    const int last = asked.lines->last;
    CalculatorViewDelegate *delegate = m_owner.delegate;
    // With no delegate to wait on, or the results already in, the action runs at once, before this
    // returns.
    if (!delegate || m_text.resultsIn(first, last)) {
        action();
        return;
    }
    delegate->calculatorViewWhenResultsIn(m_owner.view, first, last, whileHere(std::move(action)),
                                          whileHere(std::move(late)));
}

void LineCopies::copyWhenResultsIn(const char *command, const AskedCopy &asked)
{
    // The lambda keeps `asked` by value, and with it the shared watched lines, which stay followed
    // until the lambda is gone.
    const auto copy = [this, asked] { QGuiApplication::clipboard()->setText(copiedText(asked)); };
    // When results are late the copy still goes out, after a warning; `command` is kept as a
    // pointer, and the callers pass string literals.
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
    const int line = m_text.lineAt(position);
    // Followed, so an edit that reaches the line before its result comes makes the result count as
    // none.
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
    // The results delegate is read through the owner's reference now, so the one set when the
    // result comes is told.
    if (CalculatorViewResultsDelegate *delegate = m_owner.resultDelegate)
        delegate->calculatorViewResultCopied(m_owner.view, result);
}

void LineCopies::tellNothingCopied(const QString &message)
{
    qCInfo(lcZaltView).noquote() << "Copy Result was not carried out:" << message;
    if (CalculatorViewResultsDelegate *delegate = m_owner.resultDelegate)
        delegate->calculatorViewNothingCopied(m_owner.view, message);
}

void LineCopies::textViewWriteSelectionToPasteboard(TextView *textView, QMimeData *data)
{
    Q_UNUSED(textView);
    // Written at once, with the results that are in.
    data->setText(selectionNow(m_text.selectedRange()));
}

void LineCopies::textViewCopySelection(TextView *)
{
    copy(m_text.selectedRange());
}

void LineCopies::textViewReadSelectionFromPasteboard(TextView *, const QMimeData *data)
{
    // Data with neither a unit value nor text is ignored.
    if (data->hasFormat(unitValuePasteboardType) || data->hasText())
        m_owner.insertText(pastedText(*data));
}

} // namespace zaltview
