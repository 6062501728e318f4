// Date plus and minus amounts, differences of dates and conversions between zones, on the
// calculator's own unit converter, its clock standing in Berlin.
#include "Operations/DateOperations.h"

#include "DatesFixture.h"

#include "Units/UnitConverter.h"

#include <cmath>

using namespace zalt;
using namespace zalt::testing;

namespace {

Value amount(const char *number, const char *unit = nullptr)
{
    Value value = Value::fromDecimal(Decimal::fromString(QString::fromLatin1(number)));
    return unit ? value.with(IsEquatable(QString::fromLatin1(unit)), keys::unit) : value;
}

class DateOperations : public DatesTest {
protected:
    DateAndDecimalAdditionOperation addition() { return {calculator().unitConverter(), m_clock}; }
    DateAndDecimalSubtractionOperation subtraction() { return {calculator().unitConverter(), m_clock}; }

    std::string added(Date date, const Value &amount)
    {
        Context context;
        const std::optional<Value> result = addition().calculate(Value::fromDate(date), amount, context);
        if (!result)
            return "none";
        EXPECT_EQ(result->attributeCount(), 2);
        EXPECT_EQ(*result->unit(), QStringLiteral("date"));
        return shownInBerlin(*result->date(keys::date));
    }
    std::string subtracted(Date date, const Value &amount)
    {
        Context context;
        const std::optional<Value> result = subtraction().calculate(Value::fromDate(date), amount, context);
        return result ? shownInBerlin(*result->date(keys::date)) : "none";
    }
};

} // namespace

TEST_F(DateOperations, AddsFixedLengths)
{
    const Date noon = berlinTime(2026, 3, 28);
    const struct {
        Date date;
        Value amount;
        const char *shows;
    } rows[] = {
        // Days, weeks, months and years move along the wall clock: noon stays noon across the
        // night the clocks go forward (29 March).
        {noon, amount("1", "day"), "2026-03-29 12:00:00"},
        {noon, amount("3", "day"), "2026-03-31 12:00:00"},
        {noon, amount("2", "week"), "2026-04-11 12:00:00"},
        {noon, amount("1", "month"), "2026-04-27 12:00:00"},
        {berlinTime(2027, 1, 31), amount("1", "month"), "2027-03-02 12:00:00"},
        {berlinTime(2028, 1, 31), amount("1", "month"), "2028-03-01 12:00:00"},
        {noon, amount("1", "year"), "2027-03-28 12:00:00"},
        {berlinTime(2028, 2, 28), amount("1", "year"), "2029-02-27 12:00:00"},
        {noon, amount("1.5", "day"), "2026-03-30 00:00:00"},
        // Hours, minutes and seconds move along the absolute time line.
        {berlinTime(2026, 3, 28, 10, 30), amount("90", "minute"), "2026-03-28 12:00:00"},
        {berlinTime(2026, 3, 28, 20, 0), amount("8", "hour"), "2026-03-29 05:00:00"},
        {noon, amount("5"), "2026-03-28 12:00:05"},
        {noon, amount("1.9", "second"), "2026-03-28 12:00:01"},
        {noon, amount("-1.5", "second"), "2026-03-28 11:59:58"},
        {noon, amount("500", "msecond"), "2026-03-28 12:00:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(shownInBerlin(row.date) + " + " + row.amount.description().toStdString());
        EXPECT_EQ(added(row.date, row.amount), row.shows);
    }
}

TEST_F(DateOperations, SubtractsAmountsRoundedFirst)
{
    const Date noon = berlinTime(2026, 3, 28);
    EXPECT_EQ(subtracted(noon, amount("1.5", "second")), "2026-03-28 11:59:59");
    EXPECT_EQ(subtracted(noon, amount("-1.5", "second")), "2026-03-28 12:00:02");
    EXPECT_EQ(subtracted(berlinTime(2026, 3, 31), amount("3", "day")), "2026-03-28 12:00:00");
    EXPECT_EQ(subtracted(berlinTime(2026, 3, 5), amount("2", "week")), "2026-02-19 12:00:00");
}

// An amount plus a date is the date plus the amount; an amount minus a date is no moment.
TEST_F(DateOperations, AdditionInEitherOrderSubtractionOfADateNever)
{
    const Value today = Value::fromDate(berlinTime(2026, 3, 28));
    const Value days = amount("3", "day");
    Context context;
    EXPECT_EQ(addition().calculate(days, today, context), addition().calculate(today, days, context));
    EXPECT_TRUE(subtraction().calculate(today, days, context));
    EXPECT_FALSE(subtraction().calculate(days, today, context));
}

// Two dates added are not a number; subtracted, they are left to the date difference. An amount
// that is not a time (a length) or whose unit converts to nothing gives no result at all.
TEST_F(DateOperations, RefusesWhatIsNoAmountOfTime)
{
    const Value today = Value::fromDate(berlinTime(2026, 3, 28));
    Context context;
    const std::optional<Value> sum = addition().calculate(today, today, context);
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->attributeCount(), 1);
    EXPECT_TRUE(sum->decimal()->isNaN());
    EXPECT_FALSE(subtraction().calculate(today, today, context));
    EXPECT_FALSE(addition().calculate(today, amount("5", "metre"), context));
    EXPECT_FALSE(subtraction().calculate(amount("5", "metre"), today, context));
    EXPECT_FALSE(addition().calculate(today, amount("5", "no_such_unit"), context));
    EXPECT_FALSE(addition().calculate(amount("1"), amount("2"), context));
    EXPECT_FALSE(addition().calculate(today, Value(), context));
}

