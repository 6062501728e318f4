#pragma once

// A calculator set up once per test suite, in the en_US locale, for the unit and formatting
// tests.
#include "Calculator/Calculator.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"
#include "Units/UnitRegistrar.h"
#include "ZaltEngine/IsEquatable.h"
#include "support/TextPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace zalttest {

using namespace zalt;

inline Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

inline Value quantity(const char *number, const QString &unit)
{
    return Value::fromDecimal(dec(number)).with(IsEquatable(unit), keys::unit);
}

inline Value operation(const char *id)
{
    return Value().with(IsEquatable(QString::fromLatin1(id)), keys::operation);
}

class UnitsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        previousLocale = new QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        calculator = new std::shared_ptr<Calculator>(std::make_shared<Calculator>());
        (*calculator)->initialize();
    }
    static void TearDownTestSuite()
    {
        delete calculator;
        calculator = nullptr;
        QLocale::setDefault(*previousLocale);
        delete previousLocale;
        previousLocale = nullptr;
    }

    static Calculator &calc() { return **calculator; }

    // The unit the whole of `phrase` names, as the unit extractor would find it in a line;
    // empty when it names none or only part of it.
    static std::optional<QString> unitNamed(const QString &phrase)
    {
        const QList<PhraseMatch<QString>> matches = calc().unitManager().phraseDetector().detect(phrase);
        if (matches.size() != 1 || matches.front().range.lower != 0 ||
            matches.front().range.upper != phrase.size())
            return std::nullopt;
        return matches.front().object;
    }

    static std::optional<Value> convert(const Value &value, const QString &unit)
    {
        Context context;
        return calc().unitConverter().convert(value, unit, context);
    }

    inline static std::shared_ptr<Calculator> *calculator = nullptr;
    inline static QLocale *previousLocale = nullptr;
};

} // namespace zalttest
