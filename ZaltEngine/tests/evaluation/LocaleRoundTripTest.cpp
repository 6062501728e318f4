// What the calculator writes, it reads: in every locale it writes numbers in, a result typed back
// (or pasted) is the same number, alone and in a calculation.
#include "ShownLinesFixture.h"

using namespace zalt;

namespace {

class LocaleRoundTrip : public zalt::testing::ShownLinesTest {};

} // namespace

TEST_F(LocaleRoundTrip, AWrittenResultReadsBackAsTheSameNumber)
{
    // Values made without a separator of any locale, so that each reads alike everywhere.
    const char *const values[] = {
        "1000",         "1450 + 1/2", "1234567 + 89/100", "0 - 98765 - 1/4", "10000",         "123456789012",
        "100000 * 100", "1/8",        "0 - 1000000",      "2 ^ 70",          "1000 + 1/1000",
    };
    const char *const locales[] = {"en_US", "en_GB", "en_IN", "de_DE", "de_CH", "de_AT", "fr_FR",
                                   "fr_CH", "es_ES", "it_IT", "it_CH", "nl_NL", "pt_BR", "sv_SE"};
    for (const char *name : locales) {
        const InLocale locale{QLocale(QString::fromLatin1(name))};
        for (const char *value : values) {
            const QString made = QString::fromLatin1(value);
            const QString written = shown(made);
            SCOPED_TRACE(std::string(name) + ": " + value + " written as " + written.toStdString());
            ASSERT_FALSE(written.isEmpty());
            EXPECT_EQ(shown(written), written);
            EXPECT_EQ(shown(written + QStringLiteral(" + 1")), shown(made + QStringLiteral(" + 1")));
        }
    }
}
