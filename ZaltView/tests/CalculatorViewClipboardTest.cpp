// The calculator view and the clipboard: the text with its results, the caret's result, copying
// and cutting a selection, pasting cleaned text or a single value.
#include "ViewTestSupport.h"

#include "ZaltView/PasteboardFormats.h"

#include <QClipboard>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

using namespace zaltview;
using zalt::TextRange;

namespace {

// Placed between a line and its result in copied text: an equals sign with a no-break space on
// either side.
const QString sep = QStringLiteral("\u00A0=\u00A0");

// Each test starts from "2+2\n# note\n3*3" with results "4", none and "9". Offsets are 0 to 2 for
// line one, 4 to 9 for the header and 11 to 13 for line three. The clipboard holds "earlier", so a
// test can tell whether a copy replaced it.
class CalculatorViewClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::makeView();
        view->setText(QStringLiteral("2+2\n# note\n3*3"));
        view->setResults({"4", "", "9"});
        zalttest::processEvents();
        view->setDelegate(&delegate);
        clipboard()->setText(QStringLiteral("earlier"));
    }
    // The delegate member is destroyed before the view, since members are destroyed in reverse
    // order. Detaching it here keeps the view from holding a dangling pointer while it is
    // destroyed.
    void TearDown() override { view->setDelegate(nullptr); }

    static QClipboard *clipboard() { return QGuiApplication::clipboard(); }
    static QStringList clipboardFormats() { return clipboard()->mimeData()->formats(); }

    std::unique_ptr<CalculatorView> view;
    viewtest::RecordingDelegate delegate;
};

} // namespace

TEST_F(CalculatorViewClipboardTest, CopyAllWritesTheTextWithItsResults)
{
    // Lines with a result get the separator and the result appended. The header line, which has
    // none, is written as it stands.
    const QString expected = "2+2" + sep + "4\n# note\n3*3" + sep + "9";
    EXPECT_EQ(view->textWithResults(), expected);
    view->copyAll();
    EXPECT_EQ(clipboard()->text(), expected);
    // Only plain text is offered: no unit-value or other format.
    EXPECT_EQ(clipboardFormats(), QStringList{"text/plain"});
}

TEST_F(CalculatorViewClipboardTest, CopyResultWritesTheResultBesideTheCaret)
{
    // The end of the text puts the caret on "3*3".
    view->setCursorLocation(view->text().size());
    view->copyResult();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("9"));
    EXPECT_EQ(clipboardFormats(), QStringList{"text/plain"});

    // The selection's end decides.
    view->setSelectedRange({1, 2});
    view->copyResult();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("4"));
}

TEST_F(CalculatorViewClipboardTest, OnTheEmptyLineAfterAFinalBreakTheLastLinesResultIsCopied)
{
    view->setCursorLocation(view->text().size());
    // After a final line break the caret stands on a fourth, empty line, yet there are still three
    // result views. The last one's result is taken.
    view->insertText(QStringLiteral("\n"));
    ASSERT_EQ(view->resultViewController()->resultViewCount(), 3);
    view->copyResult();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("9"));
}

