// Every line of the shipped samples and typing demos that is meant to compute shows a result
// when rates are known, and without rates shows either that same result or nothing: never a
// number that only looks right (an amount relabelled into a currency it was not converted to).
#include "DemoPlayer.h"

#include "Calculator/Calculator.h"
#include "Interface/DocumentReport.h"
#include "Platform/Clock.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <mutex>

using namespace zaltapp;

namespace {

struct Document {
    QString name;
    QString text;
};

// The texts a typing demo leaves in the calculator: one each time it empties it, and the last.
QList<QString> typedTexts(const DemoScript &script)
{
    QList<QString> texts;
    QString text;
    qsizetype caret = 0;
    for (const DemoStep &step : script.steps()) {
        switch (step.kind) {
        case DemoStep::Kind::insert:
            text.insert(caret, step.text);
            caret += step.text.size();
            break;
        case DemoStep::Kind::deleteBackward:
            if (caret > 0)
                text.remove(--caret, 1);
            break;
        case DemoStep::Kind::clear:
            if (!text.isEmpty())
                texts.append(text);
            text.clear();
            caret = 0;
            break;
        case DemoStep::Kind::select:
            caret = std::clamp<qsizetype>(step.location, 0, text.size());
            break;
        case DemoStep::Kind::pause:
            break;
        }
    }
    if (!text.isEmpty())
        texts.append(text);
    return texts;
}

QList<Document> shippedDocuments()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QList<Document> documents = {
        {"welcome", zalt::ZaltEngine::welcomeSample()},
        {"general sample", DemoPlayer::localizedText(QStringLiteral("sample.general"), english)},
        {"general demo", DemoPlayer::localizedText(QStringLiteral("demo"), english)},
        {"conversion", DemoPlayer::sampleText(DemoPlayer::Sample::conversion)},
        {"sum", DemoPlayer::sampleText(DemoPlayer::Sample::sum)},
        {"dates", DemoPlayer::sampleText(DemoPlayer::Sample::dates)},
        {"variables", DemoPlayer::sampleText(DemoPlayer::Sample::variables)},
        {"functions", DemoPlayer::sampleText(DemoPlayer::Sample::functions)},
        {"css", DemoPlayer::sampleText(DemoPlayer::Sample::css)},
    };
    const std::pair<const char *, DemoScript> scripts[] = {
        {"site demo", DemoPlayer::siteDemoScript()},
        {"css demo", DemoPlayer::cssDemoScript()},
        {"date demo", DemoPlayer::dateDemoScript()},
    };
    for (const auto &[name, script] : scripts) {
        for (const QString &text : typedTexts(script))
            documents.append({QString::fromLatin1(name), text});
    }
    return documents;
}

// Whether a line asks for a result: it has a number, a unit, a function or a variable. Headers,
// comments, labels alone and prose do not.
bool meantToCompute(const zalt::AttributedText &text)
{
    for (const zalt::AttributedTextElement &piece : text.elements()) {
        const std::optional<QString> &type = piece.type();
        if (type && (*type == zalt::AttributedText::numberAttributeName ||
                     *type == zalt::AttributedText::unitAttributeName ||
                     *type == zalt::AttributedText::functionAttributeName ||
                     *type == zalt::AttributedText::variableAttributeName))
            return true;
    }
    return false;
}

class SampleLinesTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Each document's displayed results, line by line, with or without the test rates.
    static QList<QStringList> results(const QList<Document> &documents, bool withRates)
    {
        zalt::ZaltEngineOptions options;
        options.clock =
            std::make_shared<platform::FixedClock>(platform::Date::fromUnixTime(1774684800),
                                                   QTimeZone("Europe/Berlin")); // 2026-03-28 09:00
        auto calculator = std::make_shared<zalt::Calculator>(options);
        calculator->initialize();
        if (withRates) {
            for (const auto &[file, crypto] :
                 {std::pair{"rates.json", false}, std::pair{"coins.json", true}}) {
                QString error;
                EXPECT_TRUE(zalt::installRatesFile(*calculator, QStringLiteral(ZALT_FEEDS_DIR "/") + file,
                                                   crypto, &error))
                    << error.toStdString();
            }
        }
        // The places of the date demo, as the place-name service would have found them.
        zalt::Context &global = calculator->context();
        {
            std::lock_guard lock(calculator->engineLock());
            for (const auto &[place, zone] :
                 {std::pair{"Boston", "America/New_York"}, std::pair{"Manchester", "Europe/London"},
                  std::pair{"Seoul", "Asia/Seoul"}, std::pair{"London", "Europe/London"}})
                global.setValue(zalt::Context::geoNamePrefix + QString::fromLatin1(place),
                                QString::fromLatin1(zone));
        }

        QList<QStringList> shown;
        for (const Document &document : documents) {
            std::lock_guard lock(calculator->engineLock());
            const zalt::Calculator::MultilineResult result =
                calculator->calculate(document.text, std::make_shared<zalt::Context>());
            QStringList lines;
            for (const zalt::CalculatorResult &line : result.lines) {
                const QString value = line.formattedValue.regular().value_or(QString());
                lines.append(meantToCompute(line.formattedString)
                                 ? (value.isEmpty() ? QStringLiteral("<none>") : value)
                                 : QString());
            }
            shown.append(lines);
        }
        calculator->stop();
        return shown;
    }
};

} // namespace

TEST_F(SampleLinesTest, EveryLineMeantToComputeShowsAResult)
{
    const QList<Document> documents = shippedDocuments();
    const QList<QStringList> withRates = results(documents, true);
    const QList<QStringList> withoutRates = results(documents, false);
    ASSERT_EQ(withRates.size(), documents.size());
    for (qsizetype d = 0; d < documents.size(); ++d) {
        const QStringList lines = documents.at(d).text.split(QLatin1Char('\n'));
        ASSERT_EQ(withRates.at(d).size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE((documents.at(d).name + QStringLiteral(": ") + lines.at(i)).toStdString());
            EXPECT_NE(withRates.at(d).at(i), QStringLiteral("<none>"));
            // Without rates a line may have nothing to show, but never something else.
            const QString alone = withoutRates.at(d).at(i);
            if (alone != QStringLiteral("<none>")) {
                EXPECT_EQ(alone, withRates.at(d).at(i));
            }
        }
    }
}
