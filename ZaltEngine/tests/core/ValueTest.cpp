/*
 * Checks Value, a set of keyed attributes, and IsEquatable, the typed holder set under each key.
 * It covers empty and error values, equality that depends on the held type, merging and setting
 * attributes without changing the source values, and integer reads of decimals. Values start from
 * decimal text through decimalValue and gain attributes with with() under keys such as keys::unit.
 * The attribute-order test reads attributes() by index to compare key order.
 */
#include "ZaltEngine/IsEquatable.h"

#include <gtest/gtest.h>

using namespace zalt;

namespace {
// Parses the text as a Decimal and wraps it in a Value.
Value decimalValue(const char *text)
{
    return Value::fromDecimal(Decimal::fromString(QString::fromLatin1(text)));
}
} // namespace

TEST(ValueTest, EmptyValues)
{
    // Two empty values compare equal. An error value is not empty even with no message, and it has
    // no decimal.
    EXPECT_EQ(Value(), Value());
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_EQ(Value().description(), "Value: {}");
    EXPECT_EQ(Value().shortDescription(), "Value()");
    const Value error = Value::fromError(QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.decimal());
}

TEST(ValueTest, EqualityAcrossKinds)
{
    // Decimals compare by value, so "1" and "1.0" match, but adding a unit makes the two values
    // differ.
    EXPECT_EQ(decimalValue("1"), decimalValue("1.0"));
    EXPECT_FALSE(decimalValue("1") == decimalValue("1").with(IsEquatable(QStringLiteral("kg")), keys::unit));
    // Two separately built markers are equal, while a string under keys::assignment does not equal
    // the marker.
    const Value integerMarker = Value::assignmentMarker();
    const Value stringMarker = Value().with(IsEquatable(QStringLiteral("1")), keys::assignment);
    EXPECT_EQ(integerMarker, Value::assignmentMarker());
    EXPECT_FALSE(integerMarker == stringMarker);

    struct Row {
        IsEquatable a, b;
        bool equal;
    };
    const QString precomposed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // Kinds must match, with one exception shown: Decimal 2 equals integer 2. Integer 1 differs
    // from "1" and from 1.0, and true differs from 1. Strings compare under canonical equivalence,
    // NaN never equals itself, two empty holders are unequal, and time zones compare by their id.
    const Row rows[] = {
        {IsEquatable(qint64{1}), IsEquatable(QStringLiteral("1")), false},
        {IsEquatable(qint64{1}), IsEquatable(qint64{1}), true},
        {IsEquatable(qint64{1}), IsEquatable(1.0), false},
        {IsEquatable(1.0), IsEquatable(1.0), true},
        {IsEquatable(std::nan("")), IsEquatable(std::nan("")), false},
        {IsEquatable(true), IsEquatable(qint64{1}), false},
        {IsEquatable(precomposed), IsEquatable(decomposed), true},
        {IsEquatable(Decimal(qint64{2})), IsEquatable(qint64{2}), true},
        {IsEquatable(Date::fromUnixTime(5)), IsEquatable(Date::fromUnixTime(5)), true},
        {IsEquatable(), IsEquatable(), false},
        {IsEquatable(QTimeZone("Europe/Berlin")), IsEquatable(QTimeZone("Europe/Berlin")), true},
        {IsEquatable(QTimeZone("Europe/Berlin")), IsEquatable(QTimeZone("Europe/Paris")), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.a.description() + " vs " + row.b.description()).toStdString());
        EXPECT_EQ(row.a.isEqual(row.b), row.equal);
    }
}

TEST(ValueTest, MergingAndSetting)
{
    const Value kg = decimalValue("1").with(IsEquatable(QStringLiteral("kg")), keys::unit);
    const Value g = Value::fromUnit(QStringLiteral("g"));
    // The argument's unit replaces kg in the result, which holds two attributes, the decimal and
    // the unit. Both sources keep their own units.
    const Value merged = kg.merging(g);
    EXPECT_EQ(*merged.unit(), "g");
    EXPECT_EQ(merged.attributeCount(), 2);
    EXPECT_EQ(*kg.unit(), "kg");
    EXPECT_EQ(*g.unit(), "g");

    // withUnitIfMissing sets a unit only when none is present. Passing an empty IsEquatable to
    // with() leaves the value equal to kg, and the unit is removed through without().
    EXPECT_EQ(*kg.withUnitIfMissing(QStringLiteral("m")).unit(), "kg");
    EXPECT_EQ(*decimalValue("1").withUnitIfMissing(QStringLiteral("m")).unit(), "m");
    EXPECT_EQ(kg.with(IsEquatable(), keys::unit), kg);
    EXPECT_FALSE(kg.without(keys::unit).hasAttribute(keys::unit));
}

