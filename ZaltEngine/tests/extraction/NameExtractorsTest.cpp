// Units, functions, the assignment sign and variables as pieces of a line.
#include "Extraction/NameExtractors.h"

#include "LineExtractionFixture.h"

#include "Core/Localizer.h"
#include "Functions/FunctionManager.h"
#include "Units/Unit.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

class NameExtraction : public LineExtraction {
protected:
    // The pieces of `line` read against `context` (its variables, its dependencies).
    static std::vector<std::string> piecesIn(const QString &line, Context &context)
    {
        return describePieces(calculator().extract(line, context));
    }
};

// Doubles its one argument.
class DoubleFunction final : public Function {
public:
    DoubleFunction()
        : Function(QStringLiteral("twice"), {QStringLiteral("twice"), QStringLiteral("two times")})
    {
    }
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &) override
    {
        if (arguments.isEmpty() || !arguments.front().decimal())
            return std::nullopt;
        return arguments.front().with(
            IsEquatable(Decimal::multiply(*arguments.front().decimal(), Decimal(2))), keys::decimal);
    }
};

} // namespace

TEST_F(NameExtraction, UnitFunctionAndAssignmentWords)
{
    expectPieces({
        {"5 kg", {"[5] num decimal=5", "[ ]", "[kg] unit unit=kgram"}},
        {"5kg", {"[5] num decimal=5", "[kg] unit unit=kgram"}},
        {"sqrt 16", {"[sqrt] fn fn=sqrt", "[ ]", "[16] num decimal=16"}},
        {"square root 16", {"[square root] fn fn=sqrt", "[ ]", "[16] num decimal=16"}},
        {"x = 5", {"[x] oprtr operation=*", "[ ]", "[=] oprtr assignment=1", "[ ]", "[5] num decimal=5"}},
        // The operator symbol and the sign stay apart: a compound assignment.
        {"total += 3",
         {"[total] fn fn=sum", "[ ]", "[+] oprtrsmb operation=+", "[=] oprtr assignment=1", "[ ]",
          "[3] num decimal=3"}},
        // "in" is both the conversion word and the inch: after a number it is the inch unless
        // something a conversion could aim at follows.
        {"1 in", {"[1] num decimal=1", "[ ]", "[in] unit unit=inch"}},
        {"1 in m", {"[1] num decimal=1", "[ ]", "[in] oprtr operation=in", "[ ]", "[m] unit unit=m"}},
        {"1 in in m",
         {"[1] num decimal=1", "[ ]", "[in] unit unit=inch", "[ ]", "[in] oprtr operation=in", "[ ]",
          "[m] unit unit=m"}},
        {"1 in+2",
         {"[1] num decimal=1", "[ ]", "[in] unit unit=inch", "[+] oprtrsmb operation=+",
          "[2] num decimal=2"}},
    });
}

TEST_F(NameExtraction, PowerDigitsWrittenApartAreNumbers)
{
    expectPieces({
        {"3 m2", {"[3] num decimal=3", "[ ]", "[m2] unit unit=m2"}},
        {"2 ft3", {"[2] num decimal=2", "[ ]", "[ft3] unit unit=foot3"}},
        {"5 feet 3 inches",
         {"[5] num decimal=5", "[ ]", "[feet] unit unit=foot", "[ ]", "[3] num decimal=3", "[ ]",
          "[inches] unit unit=inch"}},
        {"5 m 2", {"[5] num decimal=5", "[ ]", "[m] unit unit=m", "[ ]", "[2] num decimal=2"}},
        // The words in front of the power stay one unit.
        {"1 cubic feet 3",
         {"[1] num decimal=1", "[ ]", "[cubic feet] unit unit=foot3", "[ ]", "[3] num decimal=3"}},
    });
}

TEST_F(NameExtraction, UnitsAndFunctionsRegisteredLaterAreFound)
{
    EXPECT_EQ(pieces(QStringLiteral("3 zorkmids")),
              (std::vector<std::string>{"[3] num decimal=3", "[ zorkmids]"}));
    calculator().addUnit(Unit(QStringLiteral("zorkmid"), QStringList{QStringLiteral("zorkmids")},
                              std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt,
                              nullptr, nullptr),
                         false);
    calculator().functionManager().add(std::make_shared<DoubleFunction>());
    expectPieces({
        {"3 zorkmids", {"[3] num decimal=3", "[ ]", "[zorkmids] unit unit=zorkmid"}},
        {"two times 4", {"[two times] fn fn=twice", "[ ]", "[4] num decimal=4"}},
    });
}

