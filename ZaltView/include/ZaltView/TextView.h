#pragma once

#include "ZaltEngine/TextRange.h"
#include "ZaltView/LinesDrawingInfo.h"

#include <QColor>
#include <QHash>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QTimer;

namespace zaltview {

class TextView;
class ParagraphLayout;

// The look of the floating scroller's knob: for the background it floats over.
enum class ScrollerKnobStyle {
    Default, // dark on light backgrounds
    Dark,
    Light,
};
class TextStorage;
class OverlayScrollBar;
class LongParagraphEditing;

// Writes and reads the clipboard for a TextView. Not owned: it must outlive the text view or be
// cleared first. Main thread.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // The selection is to be cut or dragged, or is the window system's selection: write it as plain
    // text into `data` now.
    virtual void textViewWriteSelectionToPasteboard(TextView *textView, QMimeData *data) = 0;
    // The selection is to be copied to the clipboard (the copy key): the delegate writes it there,
    // now or once what it writes with it is ready.
    virtual void textViewCopySelection(TextView *textView) = 0;
    // `data` is to be pasted or dropped into the selection: choose what to read and insert it.
    virtual void textViewReadSelectionFromPasteboard(TextView *textView, const QMimeData *data) = 0;
};

// The calculator's text editor: a plain-text QTextEdit whose document is laid out by a
// ParagraphLayout (the multiplication and minus signs shown for "*" and "-", paragraph
// reports for the results column) and whose display attributes live in a TextStorage.
// It adds undoable selection changes, an undoable replacement of the whole text, wrapping the
// selection or line in parentheses, ruled lines and baselines, a caret of fixed height, the arrow
// pointer over the results column, a vertical scroller that floats over the text and hides when
// idle, and hands copying and pasting to a delegate. Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab
// move the keyboard focus on to the window's next or previous control. A selection dragged to
// another program is copied there (unless Shift asks for a move); dropped back into the text it is
// moved (unless Ctrl asks for a copy).
//
// Content coordinates are those of the layout manager; viewport coordinates are content coordinates
// minus the scroll offset. Ranges are half-open UTF-16 ranges of the storage's string. Main thread.
class TextView : public QTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    void setPasteboardDelegate(TextViewDelegate *delegate) { m_pasteboardDelegate = delegate; }
    // Red lines at the recorded baselines, over the text.
    bool showBaselines() const { return m_showBaselines; }
    void setShowBaselines(bool show) { m_showBaselines = show; }
    const LinesDrawingInfo &lineDrawingInfo() const { return m_lineDrawingInfo; }
    void setLineDrawingInfo(const LinesDrawingInfo &info) { m_lineDrawingInfo = info; }
    // Widget mode: the arrow pointer everywhere.
    bool extensionMode() const { return m_extensionMode; }
    void setExtensionMode(bool on) { m_extensionMode = on; }
    // Width of the strip at the right edge where the pointer is the arrow (the results column).
    qreal arrowAreaWidth() const { return m_arrowAreaWidth; }
    void setArrowAreaWidth(qreal width) { m_arrowAreaWidth = width; }
    // While false, mouse moves and drags over the text are ignored.
    bool mouseEventsEnabled() const { return m_mouseEventsEnabled; }
    void setMouseEventsEnabled(bool enabled) { m_mouseEventsEnabled = enabled; }
    // While false, scrollRangeToVisible() does nothing.
    void setTextScrollEnabled(bool enabled) { m_textScrollEnabled = enabled; }
    std::optional<qreal> overrideCaretHeight() const;
    void setOverrideCaretHeight(std::optional<qreal> height);
    // Per paragraph index, the baseline's y in content coordinates; drawn with showBaselines().
    const QHash<int, qreal> &baselines() const { return m_baselines; }
    void setBaseline(int paragraphIndex, qreal y) { m_baselines.insert(paragraphIndex, y); }
    // Drops the baselines of paragraphs far from [first, last] (the visible ones) once there are many.
    void retainBaselines(int first, int last);

    TextStorage *textStorage() const { return m_storage; }
    ParagraphLayout *paragraphLayout() const { return m_layoutManager; }
    // Qt's private child of the text edit that runs its caret; null had it not been found.
    QObject *textControl() const { return m_textControl; }

    // The caret colour; the colour set from outside comes back after a live resize (see EditStop).
    QColor insertionPointColor() const;
    void setInsertionPointColor(const QColor &color);

    // Why the editor takes no edits from the reader now. Whoever stops edits for a reason lets them
    // go for that reason; the editor takes edits again once no reason is left.
    enum class EditStop : quint8 {
        // The owner's choice: read-only and not selectable.
        NotEditable = 1 << 0,
        // A live resize of the window: read-only and not selectable, the caret hidden. No window
        // system here tells a window when a live resize starts and ends; the owner stops edits
        // around a resize it drives.
        LiveResize = 1 << 1,
        // A drag of the results column's edge: read-only and not selectable.
        SeparatorDrag = 1 << 3,
        // A long text goes in: whoever puts it in takes the keys and input-method text (an event
        // filter) and gives them to the editor with this stop let go; pastes from elsewhere and
        // drops are refused, and a press drags no selection away. The text control stays editable:
        // switching it with the keyboard in the text makes it look up the caret, which in a long
        // paragraph just changed reads all of it.
        TextArriving = 1 << 2,
    };
    void setEditsStopped(EditStop why, bool stopped);
    bool editsStopped(EditStop why) const { return m_editStops & quint8(why); }
    // Editable and selectable: edits stopped for none of the reasons that make the text read-only
    // (all but TextArriving).
    bool isEditable() const;
    // Whether the reader's edits go into the text now: stopped for no reason.
    bool takesEdits() const { return m_editStops == 0; }

    // Container geometry: the width lines wrap at, and the inset around the container.
    qreal textContainerWidth() const;
    void setTextContainerWidth(qreal width);
    QSizeF textContainerInset() const;
    void setTextContainerInset(QSizeF inset);
    // The font of the whole text.
    QFont textFont() const;
    void setTextFont(const QFont &font);
    // The colour of text that has not been coloured otherwise.
    QColor textColor() const;
    void setTextColor(const QColor &color);

    // The text: paragraphs separated by "\n".
    QString string() const;
    zalt::TextRange selectedRange() const;
    void setSelectedRange(zalt::TextRange range);
    // Selects `range` and registers with the document's undo history a step that selects it again,
    // so undoing or redoing an edit made with it restores the selection. Within an edit block the
    // step joins that block.
    void setSelectedRangeWithUndo(zalt::TextRange range);
    // Replaces the whole text as one undoable edit and puts the caret after the new text; undo
    // brings back the old text and selection.
    void setStringWithUndo(const QString &text);
    // The one way text enters the editor: `text` in place of `cursor`'s selection, every line end
    // made "\n" (zalt::normalizedLineEnds()), so that the editor's lines are the engine's. Typed
    // text comes the same way: Shift+Return breaks the line as Return does, and an input method's
    // text is entered with its line ends made "\n" (and refused while the text is read-only).
    static void enterText(QTextCursor &cursor, const QString &text);
    // Pastes `data` into the selection as a paste from the clipboard would (through the delegate).
    void insertMimeData(const QMimeData *data);
    // Scrolls `range` into view, unless text scrolling is turned off (setTextScrollEnabled()).
    void scrollRangeToVisible(zalt::TextRange range);
    // Makes `cursor` the editor's caret and selection and shows the caret, as setTextCursor()
    // does, also in a paragraph laid out in pieces (see keepingCaretInView()).
    void setCaret(const QTextCursor &cursor);

    // A selection restored by undo or redo, waiting for the edit it belongs to; the owner that
    // processes the edit takes it (empty when none is waiting).
    std::optional<zalt::TextRange> takePendingUndoSelection();

    void setScrollerKnobStyle(ScrollerKnobStyle style);

    // Whole rows (for a text of one-line paragraphs without paragraph spacing, as the widget's): the
    // visible height is cut to the top inset and a whole number of rows (what is left stays blank
    // below), every scroll comes to rest at the edge of a row, and the scroller stands in a strip of
    // its own right of the text and the results instead of floating over them. Off by default: the
    // text scrolls smoothly and the scroller floats over the right margin.
    bool showsWholeRows() const { return m_showsWholeRows; }
    void setShowsWholeRows(bool on);
    // The height of one row: a paragraph of one line in the current font and spacing.
    qreal rowHeight() const;