TEST_F(DateOperations, DistancesInTheLargestUnitReached)
{
    DateSubtractionOperation difference(m_clock);
    const Date noon = berlinTime(2026, 3, 28);
    const struct {
        Date left;
        Date right;
        const char *decimal;
        const char *unit;
    } rows[] = {
        {berlinTime(2026, 3, 29), noon, "1", "day"},
        {noon, berlinTime(2026, 3, 29), "-1", "day"},
        {berlinTime(2026, 3, 30), noon, "2", "day"}, // across the change: two wall-clock days
        {berlinTime(2026, 3, 28, 13, 30), noon, "1.5", "hour"},
        {noon.addingSeconds(30), noon, "30", "second"},
        {noon.addingSeconds(0.5), noon, "0.5", "second"},
        {noon, noon, "0", "second"},
        {berlinTime(2026, 4, 7), noon, "1.4285714285714286", "week"},
        {berlinTime(2026, 5, 12), noon, "1.5", "month"},
        {berlinTime(2027, 3, 28), noon, "1", "year"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(shownInBerlin(row.left) + " - " + shownInBerlin(row.right));
        Context context;
        const std::optional<Value> result =
            difference.calculate(Value::fromDate(row.left), Value::fromDate(row.right), context);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->decimal()->toString().toStdString(), row.decimal);
        EXPECT_EQ(result->unit()->toStdString(), row.unit);
    }
    Context context;
    EXPECT_FALSE(difference.calculate(Value::fromDate(noon), amount("1", "day"), context));
}

TEST_F(DateOperations, ConvertsBetweenZonesWithTheOffsetsOfTheDate)
{
    TimeZoneConversionOperation conversion(m_clock);
    const QTimeZone newYork("America/New_York");
    const QTimeZone losAngeles("America/Los_Angeles");
    const QTimeZone tokyo("Asia/Tokyo");
    const auto convert = [&](Date date, const QTimeZone &from, const QTimeZone &to) -> std::string {
        Context context;
        const std::optional<Value> result = conversion.calculate(
            Value::fromDate(date).with(from, keys::timeZone), Value::fromTimeZone(to), context);
        if (!result)
            return "none";
        EXPECT_EQ(result->timeZone(keys::timeZone), to);
        return shownInBerlin(*result->date(keys::date));
    };
    // Five hours behind GMT into eight behind: three hours earlier.
    clock().setNow(berlinTime(2026, 1, 15, 9, 0));
    EXPECT_EQ(convert(berlinTime(2026, 1, 20, 10, 0), newYork, losAngeles), "2026-01-20 07:00:00");
    // A summer date converted in winter uses the summer offsets: New York is 13 hours behind
    // Tokyo in July (14 in January).
    EXPECT_EQ(convert(berlinTime(2026, 7, 1, 10, 0), newYork, tokyo), "2026-07-01 23:00:00");
    EXPECT_EQ(convert(berlinTime(2026, 1, 20, 10, 0), newYork, tokyo), "2026-01-21 00:00:00");
    // Between New York's change (8 March) and Berlin's (29 March) they are five hours apart.
    EXPECT_EQ(convert(berlinTime(2026, 3, 20, 10, 0), newYork, berlin()), "2026-03-20 15:00:00");
    EXPECT_EQ(convert(berlinTime(2026, 3, 20, 10, 0), berlin(), berlin()), "2026-03-20 10:00:00");

    Context context;
    // A date without a zone is a local (Berlin) time.
    const std::optional<Value> local = conversion.calculate(Value::fromDate(berlinTime(2026, 3, 20, 10, 0)),
                                                            Value::fromTimeZone(tokyo), context);
    ASSERT_TRUE(local);
    EXPECT_EQ(shownInBerlin(*local->date(keys::date)), "2026-03-20 18:00:00");
    EXPECT_FALSE(conversion.calculate(Value::fromTimeZone(tokyo), Value::fromTimeZone(tokyo), context));
}
