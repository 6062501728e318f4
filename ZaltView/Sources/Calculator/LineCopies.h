// The calculator's lines copied with their results, and what is pasted or dropped into it.
#pragma once

#include "Calculator/ParagraphRows.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltView/CalculatorViewDelegate.h"
#include "ZaltView/TextView.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zaltview {

class WholeText;

// The calculator's lines copied with their results (Copy, Copy All, Copy Result, and what a cut, a
// drag or the window system's selection write). Every copy carries only results of the text it
// copies, as it was when the copy was asked for: each line with its result where that result is of
// that text, else without one. A copy that waits for results (Copy, Copy All, Copy Result) follows
// its lines through the edits until it is made, and waits through the view's delegate; one made at
// once takes the results that are in. Lines, positions and results are those of all of the text
// (WholeText), also of a long one still going in. As the editor's pasteboard delegate it writes its copies,
// cuts and drags, and reads what is pasted or dropped. Main thread only.
class LineCopies final : public QObject, public TextViewDelegate {
public:
    // What the copies take of the calculator view that owns them.
    struct Owner {
        // The view, as the parent of the copies and as named to its delegates.
        QObject &object;
        CalculatorView *view;
        // The view's delegates as they are set at the time of asking.
        CalculatorViewDelegate *const &delegate;
        CalculatorViewResultsDelegate *const &resultDelegate;
        // Puts pasted or dropped text in place of the selection, as the view inserts text.
        std::function<void(const QString &text)> insertText;
    };

    // `rows` and `text` are the owner's.
    LineCopies(Owner owner, ParagraphRows &rows, const WholeText &text);

    // Copies `selection` (of all of the text) to the clipboard once its results are in; nothing for
    // an empty one.
    void copy(zalt::TextRange selection);
    // Copies the whole text the same way.
    void copyAll();
    // Copies the result of the line that holds `position` (of all of the text), see
    // CalculatorView::copyResult().
    void copyResult(qsizetype position);
    // `selection` (of all of the text) as copied now, with the results that are in.
    QString selectionNow(zalt::TextRange selection) const;
    // The whole text as copied now, with the results that are in.
    QString textWithResults() const;

    // TextViewDelegate
    void textViewWriteSelectionToPasteboard(TextView *textView, QMimeData *data) override;
    void textViewCopySelection(TextView *textView) override;
    void textViewReadSelectionFromPasteboard(TextView *textView, const QMimeData *data) override;

private:
    // A copy as it was asked for: the lines it touches, followed through the edits until the copy is
    // made, with the last one's line break when the text has one there; and the selected characters
    // within them (the whole of a selection that ends in a line break takes that line's result).
    struct AskedCopy {
        std::shared_ptr<const ParagraphRows::WatchedLines> lines;
        bool lineBreakAfter = false;
        zalt::TextRange selected;
    };
    // What copying `selection` of all of the text takes, followed through the edits until the copy
    // is made when `followed`. An empty selection takes no line.
    AskedCopy askCopy(zalt::TextRange selection, bool followed) const;
    // What copying lines [first, last] takes, whole.
    AskedCopy askLines(int first, int last, bool followed) const;
    // What copying the whole text takes.
    AskedCopy askAll(bool followed) const;
    // Lines [first, last], whose text is `text`, whole (with the last one's line break when
    // `lineBreakAfter`).
    AskedCopy askText(int first, int last, const QString &text, bool lineBreakAfter, bool followed) const;
    // The results of the asked lines, in order, where they are those of the text the copy was asked
    // on: the line and every line above it as they were, and its result in. Empty for a line without
    // a result; none for a line whose result is not that text's.
    QList<std::optional<QString>> askedResults(const AskedCopy &asked) const;
    // The asked characters with the results of askedResults().
    QString copiedText(const AskedCopy &asked) const;
    // Runs `action` once the results of the asked lines are in, or `late` instead when they do not
    // come in time; neither once this is gone.
    void whenResultsIn(const AskedCopy &asked, std::function<void()> action, std::function<void()> late);
    // Puts copiedText() of `asked` on the clipboard once its results are in; when they do not come
    // in time, without those not in.
    void copyWhenResultsIn(const char *command, const AskedCopy &asked);
    // Puts Copy Result's `result` on the clipboard and tells the view's results delegate.
    void tellCopied(const QString &result);
    // Logs `message` and tells the view's results delegate.
    void tellNothingCopied(const QString &message);

    Owner m_owner;
    ParagraphRows &m_rows;
    const WholeText &m_text;
};

} // namespace zaltview
