// A long text put into the editor a part at a time, with what is typed meanwhile applied to all of it.
#pragma once

#include "Calculator/ParagraphRows.h"
#include "Calculator/WholeText.h"
#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/TextRange.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

#include <optional>

class QWidget;

namespace zaltview {

class TextView;
class KeptSelection;

// Puts a new text into the calculator's editor: a short one at once, a long one (over half a
// million UTF-16 units) a part at a time, one part per turn of the event loop, so that the window
// keeps answering however long the text is.
//
// While a long text goes in, the editor holds its start and, once the reader goes there, its end;
// the rest belongs at the gap between them (see ArrivingText, which WholeText holds and answers for)
// and goes in there, from its start at every turn, or from its end when the reader needs the lines
// just above the end. What the reader types meanwhile (keys, pastes, input-method text) acts at
// once, where it was typed, on the editor and so on all of the text: the part of the rest a key would
// act on or move into goes in first (see prepareEdit()). Nothing waits for the rest, so the text
// saved or reported at any moment holds every key.
//
// Owns the loading and the keys: when parts go in, the selection to make at the end, the editor's
// edits stopped (TextView::EditStop::TextArriving: the roads into the text that are not keys,
// such as drops, are refused meanwhile) and the event filters through which keys and input-method
// text reach the editor. Main thread only.
class TextLoader final : public QObject {
    Q_OBJECT
public:
    // `textView`, `rows`, `text` and `keptSelection` must outlive the loader, which holds the kept
    // selection while a text goes in; the actions of `shortcutOwner` are the shortcuts that keys typed
    // meanwhile trigger.
    TextLoader(TextView *textView, ParagraphRows &rows, WholeText &text, KeptSelection &keptSelection,
               QWidget *shortcutOwner);
    ~TextLoader() override;

    // Replaces the editor's whole text by `text` (line ends already made "\n") as one change that is
    // not undoable, and empties the undo history; the rest of a text still going in is dropped.
    void load(const QString &text);
    // Puts `text` in place of `cursor`'s selection (of the editor's document; the cursor ends after
    // what went in), as TextView::enterText() does. A long text (a paste of a million lines) goes
    // in as a long text is loaded: its first part and its last line at once, the lines between them a
    // part at a time on later turns of the event loop, reported at once as one edit of all of the
    // text; it is not undoable, and empties the undo history. While a text goes in, all at once.
    void insert(QTextCursor &cursor, const QString &text);
    bool isLoading() const { return m_text.isArriving(); }
    // Puts the caret at `position` of all of the text: where the editor holds the place (the end, for
    // a place still to come), and there once the text is in, unless the reader moves it meanwhile.
    void placeCaret(qsizetype position);
    // The editor's range that stands for `range` of all of the text, for the reader's selection from
    // now on: where it stands in the rest still to come near the part that goes in next, or near the
    // end, the parts up to it go in first; none, and nothing done, where it stands far within the rest
    // (all of that would have to go in at once, holding the window). `range` itself when no text goes in.
    std::optional<zalt::TextRange> bringIn(zalt::TextRange range);
    // Puts `text` in place of `range` of all of the text where that is in the editor, as an edit (the
    // part of the rest next to it goes in first), not undoable while a text goes in; all of a text
    // going in is replaced as by load(). False, and nothing done, for a range that reaches into the
    // rest still to come.
    bool replace(zalt::TextRange range, const QString &text);
    // Puts the rest of the text in at once.
    void completeLoading();
    // Ends the loading without the rest: for an edit that replaces all of the text or a selection
    // that holds the rest. The change is reported as one of all of the text.
    void dropRest();
    // What an edit of the editor's selection does with the selected text: puts something in its place
    // (typing, a paste, a deletion), or reads it too (a cut, parentheses around it).
    enum class Edit { Replaces, Reads };
    // Readies the editor for `edit` of `range` (a text cursor of the editor's document, which moves
    // with what goes in) while a text goes in: a range that holds the rest drops it (Edit::Replaces)
    // or puts it in first (Edit::Reads); otherwise the part of the rest next to the range goes in,
    // should the edit reach it. Nothing otherwise. Without a range, the editor's selection.
    void prepareEdit(Edit edit);
    void prepareEdit(Edit edit, const QTextCursor &range);
    // True while a part goes in: a change that is no edit of the reader's.
    bool isPuttingPartIn() const { return m_puttingPartIn; }

