#include "ZaltEngine/ElementList.h"
#include "ZaltEngine/Extraction.h"
#include "ZaltEngine/IsEquatable.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

using namespace zalt;

namespace {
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
    EXPECT_EQ(empty, joined({}));
    int calls = 0;
    empty.enumerate([&](const QString &, const std::optional<QString> &, TextRange) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(AttributedTextTest, EnumeratesUtf16Ranges)
{
    const AttributedText text =
        joined({AttributedText(QStringLiteral("a"), std::nullopt),
                AttributedText(QStringLiteral("\U0001F600"), QStringLiteral("num")),
                AttributedText(QStringLiteral("b"), std::nullopt), AttributedText(QString(), std::nullopt)});
    QList<TextRange> ranges;
    text.enumerate(
        [&](const QString &, const std::optional<QString> &, TextRange range) { ranges << range; });
    EXPECT_EQ(ranges, (QList<TextRange>{{0, 1}, {1, 2}, {3, 1}, {4, 0}}));
    EXPECT_EQ(text.compoundString().size(), 4);
}

TEST(AttributedTextTest, EqualityAndJoining)
{
    const AttributedText typed(QStringLiteral("5"), QStringLiteral("num"));
    const AttributedText plain(QStringLiteral("5"), std::nullopt);
    EXPECT_NE(typed, plain);
    EXPECT_NE(typed, joined({typed, plain}));
    EXPECT_EQ(AttributedText(typed), typed);

    const AttributedText sum = joined({AttributedText(QStringLiteral("1"), QStringLiteral("num")),
                                       AttributedText(QStringLiteral(" + "), QStringLiteral("oprtrsmb")),
                                       AttributedText(QStringLiteral("2"), QStringLiteral("num"))});
    EXPECT_EQ(sum.elementsCount(), 3);
    EXPECT_EQ(sum.compoundString(), "1 + 2");
    EXPECT_EQ(sum.usedAttributes(), (QSet<QString>{"num", "oprtrsmb"}));
}

TEST(AttributedTextTest, TypesBeyondTheEnginesOwnAreKeptAsGiven)
{
    // Pieces share one copy of each type name; names the engine does not make (a stored
    // document's, an extension's) arrive from any thread and must still read back as given.
    std::vector<std::thread> threads;
    std::vector<std::optional<AttributedTextElement>> made(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&made, i] {
            made[size_t(i)] =
                AttributedTextElement(QStringLiteral("x"), QString(QStringLiteral("custom%1")).arg(i % 2));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[size_t(i)]->type(), QString(QStringLiteral("custom%1")).arg(i % 2));
        EXPECT_EQ(*made[size_t(i)], *made[size_t(i % 2)]);
        EXPECT_NE(*made[size_t(i)], *made[size_t(1 - i % 2)]);
        EXPECT_EQ(AttributedTextElement::decode(made[size_t(i)]->encode()), made[size_t(i)]);
    }
    EXPECT_NE(AttributedTextElement(QStringLiteral("x"), QStringLiteral("num")), *made[0]);
    EXPECT_NE(AttributedTextElement(QStringLiteral("x"), std::nullopt), *made[0]);
    EXPECT_EQ(AttributedTextElement(QStringLiteral("x"), QString(QStringLiteral("nu")) + u'm'),
              AttributedTextElement(QStringLiteral("x"), AttributedText::numberAttributeName));
}

TEST(AttributedTextTest, Description)
{
    const AttributedText text = joined({AttributedText(QStringLiteral("12"), QStringLiteral("num")),
                                        AttributedText(QStringLiteral(" kg"), std::nullopt)});
    EXPECT_EQ(text.description(), "AttributedText: {\n\t[\"12\": \"num\"]\n\t[\" kg\": nil]\n}");
}

TEST(AttributedTextTest, ArchiveRoundTripsAndRejectsBadArchives)
{
    const AttributedText text = joined({AttributedText(QStringLiteral("12"), QStringLiteral("num")),
                                        AttributedText(QStringLiteral(" kg"), std::nullopt)});
    const QCborMap archive = text.encode();
    EXPECT_EQ(AttributedText::decode(archive), text);
    const QCborMap plainPiece = AttributedTextElement(QStringLiteral("x"), std::nullopt).encode();
    EXPECT_FALSE(plainPiece.contains(AttributedTextElement::typeKey));

    QCborMap numericType = plainPiece;
    numericType.insert(AttributedTextElement::typeKey, 5);
    ASSERT_TRUE(AttributedTextElement::decode(numericType));
    EXPECT_FALSE(AttributedTextElement::decode(numericType)->type());
    QCborMap noText = plainPiece;
    noText.remove(AttributedTextElement::textKey);
    EXPECT_FALSE(AttributedTextElement::decode(noText));
    QCborMap noElements = archive;
    noElements.remove(AttributedText::elementsKey);
    EXPECT_FALSE(AttributedText::decode(noElements));

    const FormattedValue none;
    EXPECT_TRUE(none.encode().size() <= 1); // only the class marker
    EXPECT_EQ(FormattedValue::decode(none.encode()), none);
    QCborMap badShort = FormattedValue(QStringLiteral("12"), QStringLiteral("12")).encode();
    badShort.insert(FormattedValue::shortKey, 3);
    EXPECT_EQ(FormattedValue::decode(badShort), FormattedValue(QStringLiteral("12")));
    EXPECT_EQ(FormattedValue(QStringLiteral("12")), FormattedValue(QStringLiteral("12"), std::nullopt));
}

TEST(ElementListTest, RangesEqualityAndHelpers)
{
    QList<Element> elements;
    for (const char *text : {"a", "b", "c", "d"})
        elements << Element(Value(), AttributedText(QString::fromLatin1(text), std::nullopt));
    const ElementList list(elements);
    EXPECT_EQ(list.attributedText(ElementRange{1, 2}).compoundString(), "bc");
    EXPECT_EQ(ElementList().attributedText(), AttributedText());
    EXPECT_EQ(MutableElementList(list), list);
    QList<Element> reversed(elements.rbegin(), elements.rend());
    EXPECT_NE(ElementList(reversed), list);

    MutableElementList editable(list);
    editable.replace(ElementRange{1, 2},
                     {Element(Value(), AttributedText(QStringLiteral("X"), std::nullopt))});
    EXPECT_EQ(editable.attributedText().compoundString(), "aXd");
    EXPECT_EQ(list.attributedText().compoundString(), "abcd");

    const ValuesList empty;
    const ValuesList one = empty.appending(Value());
    EXPECT_EQ(one.values().size(), 1);
    EXPECT_TRUE(empty.values().isEmpty());
    EXPECT_NE(ValuesList({Value(), Value::fromInteger(1)}), ValuesList({Value(), Value::fromInteger(2)}));

    const Extraction a({0, 1}, 0, 0, Element());
    const Extraction b({0, 1}, 0, 10, Element());
    EXPECT_NE(a, b);
    EXPECT_FALSE(elementAt(QList<int>{1, 2}, 2));
    EXPECT_EQ(indented(QString()), "");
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
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ValuesList({Value::fromInteger(1), Value::fromInteger(2)}));
}
