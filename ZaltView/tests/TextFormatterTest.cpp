// Base formatting and colouring of the calculator's text storage.
#include "Calculator/TextFormatter.h"

#include "ViewTestSupport.h"

#include "ZaltView/HexColor.h"
#include "ZaltView/TextStorage.h"
#include "support/ThemeFixture.h"

#include <QTextCursor>
#include <QTextDocument>

using namespace zaltview;
using zalt::AttributedText;
using zalt::AttributedTextElement;

namespace {

// The formatter writes into a `TextStorage` that wraps the fixture's document, so text put in
// through a `QTextCursor` is what the storage reads back.
class TextFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storage = std::make_unique<TextStorage>(&document);
        formatter.setFont(zalttest::application()->font());
        formatter.setTheme(theme);
    }

    void setText(const QString &text)
    {
        // Selecting the whole document before inserting replaces all earlier text.
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }

    // The foreground colour the storage holds for the single character at `index`.
    QColor colorAt(qsizetype index) const { return storage->foregroundColor(index); }

    QApplication *app = zalttest::application();
    QTextDocument document;
    std::unique_ptr<TextStorage> storage;
    TextFormatter formatter;
    CalculatorTheme theme = zalttest::distinctTheme();
};

} // namespace

TEST_F(TextFormatterTest, EachPieceTypeGetsItsThemeColor)
{
    const QString types[] = {
        AttributedText::numberAttributeName,
        AttributedText::operatorAttributeName,
        AttributedText::unitAttributeName,
        AttributedText::functionAttributeName,
        AttributedText::headerAttributeName,
        AttributedText::commentAttributeName,
        AttributedText::labelAttributeName,
        AttributedText::variableAttributeName,
        // No colour of their own: the text colour of base formatting.
        AttributedText::parenthesisAttributeName,
        AttributedText::operatorSymbolAttributeName,
        QStringLiteral("unknown"),
    };
    setText(QStringLiteral("abc"));
    for (const QString &type : types) {
        SCOPED_TRACE(type.toStdString());
        // The range is {start, length}. Because the pieces spell the whole paragraph, the call
        // returns true and recolours all 3 characters for each type in turn.
        EXPECT_TRUE(formatter.formatParagraph(*storage, AttributedText(QStringLiteral("abc"), type), {0, 3}));
        for (qsizetype i = 0; i < 3; ++i)
            EXPECT_EQ(colorAt(i), zalttest::pieceColor(theme, type));
    }
}

TEST_F(TextFormatterTest, ColorsOneParagraphByItsPiecesAndLeavesTheOthersAlone)
{
    setText(QStringLiteral("x = 2 kg\n(sum)\nend"));
    // All 18 characters start green, so any character the formatter does not touch stays green.
    storage->setForegroundColor(Qt::green, {0, 18});
    AttributedText first;
    first.append(AttributedTextElement(QStringLiteral("x"), AttributedText::variableAttributeName));
    first.append(AttributedTextElement(QStringLiteral(" = "), std::nullopt));
    first.append(AttributedTextElement(QStringLiteral("2"), AttributedText::numberAttributeName));
    first.append(AttributedTextElement(QStringLiteral(" "), std::nullopt));
    first.append(AttributedTextElement(QStringLiteral("kg"), AttributedText::unitAttributeName));
    // The first paragraph's range below is {0, 8}, but its pieces also include the line feed at
    // index 8.
    first.append(AttributedTextElement(QStringLiteral("\n"), std::nullopt)); // its line end may come along
    AttributedText second;
    second.append(AttributedTextElement(QStringLiteral("("), AttributedText::parenthesisAttributeName));
    second.append(AttributedTextElement(QStringLiteral("sum"), AttributedText::functionAttributeName));
    second.append(AttributedTextElement(QStringLiteral(")"), AttributedText::parenthesisAttributeName));

    EXPECT_TRUE(formatter.formatParagraph(*storage, first, {0, 8}));
    // "x = 2 kg\n" takes indexes 0 to 8, so the second paragraph "(sum)" starts at 9 with length
    // 5.
    EXPECT_TRUE(formatter.formatParagraph(*storage, second, {9, 5}));
    // Index 0 is "x", 1 an unmarked space, 4 the "2", 6 the "k" of "kg", 9 "(", 10 the "s" of
    // "sum", 13 ")", and 15 the "e" of "end".
    EXPECT_EQ(colorAt(0), theme.variableColor);
    EXPECT_EQ(colorAt(1), theme.textColor);
    EXPECT_EQ(colorAt(4), theme.numberColor);
    EXPECT_EQ(colorAt(6), theme.unitColor);
    EXPECT_EQ(colorAt(9), theme.textColor); // a bracket keeps the base colour
    EXPECT_EQ(colorAt(10), theme.functionColor);
    EXPECT_EQ(colorAt(13), theme.textColor);
    EXPECT_EQ(colorAt(15), QColor(Qt::green)); // the third paragraph was not asked for
}

