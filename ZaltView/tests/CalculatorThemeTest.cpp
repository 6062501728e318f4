// Hexadecimal colours and the four themes.
#include "ZaltView/CalculatorTheme.h"

#include "ViewTestSupport.h"

#include "ZaltView/HexColor.h"
#include "ZaltView/ResultView.h"
#include "ZaltView/ResultViewController.h"
#include "support/Contrast.h"
#include "support/ThemeFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>
#include <vector>

using namespace zaltview;

TEST(HexColor, ReadsSixDigitsWithOptionalHashAndWhiteSpace)
{
    const QColor expected = QColor::fromRgb(0x67, 0x7C, 0x8D);
    for (const char *text : {"677C8D", "677c8d", "#677C8D", "  #677c8d\n", "\t677C8D "}) {
        SCOPED_TRACE(text);
        const QColor color = colorWithRGBHexString(QString::fromLatin1(text));
        ASSERT_TRUE(color.isValid());
        EXPECT_EQ(color.rgba(), expected.rgba());
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(HexColor, RefusesTextOfAnotherForm)
{
    for (const char *text : {"##677C8D", "677C8", "677C8DA", "", "67 7C8D", "67XC8D", "+67C8D", "0x67C8"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(colorWithRGBHexString(QString::fromLatin1(text)).isValid());
    }
    EXPECT_FALSE(colorWithRGBAHexString(QStringLiteral("677C8D")).isValid());
}

TEST(HexColor, ReadsAlphaFromTheFourthPair)
{
    EXPECT_EQ(colorWithRGBAHexString(QStringLiteral("ff0000ff")).alpha(), 255);
    EXPECT_EQ(colorWithRGBAHexString(QStringLiteral("ff000000")).alpha(), 0);
    EXPECT_EQ(colorWithRGBAHexString(QStringLiteral("#00FF0080")).green(), 255);
}

TEST(HexColor, WritesSixLowerCaseDigitsByTruncation)
{
    EXPECT_EQ(toHexString(QColor(Qt::white)), QStringLiteral("ffffff"));
    EXPECT_EQ(toHexString(QColor(Qt::black)), QStringLiteral("000000"));
    EXPECT_EQ(toHexString(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), QStringLiteral("7f7f7f"));
    EXPECT_EQ(toHexString(colorWithRGBHexString(QStringLiteral("B2D7FF"))), QStringLiteral("b2d7ff"));
    EXPECT_EQ(toHexString(colorWithRGBAHexString(QStringLiteral("12345600"))), QStringLiteral("123456"));
    EXPECT_EQ(toHexString(QColor()), std::nullopt);
}

TEST(CalculatorTheme, DefaultThemeSharesTheTextColorWhereItShould)
{
    const CalculatorTheme theme = CalculatorTheme::defaultTheme();
    EXPECT_EQ(toHexString(theme.textColor), QStringLiteral("556775"));
    EXPECT_EQ(theme.numberColor, theme.textColor);
    EXPECT_EQ(theme.operationSymbolColor, theme.textColor);
    EXPECT_EQ(theme.insertionPointColor, theme.textColor);
    EXPECT_EQ(theme.variableAssignmentColor, theme.variableColor);
    EXPECT_EQ(toHexString(theme.resultColor), QStringLiteral("3e8420"));
    EXPECT_EQ(toHexString(theme.selectionBackgroundColor), QStringLiteral("cce5ff"));
}

TEST(CalculatorTheme, NightThemeColors)
{
    const CalculatorTheme theme = CalculatorTheme::nightTheme();
    EXPECT_EQ(toHexString(theme.textColor), QStringLiteral("e3e7e9"));
    EXPECT_EQ(toHexString(theme.headerColor), QStringLiteral("ffc22d"));
    EXPECT_EQ(toHexString(theme.commentColor), QStringLiteral("a6a6ad"));
    EXPECT_EQ(toHexString(theme.resultClickedBackgroundColor), QStringLiteral("75b220"));
    EXPECT_EQ(theme.numberColor, theme.textColor);
}

namespace {

// A ready-made theme on what it is drawn on.
struct ThemeOnBackground {
    // Names the row in SCOPED_TRACE and in failure messages.
    const char *name;
    CalculatorTheme colors;
    // The colour the theme is measured against, and the colour the test view is painted with.
    QColor background;
    // Whether a hovered or pressed result has a fill of its own.
    bool hasResultLook;
};

// The light theme on the window's white, the night theme on its #212226, the widget's on its desktop's
// window colour (a light desktop, and a dark one whose highlight is too light for its white text).
std::vector<ThemeOnBackground> themesOnTheirBackgrounds()
{
    zalttest::application();
    // The desktop palette is kept so that each changed copy starts from it, and so that it can be
    // put back after each widget theme is built.
    const QPalette desktop = QGuiApplication::palette();
    QPalette lightDesktop = desktop;
    // Only the window, window text and highlight colours are replaced. Every other role keeps the
    // value the desktop has.
    lightDesktop.setColor(QPalette::Window, colorWithRGBHexString(u"EFF0F1"));
    lightDesktop.setColor(QPalette::WindowText, colorWithRGBHexString(u"232629"));
    lightDesktop.setColor(QPalette::Highlight, colorWithRGBHexString(u"3DAEE9"));
    QPalette darkDesktop = desktop;
    // The dark desktop has the same highlight as the light one. Under its light window text, this
    // is the case the comment above calls too light.
    darkDesktop.setColor(QPalette::Window, colorWithRGBHexString(u"31363B"));
    darkDesktop.setColor(QPalette::WindowText, colorWithRGBHexString(u"FCFCFC"));
    darkDesktop.setColor(QPalette::Highlight, colorWithRGBHexString(u"3DAEE9"));
    // extensionTheme() is called with the wanted palette installed on the application. The desktop
    // palette is put back right after, so later rows and tests see it unchanged.
    const auto widgetTheme = [&](const QPalette &palette) {
        QGuiApplication::setPalette(palette);
        const CalculatorTheme theme = CalculatorTheme::extensionTheme();
        QGuiApplication::setPalette(desktop);
        return theme;
    };
    // The two widget rows have hasResultLook false, so their hovered and pressed results are
    // measured on the window colour itself.
    return {
        {"light", CalculatorTheme::defaultTheme(), QColor(Qt::white), true},
        {"night", CalculatorTheme::nightTheme(), colorWithRGBHexString(u"212226"), true},
        {"widget, light desktop", widgetTheme(lightDesktop), lightDesktop.color(QPalette::Window), false},
        {"widget, dark desktop", widgetTheme(darkDesktop), darkDesktop.color(QPalette::Window), false},
    };
}

// The most contrasting pixel of `area` of `image` against `background`.
double inkiest(const QImage &image, const QRect &area, const QColor &background)
{
    // The floor of 1 is the ratio of a colour to itself. An empty area, or one with only
    // background pixels, therefore yields 1.
    double most = 1;
    // QRect's bottom() and right() are inclusive, hence the <= comparisons. A 10 by 10 area reads
    // 100 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, zalttest::contrastRatio(image.pixelColor(x, y), background));
    }
    return most;
}

} // namespace

// Every colour that draws text reads at 4.5:1 or better on what it is drawn on (see
// themesOnTheirBackgrounds()), a hovered or pressed result on its fill, and the text of the editor on
// the selection too (selected text keeps its colours).
TEST(CalculatorTheme, EveryTextColorReadsAtFourAndAHalfToOne)
{
    // Built once, because building the list swaps the application palette twice for each widget
    // row.
    const std::vector<ThemeOnBackground> themes = themesOnTheirBackgrounds();
    for (const auto &[name, t, background, hasResultLook] : themes) {
        const QColor &selection = t.selectionBackgroundColor;
        // Each row pairs a text colour with the fill it sits on. In themes without a result look,
        // the hovered and pressed rows fall back to the plain background.
        const struct {
            const char *text;
            QColor color;
            QColor on;
        } rows[] = {
            {"typed text", t.textColor, background},
            {"numbers", t.numberColor, background},
            {"headers", t.headerColor, background},
            {"labels", t.labelColor, background},
            {"units", t.unitColor, background},
            {"comments", t.commentColor, background},
            {"variables", t.variableColor, background},
            {"operators", t.operationSymbolColor, background},
            {"operator words", t.operationColor, background},
            {"functions", t.functionColor, background},
            {"results", t.resultColor, background},
            {"selected text", t.textColor, selection},
            {"selected numbers", t.numberColor, selection},
            {"selected headers", t.headerColor, selection},
            {"selected labels", t.labelColor, selection},
            {"selected units", t.unitColor, selection},
            {"selected comments", t.commentColor, selection},
            {"selected variables", t.variableColor, selection},
            {"selected operators", t.operationSymbolColor, selection},
            {"selected operator words", t.operationColor, selection},
            {"selected functions", t.functionColor, selection},
            {"a hovered result", t.resultOverColor, hasResultLook ? t.resultOverBackgroundColor : background},
            {"a pressed result", t.resultOverColor,
             hasResultLook ? t.resultClickedBackgroundColor : background},
        };
        for (const auto &row : rows) {
            const double ratio = zalttest::contrastRatio(row.color, row.on);
            // The trace gives the theme, the row, both colours as #rrggbb and the ratio to two
            // decimals, so a failure shows the pair and how far off it is.
            SCOPED_TRACE(QStringLiteral("%1 theme, %2: %3 on %4, %5:1")
                             .arg(QLatin1String(name), QLatin1String(row.text), row.color.name(),
                                  row.on.name(), QString::number(ratio, 'f', 2))
                             .toStdString());
            // 4.5:1 is the WCAG AA contrast figure for normal-size text.
            EXPECT_GE(ratio, 4.5);
        }
        // The selection still shows against the background.
        EXPECT_GE(zalttest::contrastRatio(selection, background), 1.2) << name;
    }
}

// A result kept from an earlier text while its own is on its way is drawn faded, as the view shows it:
// plainly fainter than a current one, yet still readable at 3:1 on what it is drawn on in every theme,
// at rest, under the pointer and pressed.
TEST(CalculatorTheme, AnOutdatedResultReadsAtThreeToOneAndFainterThanACurrentOne)
{
    // Each theme gets a new view, so the hover, press or outdated state from one theme never
    // carries into the next.
    for (const auto &[name, t, background, hasResultLook] : themesOnTheirBackgrounds()) {
        SCOPED_TRACE(name);
        CalculatorView view;
        view.setFontMetricsAdjusted(false);
        view.resize(400, 120);
        view.applyTheme(t);
        // The background is set apart from the theme so that the grabbed pixels match the colour
        // that inkiest() compares against.
        view.setBackgroundColor(background);
        view.setText(QStringLiteral("1200 + 34"));
        // One line with one result, so resultView(0) below exists.
        view.setResults({QStringLiteral("1,234")});
        view.show();
        // Events are processed so the view is laid out and shown before the label is looked up and
        // grabbed.
        zalttest::processEvents();
        ResultView *label = view.resultViewController()->resultView(0);
        ASSERT_NE(label, nullptr);
        // The padded text box is mapped into the view's coordinates because grab() renders the
        // whole view, not just the label.
        const QRect textBox = label->rectAroundTextWithPadding({0, 0}).toAlignedRect();
        const QRect area(label->mapTo(&view, textBox.topLeft()), textBox.size());
        // Each call sets the state, grabs the view again and returns the strongest contrast in the
        // same area. The current and outdated readings are therefore directly comparable.
        const auto drawn = [&](bool outdated) {
            label->setOutdated(outdated);
            return inkiest(view.grab().toImage(), area, background);
        };
        const double current = drawn(false);
        const double outdated = drawn(true);
        EXPECT_GE(outdated, 3.0) << "current " << current;
        // Fainter means a quarter less contrast at least. With a current reading of 8, the
        // outdated one must be under 6 yet still 3 or more.
        EXPECT_LT(outdated, current * 0.75) << "hardly fainter than a current result";

        // Under the pointer, and pressed: on the fill of the result's look.
        const struct {
            const char *state;
            QColor fill;
        } looks[] = {
            {"hovered", hasResultLook ? t.resultOverBackgroundColor : background},
            {"pressed", hasResultLook ? t.resultClickedBackgroundColor : background},
        };
        const QPointF middle = label->rectAroundTextWithPadding({0, 0}).center();
        // A move with no buttons held puts the label in its Over state. The same point is used for
        // the press below.
        QMouseEvent move(QEvent::MouseMove, middle, label->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(label, &move);
        ASSERT_TRUE(label->mouseState().testFlag(ResultViewMouseStateFlag::Over));
        for (const auto &look : looks) {
            SCOPED_TRACE(look.state);
            // Hover is checked first. The press is sent only on the second pass, so the label is
            // pressed while the pointer still rests on it.
            if (QString::fromLatin1(look.state) == QStringLiteral("pressed")) {
                QMouseEvent press(QEvent::MouseButtonPress, middle, label->mapToGlobal(middle),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(label, &press);
                ASSERT_TRUE(label->mouseState().testFlag(ResultViewMouseStateFlag::Clicked));
            }
            // The faded state is set after the mouse events, so the grab shows the outdated result
            // in that mouse state.
            label->setOutdated(true);
            // Measured against the fill of that state, not against the window background.
            EXPECT_GE(inkiest(view.grab().toImage(), area, look.fill), 3.0);
        }
    }
}

TEST(CalculatorTheme, EveryReadyMadeThemeHasEveryColor)
{
    zalttest::application();
    const struct {
        const char *name;
        CalculatorTheme theme;
    } themes[] = {{"default", CalculatorTheme::defaultTheme()},
                  {"night", CalculatorTheme::nightTheme()},
                  {"extension", CalculatorTheme::extensionTheme()},
                  {"print", CalculatorTheme::printTheme()}};
    for (const auto &[name, t] : themes) {
        SCOPED_TRACE(name);
        // Every field of every ready-made theme must hold a valid QColor. This includes the
        // extension theme, which is built from the palette.
        for (const QColor &color :
             {t.textColor, t.headerColor, t.labelColor, t.numberColor, t.unitColor, t.commentColor,
              t.variableColor, t.variableAssignmentColor, t.operationColor, t.operationSymbolColor,
              t.functionColor, t.separatorColor, t.selectionBackgroundColor, t.insertionPointColor,
              t.resultColor, t.resultOverColor, t.resultOverBackgroundColor, t.resultClickedBackgroundColor})
            EXPECT_TRUE(color.isValid());
    }
    // A default-constructed theme has invalid colours, so the checks above do tell a filled theme
    // from an empty one.
    EXPECT_FALSE(CalculatorTheme{}.textColor.isValid());
}

// Each of the engine's piece types that has a colour takes its own; parentheses, operator symbols
// and types the views do not know have none (they show in the text colour).
TEST(CalculatorTheme, EachPieceTypeNamesItsColor)
{
    using zalt::AttributedText;
    // The default theme shares one colour across text, numbers and operator symbols, which would
    // hide a mix-up between those fields. This theme is used instead.
    const CalculatorTheme theme = zalttest::distinctTheme();
    // An invalid QColor as the expected value means pieceColor() gives no colour, so the piece
    // keeps the text colour. An empty type name is treated like an unknown one.
    const struct {
        QString type;
        QColor color;
    } rows[] = {
        {AttributedText::numberAttributeName, theme.numberColor},
        {AttributedText::operatorAttributeName, theme.operationSymbolColor},
        {AttributedText::unitAttributeName, theme.unitColor},
        {AttributedText::functionAttributeName, theme.functionColor},
        {AttributedText::headerAttributeName, theme.headerColor},
        {AttributedText::commentAttributeName, theme.commentColor},
        {AttributedText::labelAttributeName, theme.labelColor},
        {AttributedText::variableAttributeName, theme.variableColor},
        {AttributedText::parenthesisAttributeName, QColor()},
        {AttributedText::operatorSymbolAttributeName, QColor()},
        {QStringLiteral("unknown"), QColor()},
        {QString(), QColor()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type.toStdString());
        EXPECT_EQ(theme.pieceColor(row.type), row.color);
    }
}

TEST(CalculatorTheme, PrintThemeIsAllBlack)
{
    const CalculatorTheme t = CalculatorTheme::printTheme();
    // Every field must be plain black, including the selection, the separator and the result
    // fills.
    for (const QColor &color :
         {t.textColor, t.headerColor, t.labelColor, t.numberColor, t.unitColor, t.commentColor,
          t.variableColor, t.variableAssignmentColor, t.operationColor, t.operationSymbolColor,
          t.functionColor, t.separatorColor, t.selectionBackgroundColor, t.insertionPointColor, t.resultColor,
          t.resultOverColor, t.resultOverBackgroundColor, t.resultClickedBackgroundColor})
        EXPECT_EQ(color, QColor(Qt::black));
}

TEST(CalculatorTheme, ExtensionThemeFollowsThePaletteWithAFaintSeparator)
{
    zalttest::application();
    const CalculatorTheme theme = CalculatorTheme::extensionTheme();
    // The text takes the active WindowText of the application palette as it is.
    EXPECT_EQ(theme.textColor, QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));
    // The desktop's own highlight where the text reads on it.
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // The highlight is only required where the text reads on it at 4.5:1. Otherwise the theme may
    // choose another selection colour, as the dark-desktop row above needs.
    if (zalttest::contrastRatio(theme.textColor, highlight) >= 4.5) {
        EXPECT_EQ(theme.selectionBackgroundColor, highlight);
    }
    EXPECT_EQ(theme.unitColor, theme.textColor);
    // toHexString() drops the alpha, so the separator's faintness is checked on its own: RGB
    // 5c5c5c at about 7% opacity.
    EXPECT_EQ(toHexString(theme.separatorColor), QStringLiteral("5c5c5c"));
    EXPECT_NEAR(theme.separatorColor.alphaF(), 0.07, 0.005);
    // A fully transparent hover fill, so a hovered result shows no fill of its own. This matches
    // hasResultLook being false for the widget rows.
    EXPECT_EQ(theme.resultOverBackgroundColor.alpha(), 0);
}