TEST_F(CalculatorViewClipboardTest, CopyingASelectionWritesItWithTheResultsOfItsLines)
{
    // Range {2, 10} covers offsets 2 to 11, "2\n# note\n3". Its first line reaches its line end,
    // so it gets " = 4". The partial "3" does not, so it gets nothing. For the same reason, {0, 2}
    // copies "2+" bare.
    const struct {
        const char *name;
        TextRange selection;
        QString expected;
    } rows[] = {
        {"everything", {0, 14}, "2+2" + sep + "4\n# note\n3*3" + sep + "9"},
        {"middle of line 1 to middle of line 3", {2, 10}, "2" + sep + "4\n# note\n3"},
        {"part of a line", {0, 2}, "2+"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        view->setSelectedRange(row.selection);
        view->textView()->copy();
        EXPECT_EQ(clipboard()->text(), row.expected);
        EXPECT_EQ(clipboardFormats(), QStringList{"text/plain"});
    }
}

// A copy holds what was selected, whichever line it is: a whole line copied by the keys (Home, then
// Shift+End, or Shift+Down to take its line end too) carries its result, and its line end only
// when that was selected; pasted over a selection, it adds no line.
TEST_F(CalculatorViewClipboardTest, ACopyHoldsTheSelectedLinesAndNoLineEndThatWasNotSelected)
{
    TextView *editor = view->textView();
    const QStringList results{"4", "10", "9"};
    const struct {
        const char *name;
        QString text;
        qsizetype caret;
        Qt::Key extend;
        QString expected;
    } rows[] = {
        {"first line, without its line end", "2+2\n5*2\n3*3", 1, Qt::Key_End, "2+2" + sep + "4"},
        {"first line, with its line end", "2+2\n5*2\n3*3", 1, Qt::Key_Down, "2+2" + sep + "4\n"},
        {"middle line, without its line end", "2+2\n5*2\n3*3", 5, Qt::Key_End, "5*2" + sep + "10"},
        {"middle line, with its line end", "2+2\n5*2\n3*3", 5, Qt::Key_Down, "5*2" + sep + "10\n"},
        {"last line, the text ending there", "2+2\n5*2\n3*3", 9, Qt::Key_End, "3*3" + sep + "9"},
        {"last line, Shift+Down where no line end follows", "2+2\n5*2\n3*3", 9, Qt::Key_Down,
         "3*3" + sep + "9"},
        {"last line before a final line end, without it", "2+2\n5*2\n3*3\n", 9, Qt::Key_End,
         "3*3" + sep + "9"},
        {"last line before a final line end, with it", "2+2\n5*2\n3*3\n", 9, Qt::Key_Down,
         "3*3" + sep + "9\n"},
    };
    // Each row resets text, results and caret. Home then goes to the line start, and Shift+End or
    // Shift+Down extends to the line's end or to the next line's start.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        view->setText(row.text);
        view->setResults(results);
        view->setCursorLocation(row.caret);
        QTest::keyClick(editor, Qt::Key_Home);
        // Shift+Down on the last line has no line end to take, so it copies the same as Shift+End.
        QTest::keyClick(editor, row.extend, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard()->text(), row.expected);
    }

    // The last line's copy pasted over the middle line's text: the lines stay three.
    view->setText(QStringLiteral("2+2\n5*2\n3*3"));
    view->setResults(results);
    view->setCursorLocation(9);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    view->setCursorLocation(5);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    // The copied "3*3 = 9" replaces "5*2". The separator and result are dropped and no line break
    // is added, so there are still three lines.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->text(), QStringLiteral("2+2\n3*3\n3*3"));
}

TEST_F(CalculatorViewClipboardTest, CuttingCopiesWithResultsAndRemovesTheText)
{
    // {0, 4} covers "2+2\n", so the copy carries the result and the line end, and the text loses a
    // line.
    view->setSelectedRange({0, 4});
    view->textView()->cut();
    EXPECT_EQ(clipboard()->text(), "2+2" + sep + "4\n");
    EXPECT_EQ(view->text(), QStringLiteral("# note\n3*3"));
    EXPECT_EQ(view->resultViewController()->resultViewCount(), 2);
}

TEST_F(CalculatorViewClipboardTest, PastingTextWithResultsInsertsOnlyTheCalculation)
{
    // Range {4, 6} is the header "# note". The pasted text has results and a trailing line break.
    clipboard()->setText("1+1" + sep + "2\n2*3" + sep + "6\n");
    view->setSelectedRange({4, 6});
    view->textView()->paste();
    // Separators and results are stripped. The pasted final break, together with the one after the
    // header, leaves an empty line before "3*3".
    EXPECT_EQ(view->text(), QStringLiteral("2+2\n1+1\n2*3\n\n3*3"));
    // Offset 4 with length 8 is exactly "1+1\n2*3\n", the cleaned text that was inserted.
    EXPECT_EQ(delegate.ranges.last(), (TextRange{4, 8}));
    zalttest::processEvents();
    // The caret ends after the paste, at 4 + 8 = 12, once events have been processed.
    EXPECT_EQ(view->cursorLocation(), 12);
    // Five lines after the paste, each with a result view.
    EXPECT_EQ(view->resultViewController()->resultViewCount(), 5);

    // One undo takes the paste back.
    view->textView()->undo();
    EXPECT_EQ(view->text(), QStringLiteral("2+2\n# note\n3*3"));
}

TEST_F(CalculatorViewClipboardTest, PastingAUnitValueInsertsItUnchanged)
{
    auto *data = new QMimeData;
    // The unit-value format takes precedence over plain text. Its UTF-8 contents are inserted as
    // they are, separators included, and the plain text "5 kg (nice)" is ignored.
    data->setData(unitValuePasteboardType, QStringLiteral("5\u00A0=\u00A0kg").toUtf8());
    data->setText(QStringLiteral("5 kg (nice)"));
    clipboard()->setMimeData(data);
    // Location 3 is the end of "2+2".
    view->setCursorLocation(3);
    view->textView()->paste();
    EXPECT_EQ(view->text(), QStringLiteral("2+25\u00A0=\u00A0kg\n# note\n3*3"));
}

