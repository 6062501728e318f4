// The scale words and the named constants of the global context.
#include "FunctionsFixture.h"

using namespace zalt;
using namespace zalttest;

namespace {

class ConstantsTest : public FunctionsFixture {};

TEST_F(ConstantsTest, ValuesWithoutUnit)
{
    const Context &global = calc().context();
    const struct {
        const char *name;
        const char *value;
    } rows[] = {
        {"pi", "3.141592653589793"},
        {"\u03C0", "3.141592653589793"},
        // The 100 given decimals, cut to the 38 digits the decimal type holds.
        {"e", "2.7182818284590452353602874713526624978"},
        {"r", "8.3144598"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        const std::optional<Value> value = global.getVariable(name);
        EXPECT_TRUE(hasNumber(value, dec(row.value)));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->attributeCount(), 1);
        EXPECT_FALSE(global.isHiddenVariable(name));
    }
    // "pi" is the double's digits, not π to 38 digits.
    EXPECT_EQ(*global.getVariable(QStringLiteral("pi"))->decimal(), Decimal::fromDouble(M_PI));
}

// The constants work as arguments like any number: ln e is 1, sin of pi radians is near 0.
TEST_F(ConstantsTest, AsFunctionArguments)
{
    const Context &global = calc().context();
    EXPECT_TRUE(hasRoundedNumber(call("ln", {*global.getVariable(QStringLiteral("e"))}), 15, dec("1")));
    const Value piRadians =
        global.getVariable(QStringLiteral("pi"))->with(IsEquatable(QStringLiteral("radian")), keys::unit);
    EXPECT_TRUE(hasRoundedNumber(call("sin", {piRadians}), 15, dec("0")));
}

} // namespace