public slots:
    // Wraps the selection, or the current line without its line end, in "(" and ")" as one undoable
    // edit. An empty line becomes "()".
    void surroundWithParentheses();

signals:
    // The frame of the text view changed size.
    void frameChanged();
    // The content scrolled.
    void textScrolled();
    // The user asked for the context menu at `globalPosition` (screen coordinates).
    void contextMenuRequested(QPoint globalPosition);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    friend class SelectionUndoItem;
    void undoSelection(zalt::TextRange range);
    void applyPendingUndoSelection();
    void applyInsertionPointColor(const QColor &color);
    // Tells the layout which part of the content is on screen, and keeps the text the reader sees
    // in place when paragraphs above it were laid out for the first time.
    void updateVisibleRect();
    // With whole rows: cuts the visible area to whole rows and makes room for the scroller.
    void fitRows();
    // With whole rows: moves a scroll that came to rest within a row on to the row's edge, in the
    // direction it was going.
    void alignScrollToRow();

    // Drags the selection away, offered as a copy (the text control offers a move).
    void dragSelection();

    // ---- A paragraph laid out in pieces (see ParagraphLayout) ----------------------------
    // Where the caret or an edit is in one, the view does what QTextEdit would (LongParagraphEditing,
    // which these serve).
    // Runs `action`, which may move the caret; when the caret is in such a paragraph, the scroll
    // QTextEdit made for it is undone and the caret shown where it is drawn.
    void keepingCaretInView(const std::function<void()> &action);
    // Scrolls as little as shows `rect` (content coordinates).
    void scrollToShow(const QRectF &rect);

    TextViewDelegate *m_pasteboardDelegate = nullptr;
    bool m_showBaselines = false;
    LinesDrawingInfo m_lineDrawingInfo;
    bool m_extensionMode = false;
    qreal m_arrowAreaWidth = 0;
    bool m_mouseEventsEnabled = true;
    // The reasons edits are stopped for (EditStop's bits).
    quint8 m_editStops = 0;
    bool m_textScrollEnabled = true;
    TextStorage *m_storage = nullptr;
    ParagraphLayout *m_layoutManager = nullptr;
    QColor m_insertionPointColor = Qt::black;
    QHash<int, qreal> m_baselines;
    // Where a press on the selection was, until the pointer goes far enough to drag it.
    std::optional<QPointF> m_dragStart;
    std::optional<zalt::TextRange> m_pendingUndoSelection;
    OverlayScrollBar *m_overlayScrollBar = nullptr;
    int m_placeRounds = 0;
    // How far to scroll to keep the reader's place, waiting for the current scroll to be done.
    qreal m_placeShift = 0;
    bool m_showsWholeRows = false;
    bool m_rowAlignPending = false;
    // The scroll position last aligned to a row, to tell which way a scroll went.
    int m_alignedScroll = 0;
    // Qt's private child that runs QTextEdit's caret (found by its class name; textControl()), whose
    // caret blink the view holds in a paragraph laid out in pieces.
    QObject *m_textControl = nullptr;
    std::unique_ptr<LongParagraphEditing> m_longParagraphs;
};

} // namespace zaltview
