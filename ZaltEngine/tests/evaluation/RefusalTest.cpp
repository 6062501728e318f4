#include "Reading/Refusal.h"

#include <gtest/gtest.h>

using namespace zalt;

// A refusal's reason reads back from the refusal, also where it names what it is about.
TEST(Refusal, ReasonReadsBackFromTheRefusal)
{
    for (int i = 0; i <= static_cast<int>(Refusal::UnknownFunction); ++i) {
        const auto reason = static_cast<Refusal>(i);
        SCOPED_TRACE(refusalText(reason).toStdString());
        EXPECT_EQ(refusalOf(refused(reason)), reason);
    }
    const struct {
        Value refusal;
        Refusal reason;
    } rows[] = {
        {refused(Refusal::UnknownPlace, {u"Atlantis"}), Refusal::UnknownPlace},
        {refused(Refusal::UnknownUnit, {u"line 2 (a length)"}), Refusal::UnknownUnit},
        {refused(Refusal::TotalOfTwoKinds, {u"12", u"a length", u"plain numbers"}), Refusal::TotalOfTwoKinds},
        {refused(Refusal::UnreadMark, {u"%"}), Refusal::UnreadMark},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(refusalReason(row.refusal)->toString().toStdString());
        EXPECT_EQ(refusalOf(row.refusal), row.reason);
    }
}

TEST(Refusal, NoOtherValueHasAReason)
{
    for (const Value &value : {Value(), Value::fromError(QStringLiteral("values side by side!")),
                               Value::fromError(QStringLiteral("place found: Rome")),
                               Value::fromError(QStringLiteral("line 2 does not add to plain numbers"))})
        EXPECT_EQ(refusalOf(value), std::nullopt)
            << refusalReason(value).value_or(u"").toString().toStdString();
}