TEST_F(NameExtraction, VariablesAreReadLowerCasedAndRecordedAsDependencies)
{
    Context context;
    const Value price = Value::fromInteger(10);
    context.setVariable(price, QStringLiteral("price"));
    context.setVariable(Value::fromInteger(3), QStringLiteral("my total"));
    context.setVariable(Value::fromInteger(4), QStringLiteral("Capital"));

    EXPECT_EQ(piecesIn(QStringLiteral("Price * 2"), context),
              (std::vector<std::string>{"[Price] var decimal=10", "[ ]", "[*] oprtrsmb operation=*", "[ ]",
                                        "[2] num decimal=2"}));
    EXPECT_TRUE(context.dependencyFor(QStringLiteral("var_price")).isEqual(IsEquatable(price)));

    // A name of several words whatever white space separates them in the line, but it is looked
    // up as written: two spaces name no variable.
    EXPECT_EQ(piecesIn(QStringLiteral("my total"), context),
              (std::vector<std::string>{"[my total] var decimal=3"}));
    EXPECT_EQ(piecesIn(QStringLiteral("my  total"), context),
              (std::vector<std::string>{"[my  ]", "[total] fn fn=sum"}));
    // A name stored with capitals is never read.
    EXPECT_EQ(piecesIn(QStringLiteral("Capital"), context), (std::vector<std::string>{"[Capital]"}));
    // A stretch found that is no name as written hides none within it, either spelling stored.
    context.setVariable(Value::fromInteger(5), QStringLiteral("total"));
    context.setVariable(Value::fromInteger(6), QStringLiteral("net  price"));
    context.setVariable(Value::fromInteger(7), QStringLiteral("price"));
    EXPECT_EQ(piecesIn(QStringLiteral("my  total"), context),
              (std::vector<std::string>{"[my  ]", "[total] var decimal=5"}));
    EXPECT_EQ(piecesIn(QStringLiteral("net price - net  price"), context),
              (std::vector<std::string>{"[net ]", "[price] var decimal=7", "[ ]", "[-] oprtrsmb operation=-",
                                        "[ ]", "[net  price] var decimal=6"}));
}

TEST_F(NameExtraction, VariablesBeatUnitsAndHiddenOnesAreNotRead)
{
    Context context;
    context.setVariable(Value::fromInteger(2), QStringLiteral("m"));
    context.setVariable(Value::fromInteger(16), QStringLiteral("em"));
    context.setValue(QStringLiteral("hidden_var_em"), IsEquatable(true));
    EXPECT_EQ(piecesIn(QStringLiteral("10 m"), context),
              (std::vector<std::string>{"[10] num decimal=10", "[ ]", "[m] var decimal=2"}));
    EXPECT_EQ(piecesIn(QStringLiteral("12 em"), context),
              (std::vector<std::string>{"[12] num decimal=12", "[ ]", "[em] unit unit=em"}));
    EXPECT_FALSE(context.hasDependencyOn(QStringLiteral("var_em")));

    // The same extractor over another set of variables: a new variable is found, a removed one
    // no longer is.
    Context other;
    other.setVariable(Value::fromInteger(1), QStringLiteral("n"));
    EXPECT_EQ(piecesIn(QStringLiteral("10 m n"), other),
              (std::vector<std::string>{"[10] num decimal=10", "[ ]", "[m] unit unit=m", "[ ]",
                                        "[n] var decimal=1"}));
}

// Names are looked up in the line's data, not in a list of their own: whatever a name starts
// with and however long it is, and whenever it came into the data, it is found.
TEST_F(NameExtraction, EveryVariableOfTheDataIsFoundHoweverItIsWritten)
{
    Context context;
    const struct {
        const char *name;
        const char *line;
        const char *piece;
    } rows[] = {
        {"été", "Été + 1", "[Été] var decimal=1"},
        {"2nd", "2nd + 1", "[2nd] var decimal=2"},
        {"ıx", "İ ıx", "[ıx] var decimal=3"},
        {"a rather long name of seven", "A rather long name of seven + 1",
         "[A rather long name of seven] var decimal=4"},
    };
    int value = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        // Added to the same data after the lines before it were read.
        context.setVariable(Value::fromInteger(++value), QString::fromUtf8(row.name));
        const std::vector<std::string> pieces = piecesIn(QString::fromUtf8(row.line), context);
        EXPECT_NE(std::find(pieces.begin(), pieces.end(), std::string(row.piece)), pieces.end())
            << ::testing::PrintToString(pieces);
    }
    // Gone from the data, a name is no longer read.
    context.setVariable(std::nullopt, QStringLiteral("été"));
    EXPECT_EQ(piecesIn(QStringLiteral("été"), context), (std::vector<std::string>{"[été]"}));
}

TEST_F(NameExtraction, AssignmentWordsComeFromTheOperationsTable)
{
    Localizer localizer;
    AssignmentExtractor extractor(localizer, calculator().stringRangeDetector(),
                                  calculator().stringExtractor());
    EXPECT_EQ(extractor.phrases(), QStringList{QStringLiteral("=")});
    EXPECT_EQ(&extractor.stringRangeDetector(), &calculator().stringRangeDetector());
    Context context;
    const QList<Extraction> extractions = extractor.extract(QStringLiteral("a == b"), context);
    ASSERT_FALSE(extractions.isEmpty());
    for (const Extraction &extraction : extractions) {
        EXPECT_EQ(extraction.element().value(), Value::assignmentMarker());
        EXPECT_EQ(extraction.priority(), 0);
    }
}