// Setting two attributes at once must give what setting them one after the other gives, in the
// same order of attributes (which the stored form keeps).
TEST(ValueTest, SettingTwoAttributesAtOnceIsSettingThemInTurn)
{
    const IsEquatable kg(QStringLiteral("kg"));
    const IsEquatable five(Decimal(qint64{5}));
    const Value bases[] = {
        Value(),
        decimalValue("1"),
        Value::fromUnit(QStringLiteral("g")),
        decimalValue("1").with(IsEquatable(QStringLiteral("g")), keys::unit),
        Value::fromUnit(QStringLiteral("g"))
            .with(IsEquatable(QStringLiteral("hex")), keys::nsystem)
            .with(IsEquatable(Decimal(qint64{2})), keys::decimal),
    };
    struct Pair {
        IsEquatable first;
        const QString &firstKey;
        IsEquatable second;
        const QString &secondKey;
    };
    // Both key orders are covered, and so is an empty IsEquatable in either place. The bases lack
    // the keys, hold one of them, or hold both along with an unrelated key.
    const Pair pairs[] = {
        {five, keys::decimal, kg, keys::unit},
        {kg, keys::unit, five, keys::decimal},
        {IsEquatable(), keys::decimal, kg, keys::unit},
        {five, keys::decimal, IsEquatable(), keys::unit},
    };
    for (const Value &base : bases) {
        for (const Pair &pair : pairs) {
            SCOPED_TRACE(base.description().toStdString());
            const Value inTurn = base.with(pair.first, pair.firstKey).with(pair.second, pair.secondKey);
            const Value atOnce = base.with(pair.first, pair.firstKey, pair.second, pair.secondKey);
            EXPECT_EQ(atOnce, inTurn);
            ASSERT_EQ(atOnce.attributeCount(), inTurn.attributeCount());
            // Comparing keys index by index checks their order, on top of the equality check
            // above.
            for (int i = 0; i < inTurn.attributeCount(); ++i)
                EXPECT_EQ(atOnce.attributes()[i].first, inTurn.attributes()[i].first);
        }
    }
}

TEST(ValueTest, IntegerReadsTruncateWhileDecimalIntegerFloors)
{
    // integer() truncates toward zero, so -2.5 gives -2. It is empty when the key is absent or
    // holds no decimal.
    EXPECT_EQ(decimalValue("7").integer(keys::decimal), 7);
    EXPECT_EQ(decimalValue("-2.5").integer(keys::decimal), -2);
    EXPECT_FALSE(Value::fromUnit(QStringLiteral("kg")).integer(keys::unit));
    EXPECT_FALSE(Value().integer(keys::decimal));

    struct Row {
        const char *input, *integer, *floatPart, *rounded0;
    };
    // decimals::integer floors, so -2.5 gives -3, and floatPart is the distance from that floor,
    // 0.5. Rounding to 0 places goes away from zero on a half: 2.5 gives 3 and -2.5 gives -3.
    const Row rows[] = {
        {"-2.5", "-3", "0.5", "-3"},
        {"2.5", "2", "0.5", "3"},
        {"2.49", "2", "0.49", "2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.input);
        const Decimal d = Decimal::fromString(QString::fromLatin1(row.input));
        EXPECT_EQ(decimals::integer(d).toString(), row.integer);
        EXPECT_EQ(decimals::floatPart(d).toString(), row.floatPart);
        EXPECT_EQ(decimals::round(d, 0).toString(), row.rounded0);
    }
    EXPECT_EQ(decimals::abs(Decimal(qint64{-4})).toString(), "4");
    // NaN does not count as negative. fractionDigitsCount counts the digits after the point and
    // gives 0 for an integer.
    EXPECT_FALSE(decimals::isNegative(Decimal::notANumber()));
    EXPECT_EQ(decimals::fractionDigitsCount(Decimal::fromString(u"12.5")), 1);
    EXPECT_EQ(decimals::fractionDigitsCount(Decimal(qint64{3})), 0);
}