    // An edit of the reader's (a key, a command, an accessible edit) for as long as it lives, from
    // before its prepareEdit(). One made while a text goes in, or one that dropped the rest still to
    // come, goes in with the text and is not undone: its undo step would hold only what the editor had
    // of the text, and undoing it would bring back a text that is neither the one before it nor the
    // one after. One that read the rest put it in first, and is undone as any edit.
    class ReaderEdit final {
    public:
        explicit ReaderEdit(TextLoader &loader) : m_loader(loader), m_drops(loader.m_restDrops) {}
        ~ReaderEdit();
        ReaderEdit(const ReaderEdit &) = delete;
        ReaderEdit &operator=(const ReaderEdit &) = delete;

    private:
        TextLoader &m_loader;
        const quint64 m_drops;
    };

    // Notes a change of the editor's text, and gives what to report of it: the change itself, or
    // while a text goes in, that change of all of the text (WholeText::editorChanged()); none for a
    // part put in. A change that leaves the editor's paragraphs other than the text's lines (one made
    // past the roads prepared for it) makes the rest go in at once, on the next turn, and all of the
    // text reported then.
    std::optional<WholeText::Change> noteTextChanged(const WholeText::Change &change);

signals:
    // Results kept meanwhile reached rows that just came in.
    void resultsShown();
    // All of the text is in, with its results and colours. `editedMeanwhile`: what was shown
    // meanwhile is gone; report the text whole, it replaced `reportedLength` units.
    void loadingFinished(bool editedMeanwhile, qsizetype reportedLength);
    // The editor's edits were let go or held again: what the edit commands can do changed.
    void editsHeldChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replaceText(const QString &text);
    // Starts on a text of `length` units whose `rest` of `source` is still to come at editor position
    // `gap` once the first change is made (see ArrivingText::start()); what is typed meanwhile comes
    // through the filters.
    void startArriving(const QString &source, zalt::TextRange rest, qsizetype gap, qsizetype length,
                       const QString &whole = {});
    // One turn's part, from the rest's start.
    void loadNextPart();
    // Puts the next part (from the rest's start) or the last one (from its end) in at the gap,
    // keeping what the reader sees in place; finishes the loading once nothing is left.
    enum class From { Start, End };
    void putPartIn(From from);
    // Puts in the parts of the rest that editor position `position()` (read anew after each) is
    // near, so that a key there acts within the editor's text.
    template <typename Position> void bringInNear(const Position &position);
    // Applies a key or input-method event typed meanwhile: readies the editor for it, then gives it to
    // the editor (or triggers the shortcut it is) with the edits let go.
    void apply(QEvent *event);
    void prepareFor(QEvent *event);
    // All of the text is in; the delegate last heard of `reportedLength` units of it.
    void finishLoading(qsizetype reportedLength);
    // The column a caret that moved on with a part kept for moves up and down is forgotten: the
    // next such move starts from where it stands now.
    void forgetCaretColumn();
    void stopLoading();

    TextView *m_textView;
    ParagraphRows &m_rows;
    WholeText &m_text;
    KeptSelection &m_keptSelection;
    QPointer<QWidget> m_shortcutOwner;
    std::optional<zalt::TextRange> m_selectionAfterLoading;
    // While a new text replaces one still going in: the length of all of that one.
    std::optional<qsizetype> m_replacedLength;
    bool m_puttingPartIn = false;
    // What goes in first: the first part of a text replacing the editor's, or the ends of a long
    // paste (see noteTextChanged()).
    enum class FirstPart { None, Text, Paste };
    FirstPart m_puttingInFirstPart = FirstPart::None;
    // Whether a change left the editor's paragraphs other than the text's lines meanwhile.
    bool m_editedWhileLoading = false;
    // A part moved the caret on since its column was last forgotten (see forgetCaretColumn()).
    bool m_caretMovedAlong = false;
    // While a key or input-method event typed meanwhile goes to the editor (see apply()).
    bool m_applying = false;
    // How many times the rest was dropped (see ReaderEdit).
    quint64 m_restDrops = 0;
};

} // namespace zaltview
