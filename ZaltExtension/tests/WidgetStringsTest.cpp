// The widget's string table "ZaltExtension".
#include "WidgetStrings.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using zaltextension::localizedString;

TEST(WidgetStringsTest, LooksUpByEnglishTextInTheLocalesLanguages)
{
    zalttest::application();
    struct Row {
        const char *key;
        QLocale locale;
        const char *expected;
    };
    // The key is the English text. C and en_GB return it as is, de_CH and fr_FR get their
    // language's text, and ja_JP or an unknown key fall back to the key.
    const Row rows[] = {
        {"Open Zalt", QLocale::c(), "Open Zalt"},
        {"Open Zalt", QLocale(QStringLiteral("en_GB")), "Open Zalt"},
        {"Open Zalt", QLocale(QStringLiteral("de_CH")), "Zalt öffnen"},
        {"Clear", QLocale(QStringLiteral("fr_FR")), "Effacer"},
        {"Clear", QLocale(QStringLiteral("ja_JP")), "Clear"},
        {"Not in the table", QLocale(QStringLiteral("de_DE")), "Not in the table"},
    };
    for (const Row &row : rows) {
        // Names the row by key and locale name, for example "Clear fr_FR".
        SCOPED_TRACE(std::string(row.key) + " " + row.locale.name().toStdString());
        EXPECT_EQ(localizedString(QString::fromUtf8(row.key), "test", row.locale),
                  QString::fromUtf8(row.expected));
    }
}