TEST_F(CalculatorViewClipboardTest, PastingWithoutAnyTextInsertsNothing)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    clipboard()->setMimeData(data);
    delegate.ranges.clear();
    // A clipboard holding only an image inserts nothing and reports no edited range to the
    // delegate.
    view->textView()->paste();
    EXPECT_EQ(view->text(), QStringLiteral("2+2\n# note\n3*3"));
    EXPECT_TRUE(delegate.ranges.isEmpty());
}

namespace {

class RecordingResultsDelegate final : public CalculatorViewResultsDelegate {
public:
    void calculatorViewResultViewEntered(CalculatorView *) override
    {
        events.append(QStringLiteral("entered"));
    }
    void calculatorViewResultViewExited(CalculatorView *) override
    {
        events.append(QStringLiteral("exited"));
    }
    void calculatorViewResultViewClicked(CalculatorView *) override
    {
        // The clipboard text is read when the click is reported, so the test shows that the copy
        // is made before the report.
        events.append(QStringLiteral("clicked:") + QGuiApplication::clipboard()->text());
    }
    void calculatorViewNothingCopied(CalculatorView *, const QString &message) override
    {
        events.append(QStringLiteral("nothing copied:") + message);
    }
    QStringList events;
};

void sendMouse(QWidget *widget, QEvent::Type type, QPointF position)
{
    // The left button counts as held only on a press. A release carries the button but none held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(CalculatorViewClipboardTest, AClickedResultIsCopiedThenReportedAndPastesBackAsItsValue)
{
    RecordingResultsDelegate results;
    view->setResultDelegate(&results);
    // The third line's result, "9".
    ResultView *label = view->resultViewController()->resultView(2);
    const QPointF center = label->rectAroundTextWithPadding({0, 0}).center();
    // Entering first puts the label under the pointer, as a real click would.
    QEnterEvent enter(center, center, label->mapToGlobal(center));
    QCoreApplication::sendEvent(label, &enter);
    sendMouse(label, QEvent::MouseButtonPress, center);
    sendMouse(label, QEvent::MouseButtonRelease, center);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    // Detached before the local delegate goes out of scope, because the fixture's view outlives
    // it.
    view->setResultDelegate(nullptr);
    EXPECT_EQ(results.events, (QStringList{"entered", "clicked:9", "exited"}));
    // A clicked result goes on the clipboard under the unit-value type as the bare value, with no
    // separator.
    EXPECT_EQ(QString::fromUtf8(clipboard()->mimeData()->data(unitValuePasteboardType)), QStringLiteral("9"));

    view->setCursorLocation(0);
    view->textView()->paste();
    // Pasted at offset 0, the unit value inserts just "9" before "2+2".
    EXPECT_EQ(view->text(), QStringLiteral("92+2\n# note\n3*3"));
}

// A line without a result copies nothing, and the bottom bar says so rather than leaving the person
// to paste an older clipboard.
TEST_F(CalculatorViewClipboardTest, CopyResultWithoutAResultLeavesTheClipboardAndSaysSo)
{
    RecordingResultsDelegate window;
    view->setResultDelegate(&window);
    // The delegate is given the message as it is; "nothing copied:" is the recording delegate's
    // own prefix.
    const QString noResult = QStringLiteral("nothing copied:Nothing copied: this line has no result");
    // The caret on a line without a result; the other lines have theirs.
    const struct {
        const char *name;
        QString text;
        qsizetype caret;
    } rows[] = {
        {"a header", QStringLiteral("2+2\n# note\n3*3"), 6},
        {"words", QStringLiteral("2+2\nrent\n3*3"), 6},
        {"an empty line", QStringLiteral("2+2\n\n3*3"), 4},
        {"the only line, empty", QString(), 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // An empty text gets no results at all, so it has no result view.
        const bool empty = row.text.isEmpty();
        view->setText(row.text);
        view->setResults(empty ? QStringList() : QStringList{"4", "", "9"});
        view->setCursorLocation(row.caret);
        window.events.clear();
        zalttest::LogCapture log("zalt.view");
        view->copyResult();
        EXPECT_EQ(clipboard()->text(), QStringLiteral("earlier"));
        EXPECT_EQ(window.events, QStringList{noResult});
        // Copy Result's own notice is removed, so any other log line makes the comparison fail.
        QStringList logged = log.lines();
        logged.removeAll(
            QStringLiteral("Copy Result was not carried out: Nothing copied: this line has no result"));
        // An empty text has no row at all.
        EXPECT_EQ(logged, empty ? QStringList{"Result view index out of bounds: 0"} : QStringList());
    }
    view->setResultDelegate(nullptr);
}