TEST_F(TextFormatterTest, PiecesThatDoNotSpellTheParagraphGiveOnlyTheBaseFormatting)
{
    // Each row's pieces fail to spell the paragraph "123": one has a different last digit, one is
    // a character short, and one runs past the line end into the next paragraph.
    const struct {
        const char *name;
        QString pieces;
    } rows[] = {
        {"other characters", QStringLiteral("124")},
        {"shorter", QStringLiteral("12")},
        {"text after the line end", QStringLiteral("123\n4")},
    };
    setText(QStringLiteral("123\n456"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Green is set again for each row, so each row must bring back the text colour by itself.
        storage->setForegroundColor(Qt::green, {0, 3});
        // A false return still applies the base formatting: all 3 characters get the theme's text
        // colour.
        EXPECT_FALSE(formatter.formatParagraph(
            *storage, AttributedText(row.pieces, AttributedText::numberAttributeName), {0, 3}));
        for (qsizetype i = 0; i < 3; ++i)
            EXPECT_EQ(colorAt(i), theme.textColor);
    }
}

TEST_F(TextFormatterTest, BaseFormattingGivesFontParagraphStyleAndTextColor)
{
    setText(QStringLiteral("abc"));
    storage->setForegroundColor(Qt::green, {0, 3});
    QFont font = formatter.font();
    font.setPixelSize(21);
    formatter.setFont(font);
    formatter.setLineSpacing(7);
    // Only character 1 is in the range. The font and paragraph style are read from the storage as
    // a whole, while the colour of index 0 stays green.
    formatter.applyBaseAttributes(*storage, {1, 1});
    EXPECT_EQ(storage->font(), font);
    EXPECT_EQ(storage->paragraphStyle().lineSpacing, 7);
    EXPECT_EQ(colorAt(0), QColor(Qt::green));
    EXPECT_EQ(colorAt(1), theme.textColor);
}

TEST(TextFormatter, EachSpacingKeepsTheOtherInTheParagraphStyle)
{
    zalttest::application();
    TextFormatter formatter;
    // A fresh formatter has no paragraph style until one of the spacings is set.
    EXPECT_FALSE(formatter.paragraphStyle().has_value());
    formatter.setParagraphSpacing(3);
    EXPECT_EQ(formatter.paragraphStyle()->paragraphSpacing, 3);
    // Setting only the paragraph spacing gives a line spacing of 15 as well.
    EXPECT_EQ(formatter.paragraphStyle()->lineSpacing, 15);
    formatter.setLineSpacing(9);
    EXPECT_EQ(formatter.paragraphStyle()->paragraphSpacing, 3);
    EXPECT_EQ(formatter.paragraphStyle()->lineSpacing, 9);
}

TEST(TextStorage, ColorsMoveWithTheirCharacters)
{
    zalttest::application();
    QTextDocument document;
    TextStorage storage(&document);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("12\n34"));
    // "12\n34" has "12" at 0 to 1 and "34" at 3 to 4.
    storage.setForegroundColor(Qt::red, {0, 2});
    storage.setForegroundColor(Qt::blue, {3, 2});
    cursor.setPosition(0);
    // Inserting "xy\n" at the start moves "12" to 3 and "34" to 6. The edited range {0, 3} covers
    // just the inserted characters.
    cursor.insertText(QStringLiteral("xy\n"));
    EXPECT_EQ(storage.string(), QStringLiteral("xy\n12\n34"));
    EXPECT_EQ(storage.editedRange(), (zalt::TextRange{0, 3}));
    EXPECT_EQ(storage.foregroundColor(3), QColor(Qt::red));
    EXPECT_EQ(storage.foregroundColor(7), QColor(Qt::blue));
    cursor.setPosition(4);
    // Removing indexes 4 to 6, which hold "2\n3", leaves "xy\n14". The edited range then has zero
    // length at position 4.
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(storage.string(), QStringLiteral("xy\n14"));
    EXPECT_EQ(storage.editedRange(), (zalt::TextRange{4, 0}));
    EXPECT_EQ(storage.foregroundColor(3), QColor(Qt::red));
    EXPECT_EQ(storage.foregroundColor(4), QColor(Qt::blue));
}

TEST(TextStorage, KeepsNoBreakSpacesAndJoinsParagraphsWithLineFeeds)
{
    zalttest::application();
    QTextDocument document;
    TextStorage storage(&document);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("a\u00A0b\r\nc\u2029d\u2028e"));
    // The CR LF pair and the paragraph separator each come back as one line feed. The no-break
    // space and the line separator U+2028 stay as they are.
    EXPECT_EQ(storage.string(), QStringLiteral("a\u00A0b\nc\nd\u2028e"));
    // `length` counts the same units as `string`.
    EXPECT_EQ(storage.length(), storage.string().size());
}
