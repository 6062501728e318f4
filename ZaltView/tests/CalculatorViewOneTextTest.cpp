// One text: what the editor's document holds is what the view reads back and what its reports add
// up to; line ends enter the editor as "\n" by every road.
#include "ViewTestSupport.h"

#include "ZaltEngine/StringUtilities.h"
#include "ZaltView/CalculatorLayoutManager.h"
#include "ZaltView/CalculatorTextStorage.h"
#include "ZaltView/CalculatorViewActions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using namespace zaltview;
using zalt::TextRange;

namespace {

const QString healedLine = QStringLiteral("changed without a report");

class CalculatorViewOneTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::makeView(600, 500);
        view->setDelegate(&delegate);
    }
    void TearDown() override { view->setDelegate(nullptr); }

    CalcTextView *textView() const { return view->calcTextView(); }
    QTextDocument *document() const { return textView()->document(); }
    QScrollBar *scrollBar() const { return textView()->verticalScrollBar(); }

    // The view's text, the editor's and the one its reports add up to are `expected`.
    void expectOneText(const QString &expected) const
    {
        EXPECT_EQ(view->text().size(), expected.size());
        EXPECT_TRUE(view->text() == expected) << "the view reads back another text";
        EXPECT_TRUE(viewtest::editorText(*view) == expected) << "the editor holds another text";
        EXPECT_TRUE(delegate.followed == expected) << "the reports add up to another text";
        EXPECT_EQ(view->paragraphCount(), zalt::paragraphCount(expected));
    }
    bool healed(const viewtest::LogCapture &log) const
    {
        return std::any_of(log.lines().cbegin(), log.lines().cend(),
                           [](const QString &line) { return line.contains(healedLine); });
    }
    void sendCommit(const QString &commit)
    {
        QInputMethodEvent event;
        event.setCommitString(commit);
        QCoreApplication::sendEvent(textView(), &event);
    }
    void finishLoading() const
    {
        while (view->isLoading())
            QCoreApplication::processEvents();
        zalttest::processEvents();
    }

    std::unique_ptr<CalculatorView> view;
    viewtest::RecordingDelegate delegate;
};

} // namespace

// Every road into the editor makes every line end "\n": the lines the view shows are those the
// engine counts.
TEST_F(CalculatorViewOneTextTest, LineEndsEnterTheEditorAsLineFeeds)
{
    const struct {
        const char *road;
        std::function<void()> enter;
        const char *expected;
    } rows[] = {
        {"a text with line separators", [&] { view->setText(QStringLiteral("1\u20282")); }, "1\n2"},
        {"a text with next-line characters", [&] { view->setText(QStringLiteral("1\u00852")); }, "1\n2"},
        {"a text with lone carriage returns", [&] { view->setText(QStringLiteral("1\r2\r")); }, "1\n2\n"},
        {"a text with CR LF", [&] { view->setText(QStringLiteral("1\r\n2")); }, "1\n2"},
        {"a text with paragraph separators", [&] { view->setText(QStringLiteral("1\u20292")); }, "1\n2"},
        {"Shift+Return",
         [&] {
             view->setText(QStringLiteral("12"));
             view->setCursorLocation(1);
             QTest::keyClick(textView(), Qt::Key_Return, Qt::ShiftModifier);
         },
         "1\n2"},
        {"Shift+Enter on the keypad",
         [&] {
             view->setText(QStringLiteral("12"));
             view->setCursorLocation(1);
             QTest::keyClick(textView(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
         },
         "1\n2"},
        {"an input method's text",
         [&] {
             view->setText(QStringLiteral("12"));
             view->setCursorLocation(1);
             sendCommit(QStringLiteral("\u2028x\u0085"));
         },
         "1\nx\n2"},
        {"inserted text",
         [&] {
             view->setText(QString());
             view->insertText(QStringLiteral("1\u20282\r3"));
         },
         "1\n2\n3"},
        {"pasted text",
         [&] {
             view->setText(QString());
             QGuiApplication::clipboard()->setText(QStringLiteral("1\u20282\u00853"));
             textView()->paste();
         },
         "1\n2\n3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.road);
        row.enter();
        expectOneText(QString::fromUtf8(row.expected));
    }
    // Shift+Return is a line break of its own, undone by itself.
    view->setText(QStringLiteral("12"));
    view->setCursorLocation(1);
    QTest::keyClick(textView(), Qt::Key_Return, Qt::ShiftModifier);
    textView()->undo();
    expectOneText(QStringLiteral("12"));
}

TEST_F(CalculatorViewOneTextTest, AnInputMethodIsRefusedLikeAKeyWhileTheTextIsReadOnly)
{
    view->setText(QStringLiteral("1"));
    view->setEditable(false);
    sendCommit(QStringLiteral("2"));
    QTest::keyClicks(textView(), QStringLiteral("3"));
    view->setEditable(true);
    expectOneText(QStringLiteral("1"));
}

