// The text that crosses the clipboard: text with results, its cleaning, and the unit-value item.
#include "ZaltView/PasteboardFormats.h"

#include "ViewTestSupport.h"

#include "ZaltView/TextValuePasteboardItem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace zaltview;

namespace {

// The mark that stands between a line and its result: an equals sign with a no-break space on each
// side, so an ordinary " = " typed in the text is never taken for it.
const QString sep = QStringLiteral("\u00A0=\u00A0");

// One case for stringForPasteboardWithSelectedRange: a name for the trace, the text, the selected
// range as start and length, one result per line, and the clipboard text expected.
struct PasteboardRow {
    const char *name;
    QString text;
    zalt::TextRange selected;
    QStringList results;
    QString expected;
};

} // namespace

TEST(StringForPasteboard, PlacesResultsAtTheEndsOfTheSelectedLinesAndAddsNothingUnselected)
{
    // Seven characters over two lines: the line end is at index 3, so the second line starts at
    // index 4 and the text ends at 7.
    const QString text = QStringLiteral("1+1\n2*3");
    // A line gets its result only when the selection reaches that line's end. With {0, 4}, line
    // one is taken whole with its line feed, so its result goes before the feed, and nothing of
    // line two is taken. With {2, 4}, the range runs from the last "1" of line one to "2*" of line
    // two, so only line one ends inside it.
    const QList<PasteboardRow> rows = {
        {"whole text: no line end after the last result",
         text,
         {0, 7},
         {"2", "6"},
         "1+1" + sep + "2\n2*3" + sep + "6"},
        {"an empty result adds nothing", text, {0, 7}, {"2", ""}, "1+1" + sep + "2\n2*3"},
        {"part of a line has no result", text, {0, 2}, {"2", "6"}, QStringLiteral("1+")},
        {"a first line without its line end", text, {0, 3}, {"2", "6"}, "1+1" + sep + "2"},
        {"a first line with its line end", text, {0, 4}, {"2", "6"}, "1+1" + sep + "2\n"},
        {"the end of a line without its line end", text, {1, 2}, {"2", "6"}, "+1" + sep + "2"},
        {"middle of line 1 to middle of line 2", text, {2, 4}, {"2", "6"}, "1" + sep + "2\n2*"},
        {"empty selection", text, {3, 0}, {"2", "6"}, QString()},
        {"selection from the second line's start to the end", text, {4, 3}, {"2", "6"}, "2*3" + sep + "6"},
        {"a last line with the final line end after it",
         QStringLiteral("1+1\n2*3\n"),
         {4, 4},
         {"2", "6"},
         "2*3" + sep + "6\n"},
        {"a last line without the final line end after it",
         QStringLiteral("1+1\n2*3\n"),
         {4, 3},
         {"2", "6"},
         "2*3" + sep + "6"},
        {"empty lines keep their line feeds",
         QStringLiteral("a\n\nb"),
         {0, 4},
         {"1", "", "3"},
         "a" + sep + "1\n\nb" + sep + "3"},
        {"missing results read as empty", text, {0, 7}, {"2"}, "1+1" + sep + "2\n2*3"},
        {"a selection past the end is clamped", text, {4, 50}, {"2", "6"}, "2*3" + sep + "6"},
    };
    // Each row is traced by its name, so a failing case names itself.
    for (const PasteboardRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stringForPasteboardWithSelectedRange(row.text, row.selected, row.results), row.expected);
    }
}

