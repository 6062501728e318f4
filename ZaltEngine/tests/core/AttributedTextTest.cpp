/*
 * Tests for AttributedText, a text made of pieces that each carry an optional type name, together
 * with AttributedTextElement, FormattedValue, ElementList, ValuesList and a few helpers. Several
 * tests compare data pointers against a source line, to prove that pieces cut from a line read
 * that line's characters instead of copying them. Others check that equality depends only on text
 * and type, whatever the storage; that type names made on any thread compare by content; that CBOR
 * archives round-trip and bad ones are rejected; that pieces built from blocks given back on
 * another thread still read correctly; and that ValuesList appends never change an existing list.
 */
#include "Core/Extraction.h"
#include "ZaltEngine/ElementList.h"
#include "ZaltEngine/IsEquatable.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

using namespace zalt;

namespace {
// Joins the parts in order into one text through compoundAttributedText.
AttributedText joined(std::initializer_list<AttributedText> parts)
{
    return compoundAttributedText(QList<AttributedText>(parts));
}
} // namespace

TEST(AttributedTextTest, EmptyText)
{
    const AttributedText empty;
    EXPECT_EQ(empty.elementsCount(), 0);
    EXPECT_EQ(empty.compoundString(), "");
    EXPECT_TRUE(empty.usedAttributes().isEmpty());
    EXPECT_FALSE(empty.hasAttributeOf(AttributedText::numberAttributeName));
    EXPECT_EQ(empty.description(), "AttributedText: {}");
    // Joining no parts gives the same as the default-made text.
    EXPECT_EQ(empty, joined({}));
    int calls = 0;
    empty.enumerate([&](QStringView, const std::optional<QString> &, TextRange) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(AttributedTextTest, EnumeratesUtf16Ranges)
{
    // The non-BMP character takes two UTF-16 units, and the trailing empty piece still takes part
    // in the enumeration.
    const AttributedText text =
        joined({AttributedText(QStringLiteral("a"), std::nullopt),
                AttributedText(QStringLiteral("\U0001F600"), QStringLiteral("num")),
                AttributedText(QStringLiteral("b"), std::nullopt), AttributedText(QString(), std::nullopt)});
    QList<TextRange> ranges;
    text.enumerate([&](QStringView, const std::optional<QString> &, TextRange range) { ranges << range; });
    // Ranges are in UTF-16 units: "a" at 0 length 1, the pair at 1 length 2, "b" at 3, and the
    // empty piece at 4 length 0, making 4 units in all.
    EXPECT_EQ(ranges, (QList<TextRange>{{0, 1}, {1, 2}, {3, 1}, {4, 0}}));
    EXPECT_EQ(text.compoundString().size(), 4);
}

TEST(AttributedTextTest, EqualityAndJoining)
{
    const AttributedText typed(QStringLiteral("5"), QStringLiteral("num"));
    const AttributedText plain(QStringLiteral("5"), std::nullopt);
    // Same characters but a different type, so the two are unequal.
    EXPECT_NE(typed, plain);
    EXPECT_NE(typed, joined({typed, plain}));
    EXPECT_EQ(AttributedText(typed), typed);

    const AttributedText sum = joined({AttributedText(QStringLiteral("1"), QStringLiteral("num")),
                                       AttributedText(QStringLiteral(" + "), QStringLiteral("oprtrsmb")),
                                       AttributedText(QStringLiteral("2"), QStringLiteral("num"))});
    EXPECT_EQ(sum.elementsCount(), 3);
    EXPECT_EQ(sum.compoundString(), "1 + 2");
    // The set of distinct types; untyped pieces add nothing to it.
    EXPECT_EQ(sum.usedAttributes(), (QSet<QString>{"num", "oprtrsmb"}));
}

TEST(AttributedTextTest, PiecesOfALineReadTheLineItself)
{
    // Stretches of one line, joined, are the line: no characters of their own.
    const QString line = QStringLiteral("12 kg + x\n");
    // Each piece is a stretch {start, length} of `line`; together the four cover units 0 to 10 in
    // order, with no gap.
    const AttributedText text = joined(
        {AttributedText(line, {0, 2}, QStringLiteral("num")), AttributedText(line, {2, 1}, std::nullopt),
         AttributedText(line, {3, 2}, QStringLiteral("unit")), AttributedText(line, {5, 5}, std::nullopt)});
    // Pointer equality proves the compound string is the line's own buffer, not a copy.
    EXPECT_EQ(text.compoundString().constData(), line.constData());
    EXPECT_EQ(text.elementAt(2).text(), u"kg");
    EXPECT_EQ(text.elementAt(2).text().constData(), line.constData() + 3);

    // Pieces that leave out part of the line, or come in another order, still read as written.
    EXPECT_EQ(joined({AttributedText(line, {3, 2}, std::nullopt), AttributedText(line, {0, 2}, std::nullopt)})
                  .compoundString(),
              "kg12");
    // The element list joins its elements' texts: units 0–2 give "12" and units 8–10 give "x\n".
    EXPECT_EQ(ElementList({Element(Value(), AttributedText(line, {0, 2}, std::nullopt)),
                           Element(Value(), AttributedText(line, {8, 2}, std::nullopt))})
                  .attributedText()
                  .compoundString(),
              "12x\n");
}

TEST(AttributedTextTest, JoiningTextsOfOtherStringsLeavesEveryPartAsItWas)
{
    const QString first = QStringLiteral("1 + 2");
    const QString second = QStringLiteral("(3)");
    const AttributedText a = joined({AttributedText(first, {0, 1}, QStringLiteral("num")),
                                     AttributedText(first, {1, 3}, QStringLiteral("oprtrsmb"))});
    const AttributedText b(second, {1, 1}, QStringLiteral("num"));
    AttributedText all = a;
    // Appends a stretch of another string, a piece with its own characters, and a later stretch of
    // `first`.
    all.append(b);
    all.append(AttributedTextElement(QStringLiteral(" kg"), QStringLiteral("unit")));
    all.append(AttributedText(first, {4, 1}, QStringLiteral("num")));
    // Traced: "1" + " + " + "3" + " kg" + "2".
    EXPECT_EQ(all.compoundString(), "1 + 3 kg2");
    // Equality compares pieces by text and type, not by which string holds their characters.
    EXPECT_EQ(all, joined({AttributedText(QStringLiteral("1"), QStringLiteral("num")),
                           AttributedText(QStringLiteral(" + "), QStringLiteral("oprtrsmb")),
                           AttributedText(QStringLiteral("3"), QStringLiteral("num")),
                           AttributedText(QStringLiteral(" kg"), QStringLiteral("unit")),
                           AttributedText(QStringLiteral("2"), QStringLiteral("num"))}));
    // The appends to `all` leave `a`, `b` and `first` exactly as they were.
    EXPECT_EQ(a.compoundString(), "1 + ");
    EXPECT_EQ(a.elementsCount(), 2);
    EXPECT_EQ(b.compoundString(), "3");
    EXPECT_EQ(first, "1 + 2");
    EXPECT_FALSE(all.sharesPiecesWith(a));

    // Many pieces appended one at a time (a document's lines) keep every one.
    AttributedText document;
    QString expected;
    for (int i = 0; i < 500; ++i) {
        const QString lineText = QString::number(i) + QLatin1Char('\n');
        // The range excludes the trailing newline, which goes in as a separate untyped piece, so
        // each line adds two elements.
        document.append(AttributedText(lineText, {0, lineText.size() - 1}, QStringLiteral("num")));
        document.append(AttributedTextElement(QStringLiteral("\n"), std::nullopt));
        expected += lineText;
    }
    EXPECT_EQ(document.elementsCount(), 1000);
    EXPECT_EQ(document.compoundString(), expected);
    EXPECT_EQ(document.elementAt(998).text(), u"499");
}

TEST(AttributedTextTest, SharesTheCharactersOfATextOnlyWhereThePiecesSpellIt)
{
    const QString line = QStringLiteral("a 12 b");
    // `position` is where in `line` the text would have to sit for its characters to be shared.
    struct Case {
        const char *name;
        AttributedText text;
        qsizetype position;
        bool shares;
    };
    // "a 12 b" holds "12" at 2 but " 1" at 1; "b!" starting at 5 would run past the six units; "a"
    // + " 1" spells units 0–3; out-of-order pieces spell nothing contiguous.
    const Case cases[] = {
        {"spells the stretch", AttributedText(QStringLiteral("12"), QStringLiteral("num")), 2, true},
        {"spells it elsewhere", AttributedText(QStringLiteral("12"), QStringLiteral("num")), 1, false},
        {"runs past the end", AttributedText(QStringLiteral("b!"), std::nullopt), 5, false},
        {"two pieces",
         joined({AttributedText(QStringLiteral("a"), std::nullopt),
                 AttributedText(QStringLiteral(" 1"), QStringLiteral("num"))}),
         0, true},
        {"pieces out of order",
         joined({AttributedText(line, {2, 2}, std::nullopt), AttributedText(line, {0, 1}, std::nullopt)}), 0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AttributedText text = c.text;
        // Sharing may change only where the characters live: equality and text must stay the same.
        text.shareCharacters(line, c.position);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.compoundString(), c.text.compoundString());
        // Only the cases that spell the stretch end up pointing into `line` at `position`.
        EXPECT_EQ(text.elementAt(0).text().constData() == line.constData() + c.position, c.shares);
    }
}

TEST(AttributedTextTest, TypesBeyondTheEnginesOwnAreKeptAsGiven)
{
    // Pieces share one copy of each type name; names the engine does not make (a stored
    // document's, an extension's) arrive from any thread and must still read back as given.
    std::vector<std::thread> threads;
    // Optional, so that each slot can stay empty until its thread fills it.
    std::vector<std::optional<AttributedTextElement>> made(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&made, i] {
            // Four threads make "custom0" and four make "custom1", names the engine does not make
            // itself.
            made[size_t(i)] =
                AttributedTextElement(QStringLiteral("x"), QString(QStringLiteral("custom%1")).arg(i % 2));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[size_t(i)]->type(), QString(QStringLiteral("custom%1")).arg(i % 2));
        // A piece equals the one made on another thread with the same name, and differs from the
        // one with the other name.
        EXPECT_EQ(*made[size_t(i)], *made[size_t(i % 2)]);
        EXPECT_NE(*made[size_t(i)], *made[size_t(1 - i % 2)]);
        // The encoded form keeps a custom type, so decoding gives the same piece.
        EXPECT_EQ(AttributedTextElement::decode(made[size_t(i)]->encode()), made[size_t(i)]);
    }
    EXPECT_NE(AttributedTextElement(QStringLiteral("x"), QStringLiteral("num")), *made[0]);
    EXPECT_NE(AttributedTextElement(QStringLiteral("x"), std::nullopt), *made[0]);
    // A name built at run time from its characters must equal the constant's piece, so type
    // comparison goes by content.
    EXPECT_EQ(AttributedTextElement(QStringLiteral("x"), QString(QStringLiteral("nu")) + u'm'),
              AttributedTextElement(QStringLiteral("x"), AttributedText::numberAttributeName));
}

TEST(AttributedTextTest, AStretchOfALineIsTypedAlikeWhateverFormItsTypeIsGivenIn)
{
    // The extractors pass their type names as plain strings and plain stretches without one;
    // a stored document's names come as optional strings. Each form must make the same piece.
    const QString line = QStringLiteral("12 kg\n");
    // Units 3–5 of `line`, the "kg".
    const TextRange range{3, 2};
    struct Row {
        const char *name;
        std::optional<QString> type;
    };
    const Row rows[] = {
        {"the engine's own name", AttributedText::unitAttributeName},
        {"an equal name made at run time", QString(QStringLiteral("un")) + u'i' + u't'},
        {"a name the engine does not make", QStringLiteral("custom")},
        {"no name", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AttributedText fromOptional(line, range, row.type);
        // The constructor taking a string and the one taking no type must match the
        // optional-taking one.
        const AttributedText fromString =
            row.type ? AttributedText(line, range, *row.type) : AttributedText(line, range);
        EXPECT_EQ(fromString, fromOptional);
        ASSERT_EQ(fromString.elementsCount(), 1);
        EXPECT_EQ(fromString.elementAt(0).type(), row.type);
        EXPECT_EQ(fromString.elementAt(0).text(), u"kg");
        EXPECT_EQ(fromString.elementAt(0).text().constData(), line.constData() + 3);
        // Only the first two rows carry "unit"; the custom name and the missing name must not
        // match it.
        EXPECT_EQ(fromString.hasAttributeOf(QStringLiteral("unit")), row.type == QStringLiteral("unit"));
    }
}

// The small blocks of pieces and values are kept by the thread that gives them back and made
// into new ones there. Pieces and values made from them, while all of them live, on the thread
// that made the first ones and on another that gave those back, read what they were made with.
TEST(AttributedTextTest, PiecesAndValuesMadeFromBlocksGivenBackReadAsMade)
{
    const QString line = QStringLiteral("12 kg + 3.5 lb in g");
    // More than a thread keeps, so that some blocks are freed and others kept.
    constexpr int kCount = 600;
    // Builds kCount elements numbered from `first`: when i % 3 == 0 the value carries a "kg" unit,
    // and when i % 5 == 0 the text is two joined copies of a stretch. For example, i = 15 gives
    // both, and i = 7 gives a plain integer with one typed piece.
    const auto make = [&](int first) {
        std::vector<Element> made;
        for (int i = first; i < first + kCount; ++i) {
            // One piece and one attribute, or a joined text and two attributes (blocks not kept).
            const TextRange range{i % line.size(), 1};
            made.emplace_back(i % 3 ? Value::fromInteger(i)
                                    : Value::fromInteger(i).withUnitIfMissing(QStringLiteral("kg")),
                              i % 5 ? AttributedText(line, range, AttributedText::numberAttributeName)
                                    : joined({AttributedText(line, range), AttributedText(line, range)}));
        }
        return made;
    };
    // Counts the elements whose integer, unit presence or text differ from what make() gave for
    // that i.
    const auto misread = [&](const std::vector<Element> &made, int first) {
        int wrong = 0;
        for (int i = first; i < first + kCount; ++i) {
            const Element &element = made[static_cast<size_t>(i - first)];
            const QString piece = line.mid(i % line.size(), 1);
            wrong += element.value().integer(keys::decimal) != i ||
                     (element.value().unit() != nullptr) != (i % 3 == 0) ||
                     element.attributedText().compoundString() != (i % 5 ? piece : piece + piece);
        }
        return wrong;
    };
    std::vector<Element> first = make(0);
    int wrongThere = -1;
    std::vector<Element> madeThere;
    // The other thread first reads the main thread's elements, then frees them there, giving their
    // blocks back on that thread, then makes its own.
    std::thread([&] {
        wrongThere = misread(first, 0);
        first.clear();
        madeThere = make(kCount);
    }).join();
    // Made while madeThere still lives, so both sets of blocks are in use at once.
    std::vector<Element> madeHere = make(2 * kCount);
    EXPECT_EQ(wrongThere, 0);
    EXPECT_EQ(misread(madeThere, kCount), 0);
    EXPECT_EQ(misread(madeHere, 2 * kCount), 0);
    // Given back here, the other thread having ended: kept here, then made again.
    madeThere.clear();
    const std::vector<Element> again = make(3 * kCount);
    EXPECT_EQ(misread(again, 3 * kCount), 0);
    // Making `again` must not disturb elements that are still alive.
    EXPECT_EQ(misread(madeHere, 2 * kCount), 0);
}

TEST(AttributedTextTest, Description)
{
    const AttributedText text = joined({AttributedText(QStringLiteral("12"), QStringLiteral("num")),
                                        AttributedText(QStringLiteral(" kg"), std::nullopt)});
    // Each piece goes on its own tab-indented line, with its type quoted or nil for none.
    EXPECT_EQ(text.description(), "AttributedText: {\n\t[\"12\": \"num\"]\n\t[\" kg\": nil]\n}");
}

TEST(AttributedTextTest, ArchiveRoundTripsAndRejectsBadArchives)
{
    const AttributedText text = joined({AttributedText(QStringLiteral("12"), QStringLiteral("num")),
                                        AttributedText(QStringLiteral(" kg"), std::nullopt)});
    const QCborMap archive = text.encode();
    EXPECT_EQ(AttributedText::decode(archive), text);
    const QCborMap plainPiece = AttributedTextElement(QStringLiteral("x"), std::nullopt).encode();
    // An untyped piece writes no type key at all.
    EXPECT_FALSE(plainPiece.contains(AttributedTextElement::typeKey));

    QCborMap numericType = plainPiece;
    // A type that is not a string is read as no type; the piece itself still decodes.
    numericType.insert(AttributedTextElement::typeKey, 5);
    ASSERT_TRUE(AttributedTextElement::decode(numericType));
    EXPECT_FALSE(AttributedTextElement::decode(numericType)->type());
    QCborMap noText = plainPiece;
    noText.remove(AttributedTextElement::textKey);
    // Without its text, a piece does not decode, and without its element array, neither does the
    // whole text.
    EXPECT_FALSE(AttributedTextElement::decode(noText));
    QCborMap noElements = archive;
    noElements.remove(AttributedText::elementsKey);
    EXPECT_FALSE(AttributedText::decode(noElements));

    const FormattedValue none;
    EXPECT_TRUE(none.encode().size() <= 1); // only the class marker
    EXPECT_EQ(FormattedValue::decode(none.encode()), none);
    QCborMap badShort = FormattedValue(QStringLiteral("12"), QStringLiteral("12")).encode();
    // A short form that is not a string is dropped; the rest still decodes.
    badShort.insert(FormattedValue::shortKey, 3);
    EXPECT_EQ(FormattedValue::decode(badShort), FormattedValue(QStringLiteral("12")));
    // The one-argument form is the same as giving no short form.
    EXPECT_EQ(FormattedValue(QStringLiteral("12")), FormattedValue(QStringLiteral("12"), std::nullopt));
}

TEST(ElementListTest, RangesEqualityAndHelpers)
{
    QList<Element> elements;
    for (const char *text : {"a", "b", "c", "d"})
        elements << Element(Value(), AttributedText(QString::fromLatin1(text), std::nullopt));
    const ElementList list(elements);
    // Elements 1 and 2, "b" and "c".
    EXPECT_EQ(list.attributedText(ElementRange{1, 2}).compoundString(), "bc");
    EXPECT_EQ(ElementList().attributedText(), AttributedText());
    EXPECT_EQ(MutableElementList(list), list);
    QList<Element> reversed(elements.rbegin(), elements.rend());
    // Same elements in another order compare unequal.
    EXPECT_NE(ElementList(reversed), list);

    MutableElementList editable(list);
    // Replaces elements 1 and 2 with one element, leaving "a", "X", "d".
    editable.replace(ElementRange{1, 2},
                     {Element(Value(), AttributedText(QStringLiteral("X"), std::nullopt))});
    EXPECT_EQ(editable.attributedText().compoundString(), "aXd");
    // The editable copy's change does not reach the list it was made from.
    EXPECT_EQ(list.attributedText().compoundString(), "abcd");

    const ValuesList empty;
    const ValuesList one = empty.appending(Value());
    EXPECT_EQ(one.values().size(), 1);
    EXPECT_TRUE(empty.values().isEmpty());
    // Lists built from QLists compare their values one by one.
    EXPECT_NE(ValuesList({Value(), Value::fromInteger(1)}), ValuesList({Value(), Value::fromInteger(2)}));

    const Extraction a({0, 1}, 0, 0, Element());
    // Equal except for the third constructor argument, and that alone makes them unequal.
    const Extraction b({0, 1}, 0, 10, Element());
    EXPECT_NE(a, b);
    // Index 2 of a two-element list is out of range and gives nothing.
    EXPECT_FALSE(elementAt(QList<int>{1, 2}, 2));
    EXPECT_EQ(indented(QString()), "");
    // Each line gets a leading tab, and a text without a final newline gets one.
    EXPECT_EQ(indented(QStringLiteral("a\nb\n")), "\ta\n\tb\n");
    EXPECT_EQ(indented(QStringLiteral("a")), "\ta\n");
}

TEST(ValuesListTest, AppendingNeverChangesAnExistingList)
{
    const ValuesList base = ValuesList().appending(Value::fromInteger(1));
    const ValuesList a = base.appending(Value::fromInteger(2));
    const ValuesList b = base.appending(Value::fromInteger(3)); // base was already extended by a
    const ValuesList c = a.appending(Value::fromInteger(4));
    EXPECT_EQ(base.count(), 1);
    EXPECT_EQ(a.values(), (QList<Value>{Value::fromInteger(1), Value::fromInteger(2)}));
    EXPECT_EQ(b.values(), (QList<Value>{Value::fromInteger(1), Value::fromInteger(3)}));
    EXPECT_EQ(c.values(),
              (QList<Value>{Value::fromInteger(1), Value::fromInteger(2), Value::fromInteger(4)}));
    // `a` and `b` grew from the same base, yet each reads its own second value.
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ValuesList({Value::fromInteger(1), Value::fromInteger(2)}));
}

// Lists that go on from the first values of another, or take a stretch of another's values,
// across the store's blocks: each reads its own values, and the lists they came from do not
// change.
TEST(ValuesListTest, ListsGoingOnFromOthersReadTheirOwnValues)
{
    // Integers from `from` up to but not including `to`.
    const auto numbers = [](qsizetype from, qsizetype to) {
        QList<Value> values;
        for (qsizetype i = from; i < to; ++i)
            values.append(Value::fromInteger(i));
        return values;
    };
    // 700 values fill two 256-value blocks (kBlock) and part of a third, so rows can cut and start
    // on either side of a block boundary.
    constexpr qsizetype kLength = 700;
    ValuesList long_;
    for (qsizetype i = 0; i < kLength; ++i)
        long_ = long_.appending(Value::fromInteger(i));
    const struct {
        qsizetype cut;   // first values taken
        qsizetype first; // then long_'s values from here
        qsizetype last;  // up to here
    } rows[] = {
        {0, 0, 300},     {1, 1, 700},   {255, 256, 700}, {256, 256, 700}, {256, 257, 520},
        {300, 300, 700}, {512, 0, 700}, {700, 0, 0},     {10, 600, 700},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.cut) + " " + std::to_string(row.first) + " " +
                     std::to_string(row.last));
        const ValuesList cut = long_.first(row.cut);
        // long_'s store already holds more values past the cut, so `forked` has to read -1 from
        // elsewhere rather than from the slot after the cut.
        const ValuesList forked = cut.appending(Value::fromInteger(-1));
        // Takes the stretch from another list's store, placed after `forked`'s own values.
        const ValuesList extended = forked.appending(long_, row.first, row.last);
        EXPECT_EQ(forked.values(), numbers(0, row.cut) + QList<Value>{Value::fromInteger(-1)});
        EXPECT_EQ(extended.values(),
                  numbers(0, row.cut) + QList<Value>{Value::fromInteger(-1)} + numbers(row.first, row.last));
        EXPECT_EQ(cut.appending(long_, row.first, row.last).values(),
                  numbers(0, row.cut) + numbers(row.first, row.last));
        // From its own store: at its end, and short of it.
        const ValuesList own = extended.appending(extended, 0, extended.count());
        EXPECT_EQ(own.values(), extended.values() + extended.values());
        EXPECT_EQ(forked.appending(forked, 0, forked.count()).values(), forked.values() + forked.values());
        // None of the lists made from long_ change what long_ reads.
        EXPECT_EQ(long_.values(), numbers(0, kLength));
    }
}
