/*
 * Tests for Context that check how many delegate notifications each kind of write produces, and
 * how data, updates and dependencies are kept apart. They also cover copying, equality, variables,
 * and borrowing a document's data for a line. Dependencies recorded through a KeyTable and by
 * recordedValue or takeDependencies must match what plain recording gives, so each check compares
 * two contexts run through the same steps.
 */
#include "Core/CalculatorResult.h"
#include "Core/KeyTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zalt;

namespace {

// Counts every contextUpdated call, so a test can compare the count with the number of
// notifications an action should cause.
struct CountingDelegate : ContextDelegate {
    int count = 0;
    void contextUpdated(Context &) override { ++count; }
};

// Wraps UTF-8 text as an IsEquatable so rows can write their values as literals.
IsEquatable str(const char *text)
{
    return IsEquatable(QString::fromUtf8(text));
}

} // namespace

TEST(ContextTest, DelegateNotificationCounts)
{
    struct Row {
        const char *name;
        std::function<void(Context &)> action;
        int expected;
    };
    // Each row's expected count is per action: three added pairs notify three times, an empty add
    // none, and a paused run ended with false none.
    const Row rows[] = {
        {"subscript set", [](Context &c) { c.setValue("a", str("1")); }, 1},
        {"subscript remove", [](Context &c) { c.setValue("a", {}); }, 1},
        {"set without registering", [](Context &c) { c.set(str("1"), "a", false); }, 1},
        {"variable", [](Context &c) { c.setVariable(Value(), "x"); }, 1},
        {"add three pairs",
         [](Context &c) {
             c.add(Dictionary{{"a", str("1")}, {"b", str("2")}, {"c", str("3")}});
         },
         3},
        {"add nothing", [](Context &c) { c.add(Dictionary{}); }, 0},
        {"paused writes then silent end",
         [](Context &c) {
             // Writes made between beginUpdates and endUpdates(false) land without any
             // notification.
             c.beginUpdates();
             c.setValue("a", str("1"));
             c.add(Dictionary{{"b", str("2")}});
             c.endUpdates(false);
         },
         0},
        {"paused writes then notifying end",
         [](Context &c) {
             c.beginUpdates();
             c.setValue("a", str("1"));
             // Ending the pause with true sends one notification for the paused writes, here a
             // single one.
             c.endUpdates(true);
         },
         1},
        {"sync update that changes nothing", [](Context &c) { c.syncUpdate([] {}); }, 1},
        {"sync update while paused, then a write",
         [](Context &c) {
             c.beginUpdates();
             // The row expects syncUpdate to notify once and to lift the pause begun just before
             // it. The later setValue then notifies too, giving 2, and the row never calls
             // endUpdates.
             c.syncUpdate([&] { c.setValue("a", str("1")); });
             c.setValue("b", str("2"));
         },
         2},
        {"dependencies and reads",
         [](Context &c) {
             // Recording dependencies, reading a value and copying the context must send no
             // notification.
             c.addDependencies(Dictionary{{"a", str("1")}});
             c.addDependencyOn("b", str("2"));
             (void)c.value("a");
             (void)c.copyContext();
         },
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh context and delegate for every row, so counts never carry over from one row to
        // the next.
        Context context;
        auto delegate = std::make_shared<CountingDelegate>();
        context.setDelegate(delegate);
        row.action(context);
        EXPECT_EQ(delegate->count, row.expected);
        // Every row, including the one with no endUpdates, must leave delegate updates unpaused.
        EXPECT_FALSE(context.pauseDelegateUpdates());
    }
}

TEST(ContextTest, ExpiredDelegateIsNotCalled)
{
    Context context;
    {
        auto delegate = std::make_shared<CountingDelegate>();
        // Only this scope owns the delegate; it is destroyed at the closing brace, while the
        // context still refers to it.
        context.setDelegate(delegate);
    }
    context.setValue("a", str("1")); // must not touch the destroyed delegate
    // The write still lands in data even though no delegate is left to notify.
    EXPECT_EQ(context.data().size(), 1);
}

TEST(ContextTest, WritesAndRemovals)
{
    Context context;
    context.setValue("a", str("1"));
    // Passing false writes the value to data without recording "b" as an update.
    context.set(str("2"), "b", false);
    EXPECT_TRUE(context.updates().contains("a"));
    EXPECT_FALSE(context.updates().contains("b"));
    // An empty value removes the key from data and from updates alike.
    context.setValue("a", {});
    EXPECT_FALSE(context.data().contains("a"));
    EXPECT_FALSE(context.updates().contains("a"));
}

TEST(ContextTest, DependencyPrecedence)
{
    Context context(Dictionary{{"k", str("data")}});
    // A given value takes precedence over both the data value and the default.
    context.addDependencyOn("k", str("given"), str("default"));
    EXPECT_TRUE(context.dependencyFor("k").isEqual(str("given")));
    // With no given value, the value in data wins over the default.
    context.addDependencyOn("k", {}, str("default"));
    EXPECT_TRUE(context.dependencyFor("k").isEqual(str("data")));
    // With neither a given value nor data, the default is recorded.
    context.addDependencyOn("missing", {}, str("default"));
    EXPECT_TRUE(context.dependencyFor("missing").isEqual(str("default")));
    // With no given value, no data and no default, nothing is recorded at all.
    context.addDependencyOn("missing");
    EXPECT_FALSE(context.hasDependencyOn("missing"));
}

TEST(ContextTest, HasUpdatesFor)
{
    const Context context(Dictionary{{"a", str("1")}});
    // Only a key that is present in data and holds a different value counts as an update. Empty
    // input, absent keys and equal values do not.
    EXPECT_FALSE(context.hasUpdatesFor({}));
    EXPECT_FALSE(context.hasUpdatesFor(Dictionary{{"absent", str("x")}}));
    EXPECT_FALSE(context.hasUpdatesFor(Dictionary{{"a", str("1")}}));
    EXPECT_TRUE(context.hasUpdatesFor(Dictionary{{"a", str("2")}}));
}

TEST(ContextTest, CopiesAreIndependent)
{
    Context context(Dictionary{{"a", str("1")}});
    context.setValue("u", str("x"));
    context.addDependencyOn("a");
    auto delegate = std::make_shared<CountingDelegate>();
    context.setDelegate(delegate);

    // The copy keeps both data entries, "a" and the update "u". Updates, dependencies and the
    // delegate stay behind.
    const ContextPtr copy = context.copyContext();
    EXPECT_EQ(copy->data().size(), 2);
    EXPECT_TRUE(copy->updates().isEmpty());
    EXPECT_TRUE(copy->dependencies().isEmpty());
    EXPECT_TRUE(copy->delegate().expired());
    copy->setValue("b", str("2"));
    // Writing to the copy leaves the original's data unchanged.
    EXPECT_FALSE(context.data().contains("b"));
}

TEST(ContextTest, EqualityIgnoresOrderAndDelegate)
{
    Context a, b;
    a.setValue("x", str("1"));
    a.setValue("y", str("2"));
    b.setValue("y", str("2"));
    b.setValue("x", str("1"));
    b.setDelegate(std::make_shared<CountingDelegate>());
    // Equality ignores insertion order and the delegate.
    EXPECT_TRUE(a.isEqual(b));
    b.addDependencyOn("x");
    // A recorded dependency makes the two contexts unequal.
    EXPECT_FALSE(a.isEqual(b));
}

TEST(ContextTest, VariablesAndKeysUnderCanonicalEquivalence)
{
    Context context;
    context.setVariable(Value::fromInteger(3), QStringLiteral("caf\u00e9"));
    context.setValue("var_s", str("text"));
    context.setValue("var_", Value());
    // The name given in composed form is found by its decomposed, canonically equivalent spelling.
    EXPECT_TRUE(context.getVariable(QStringLiteral("cafe\u0301")));
    EXPECT_FALSE(context.getVariable("s"));
    const auto variables = context.variables();
    // Only the entries under "var_" with a non-text value count as variables. These are the
    // integer and the empty Value, whose name is the empty string. The text under "var_s" does not
    // count.
    EXPECT_EQ(variables.size(), 2);
    EXPECT_TRUE(variables.contains(""));
    EXPECT_FALSE(variables.contains("s"));
    EXPECT_FALSE(context.isHiddenVariable("em"));
    context.setValue("hidden_var_em", IsEquatable(true));
    EXPECT_TRUE(context.isHiddenVariable("em"));
    context.setPrecision(4);
    EXPECT_EQ(context.precision(), 4);
    context.setValue("precision", str("4"));
    // A text value under the "precision" key overrides the precision set before, and is not read
    // as a precision.
    EXPECT_FALSE(context.precision());
}

// A line's context borrows its document's data and gives it back holding what the document
// had plus the line's updates, whatever else the line wrote or removed in between.
TEST(ContextTest, BorrowedDataComesBackWithTheUpdatesOnly)
{
    const struct {
        const char *name;
        std::function<void(Context &)> write;
        Dictionary expected;
    } rows[] = {
        {"updates only",
         [](Context &line) {
             line.setValue("b", str("line"));
             line.setValue("c", str("new"));
         },
         {{"a", str("1")}, {"b", str("line")}, {"c", str("new")}}},
        {"a write that is no update",
         [](Context &line) {
             line.setValue("c", str("new"));
             // Writing without an update changes only the line's copy, so the document keeps a =
             // 1.
             line.set(str("scratch"), "a", false);
         },
         {{"a", str("1")}, {"b", str("2")}, {"c", str("new")}}},
        {"a removal",
         [](Context &line) {
             // A removal is not an update either, so b keeps its document value 2.
             line.setValue("b", IsEquatable());
             line.setValue("c", str("new"));
         },
         {{"a", str("1")}, {"b", str("2")}, {"c", str("new")}}},
        {"data added without updates",
         [](Context &line) {
             // Data added with false records no updates, so "d" never reaches the document.
             line.add(Dictionary{{"d", str("x")}}, false);
         },
         {{"a", str("1")}, {"b", str("2")}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Context document(Dictionary{{"a", str("1")}, {"b", str("2")}});
        Context line;
        // After borrowing, the line reads the document's data, here a = 1.
        line.borrowData(document);
        EXPECT_TRUE(line.value("a").isEqual(str("1")));
        row.write(line);
        // Handing the data back leaves the line with none, while its updates remain.
        line.returnData();
        EXPECT_TRUE(line.data().isEmpty());
        // Only the line's updates are applied, with false, so the document records them as plain
        // data.
        document.add(line.updates(), false);
        EXPECT_TRUE(equalDictionaries(document.data(), row.expected))
            << document.data().keys().join(u',').toStdString();
    }
}

TEST(CalculatorResultTest, Equality)
{
    CalculatorResult a;
    a.value = Value::fromInteger(1);
    a.dependencies = Dictionary{{"x", str("1")}, {"y", str("2")}};
    CalculatorResult b = a;
    b.extensionsLog = QStringLiteral("logged");
    b.dependencies = Dictionary{{"y", str("2")}, {"x", str("1")}};
    // Equality ignores extensionsLog and the order of dependencies.
    EXPECT_EQ(a, b);
    b.updates.insert("z", str("3"));
    // A differing updates dictionary makes the two results unequal.
    EXPECT_FALSE(a == b);
}

// A line context records its dependencies with the ids of a key table: what it records (keys,
// their order, values and kinds) is what a context without one records.
TEST(ContextTest, DependenciesRecordedWithKeyIdsAreTheSame)
{
    const std::function<void(Context &)> rows[] = {
        [](Context &c) {
            // The same key is recorded again as absent, alongside a second key.
            c.addDependencyOnAbsence(u"var_a");
            c.addDependencyOnAbsence(u"var_b");
            c.addDependencyOnAbsence(u"var_a");
        },
        [](Context &c) {
            c.addDependencyOn("var_x");
            c.addDependencyOnAbsence(u"var_x");
            c.addDependencyOnAbsence(u"var_y");
        },
        [](Context &c) {
            c.addDependencyOnAbsence(u"var_x");
            c.addDependencyOn("var_x", str("given"));
            c.addDependencyOnAbsence(u"var_x");
            // "precision" holds an integer in the data, so the recorded dependency comes from
            // data.
            c.addDependencyOn("precision");
        },
        [](Context &c) {
            c.addDependencyOn("var_y", {}, Value());
            c.addDependencyOn("var_y");
            c.addDependencyOnAbsence(u"var_z");
            c.addDependencyOnAbsence(u"var_y");
        },
        [](Context &c) {
            // Forty recordings cycle through 25 keys. The merge that follows overrides var_w3,
            // which is then recorded again.
            for (int i = 0; i < 40; ++i)
                c.addDependencyOnAbsence(QStringLiteral("var_w%1").arg(i % 25));
            c.addDependencies(Dictionary{{"var_w3", str("merged")}, {"var_v", Value()}});
            c.addDependencyOnAbsence(u"var_w3");
            c.addDependencyOnAbsence(u"var_w30");
        },
        // A merged key that the table has never seen, recorded again by its text.
        [](Context &c) {
            c.addDependencyOnAbsence(u"var_a");
            c.addDependencies(Dictionary{{"var_only_merged", str("merged")}});
            c.addDependencyOnAbsence(u"var_only_merged");
            c.addDependencyOnAbsence(u"var_first_seen");
        },
    };
    // One table serves every row. Ids interned by earlier rows are already there when later rows
    // run.
    KeyTable table;
    int row = 0;
    for (const auto &record : rows) {
        SCOPED_TRACE(row++);
        const Dictionary data{{"var_x", str("data")}, {"precision", IsEquatable(qint64{3})}};
        Context plain(data);
        Context interned(data);
        // Only this context records dependencies through key ids; `plain` records them by text.
        interned.setKeyTable(&table);
        record(plain);
        record(interned);
        const Dictionary &expected = plain.dependencies();
        const Dictionary &actual = interned.dependencies();
        // The keys must come in the same order, so the values can be compared pairwise while
        // walking both dictionaries.
        ASSERT_EQ(actual.keys(), expected.keys());
        for (auto a = actual.cbegin(), e = expected.cbegin(); e != expected.cend(); ++a, ++e) {
            EXPECT_TRUE(a.value().isSameKind(e.value())) << e.key().toStdString();
            EXPECT_TRUE(a.value().isEqual(e.value())) << e.key().toStdString();
        }
        // The number of recordings must match as well as the recorded content.
        EXPECT_EQ(interned.dependencyRecordings(), plain.dependencyRecordings());
    }
}

// Reading a key and recording it in one step gives what reading it and then recording it gives,
// with or without a key table: the value seen, or none and no dependency (also none of one
// recorded before).
TEST(ContextTest, RecordedValueIsWhatIsReadAndThenRecorded)
{
    struct Row {
        const char *name;
        Dictionary data;
        std::function<void(Context &)> before;
    };
    const Dictionary withPrecision{{"var_x", str("data")}, {"precision", IsEquatable(qint64{3})}};
    const Dictionary withoutPrecision{{"var_x", str("data")}};
    const Row rows[] = {
        {"present", withPrecision, [](Context &) {}},
        {"absent", withoutPrecision, [](Context &) {}},
        {"absent, recorded before", withoutPrecision,
         [](Context &c) { c.addDependencyOn("precision", str("given")); }},
        {"present, recorded as absent before", withPrecision,
         [](Context &c) { c.addDependencyOnAbsence(u"precision"); }},
        {"present among many", withPrecision,
         [](Context &c) {
             for (int i = 0; i < 20; ++i)
                 c.addDependencyOnAbsence(QStringLiteral("var_w%1").arg(i));
         }},
    };
    const QString key = Context::precisionKey;
    for (const Row &row : rows) {
        // Each row runs both without and with a key table.
        for (const bool interned : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (interned ? ", interned" : ""));
            // A new table per run, so both contexts of a run share it and nothing carries over
            // from earlier runs.
            KeyTable table;
            Context oneStep(row.data);
            Context twoSteps(row.data);
            if (interned) {
                oneStep.setKeyTable(&table);
                twoSteps.setKeyTable(&table);
            }
            row.before(oneStep);
            row.before(twoSteps);
            // The hash of the key is computed up front and passed in alongside the key.
            const IsEquatable read = oneStep.recordedValue(key, Dictionary::hashOf(key));
            const IsEquatable expected = twoSteps.value(key);
            twoSteps.addDependencyOn(key);
            EXPECT_TRUE(read.isSameKind(expected));
            // When the key is absent, only the kind of the value is compared.
            EXPECT_TRUE(expected.isNone() || read.isEqual(expected));
            ASSERT_EQ(oneStep.dependencies().keys(), twoSteps.dependencies().keys());
            for (auto a = oneStep.dependencies().cbegin(), e = twoSteps.dependencies().cbegin();
                 e != twoSteps.dependencies().cend(); ++a, ++e) {
                EXPECT_TRUE(a.value().isSameKind(e.value())) << e.key().toStdString();
                EXPECT_TRUE(a.value().isEqual(e.value())) << e.key().toStdString();
            }
            EXPECT_EQ(oneStep.dependencyRecordings(), twoSteps.dependencyRecordings());
        }
    }
}

// Taking the dependencies gives those recorded and those added to be merged, in their order,
// and leaves the context with none.
TEST(ContextTest, TakenDependenciesIncludeMergedOnesAndLeaveNone)
{
    KeyTable table;
    Context context(Dictionary{{"var_x", str("data")}});
    // With a key table set, dependencies are recorded through key ids.
    context.setKeyTable(&table);
    context.addDependencyOnAbsence(u"var_x");
    // "var_y" is only added for merging; it is never recorded directly.
    context.addDependencies(Dictionary{{"var_y", str("merged")}});
    const Dictionary taken = context.takeDependencies();
    // The keys come back in order: the recorded one first, then the merged one.
    ASSERT_EQ(taken.keys(), QStringList({"var_x", "var_y"}));
    EXPECT_TRUE(taken.value("var_x").isEqual(str("data")));
    EXPECT_TRUE(taken.value("var_y").isEqual(str("merged")));
    // Taking leaves the context with no dependencies.
    EXPECT_TRUE(context.dependencies().isEmpty());
    context.addDependencyOnAbsence(u"var_z");
    // Recording after a take starts from empty, so only "var_z" is present.
    EXPECT_EQ(context.dependencies().keys(), QStringList({"var_z"}));
    EXPECT_EQ(taken.size(), 2);
}