// The reverse of the step above: each line is cut at its first separator, and every kind of line
// end is written back as a line feed.
TEST(SanitizePasteboardString, CutsEveryLineBeforeItsFirstSeparator)
{
    // One case for sanitizePasteboardString: a name for the trace, the text given, and the text
    // expected.
    const struct {
        const char *name;
        QString text;
        QString expected;
    } rows[] = {
        {"text with results reads back with its final line feed", "1+1" + sep + "2\n2*3" + sep + "6\n",
         QStringLiteral("1+1\n2*3\n")},
        {"ordinary spaces around = are no separator", QStringLiteral("x = 5"), QStringLiteral("x = 5")},
        {"cut before the first of two separators", "a" + sep + "b" + sep + "c", QStringLiteral("a")},
        {"CR LF is one line end", QStringLiteral("10\r\n20\r\n30\r\n"), QStringLiteral("10\n20\n30\n")},
        {"CR LF with results", "1+1" + sep + "2\r\n2*3" + sep + "6\r\n", QStringLiteral("1+1\n2*3\n")},
        {"a lone CR and LF CR part lines", QStringLiteral("a\rb\n\rc"), QStringLiteral("a\nb\n\nc")},
        {"every line end counts, vertical tab and form feed do not",
         QStringLiteral("a\u2028b\u2029c\u0085d\x0b"
                        "e\x0c"
                        "f\rg"),
         QStringLiteral("a\nb\nc\nd\x0b"
                        "e\x0c"
                        "f\ng")},
        {"empty text", QString(), QString()},
    };
    // Each row is traced by its name, so a failing case names itself.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sanitizePasteboardString(row.text), row.expected);
    }
}

// The nice value is the text shown to people and the parsable value is the form that can be read
// back; each type is offered in its own order.
TEST(TextValuePasteboardItem, OffersTheUnitValueTypeFirstThenPlainText)
{
    TextValuePasteboardItem item;
    item.setNiceTextValue(QStringLiteral("1,234.5 kg"));
    item.setParsableTextValue(QStringLiteral("1234.5 kg"));
    // The order is checked because a paste reads the first type it understands, so the unit value
    // must come before plain text.
    EXPECT_EQ(TextValuePasteboardItem::writableTypes(),
              (QStringList{unitValuePasteboardType, QStringLiteral("text/plain")}));
    // The unit-value type carries the parsable value and plain text carries the nice value; any
    // other type gives no value at all.
    EXPECT_EQ(item.pasteboardPropertyList(unitValuePasteboardType), QStringLiteral("1234.5 kg"));
    EXPECT_EQ(item.pasteboardPropertyList(QStringLiteral("text/plain")), QStringLiteral("1,234.5 kg"));
    EXPECT_EQ(item.pasteboardPropertyList(QStringLiteral("text/html")), std::nullopt);

    // The mime data offers the same types in the same order, with the unit value stored as UTF-8
    // bytes.
    const auto data = item.mimeData();
    EXPECT_EQ(data->formats(), (QStringList{unitValuePasteboardType, QStringLiteral("text/plain")}));
    EXPECT_EQ(QString::fromUtf8(data->data(unitValuePasteboardType)), QStringLiteral("1234.5 kg"));
    EXPECT_EQ(data->text(), QStringLiteral("1,234.5 kg"));
}

// Only the nice value is set, so the item has no parsable value.
TEST(TextValuePasteboardItem, AnAbsentFieldLeavesItsFlavourOut)
{
    TextValuePasteboardItem item;
    item.setNiceTextValue(QStringLiteral("5"));
    EXPECT_EQ(item.pasteboardPropertyList(unitValuePasteboardType), std::nullopt);
    // With no parsable value, the mime data holds only the plain text.
    const auto data = item.mimeData();
    // A paste must fall back to the plain text instead of reading an empty unit value.
    EXPECT_FALSE(data->hasFormat(unitValuePasteboardType));
    EXPECT_EQ(data->text(), QStringLiteral("5"));
}

TEST(TextValuePasteboardItem, WritingReplacesTheClipboard)
{
    // The application must exist before the clipboard can be used.
    zalttest::application();
    // Earlier text is placed on the clipboard so that the test can show it is replaced, not kept
    // beside the new data.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    TextValuePasteboardItem item;
    item.setNiceTextValue(QStringLiteral("9"));
    item.setParsableTextValue(QStringLiteral("9"));
    // The item is written to the system clipboard, so both of its types should be read back from
    // there.
    item.writeToPasteboard();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("9"));
    EXPECT_EQ(QString::fromUtf8(data->data(unitValuePasteboardType)), QStringLiteral("9"));
}
