#include "Formatting/DecimalUnitValueFormatter.h"

#include "Core/CharacterBoundaries.h"
#include "Formatting/ZaltEngineNumberFormatter.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"

#include <algorithm>
#include <cmath>

namespace zalt {

namespace {

using NumeralSystem = ZaltEngineNumberFormatter::NumeralSystem;

constexpr qsizetype kShortLength = 8;
constexpr int kDefaultPrecision = 2;
const QString kPlaceholder = QStringLiteral("%@");

// The number of user-perceived characters of `text`.
qsizetype characterCount(const QString &text)
{
    CharacterBoundaries boundaries(text);
    qsizetype count = 0;
    for (qsizetype position = 0; position < text.size(); position = boundaries.next(position))
        ++count;
    return count;
}

// Whether `text` is at most `limit` user-perceived characters long.
bool fits(const QString &text, qsizetype limit)
{
    // A character is at least one code unit.
    return text.size() <= limit || characterCount(text) <= limit;
}

std::optional<NumeralSystem> numeralSystem(const Value &value)
{
    const QString *system = value.string(keys::nsystem);
    if (!system)
        return std::nullopt;
    if (*system == u"hex")
        return NumeralSystem::hexadecimal;
    if (*system == u"oct")
        return NumeralSystem::octal;
    if (*system == u"bin")
        return NumeralSystem::binary;
    if (*system == u"sci")
        return NumeralSystem::scientific;
    return std::nullopt;
}

// 12.5 in a currency shows 12.50: a currency amount with exactly one fraction digit. Where cents
// fit the precision, the digits are counted on the amount as it will be shown, so a converted
// 18.39999… (shown 18.40) gets its cents too instead of a lone tenth. Below two digits the amount
// is taken as it is: a typed 12.5 keeps its cents even at precision 0.
bool needsCents(const Decimal &number, int maxFraction, const QString *unit, const UnitConverter &converter)
{
    if (!unit || !converter.isCurrency(*unit))
        return false;
    const Decimal shown =
        maxFraction >= 2 ? number.rounded(maxFraction, platform::RoundingMode::Plain) : number;
    const QStringList pieces = shown.toString().split(u'.');
    return pieces.size() >= 2 && pieces.at(1).size() == 1;
}

// Whether `magnitude` has more whole digits than a decimal computes: 1E38 or more.
bool holdsMoreWholeDigitsThanComputed(const Decimal &magnitude)
{
    static const Decimal computedWhole = Decimal::fromString(u"1e38");
    return magnitude >= computedWhole;
}

// How many significant digits the display gives `magnitude` (not zero) at most: in scientific
// form one before the point and `maxFraction` + 1 after it, in plain form those from its leading
// digit down to the last fraction digit.
int digitsDisplayed(const Decimal &magnitude, int maxFraction, bool scientific)
{
    if (scientific)
        return maxFraction + 2;
    const int leading = static_cast<int>(std::floor(std::log10(magnitude.toDouble())));
    return std::max(1, leading + maxFraction + 1);
}

} // namespace

DecimalUnitValueFormatter::DecimalUnitValueFormatter(ZaltEngineNumberFormatter &numberFormatter,
                                                     UnitManager &unitCollection,
                                                     UnitConverter &unitConverter)
    : m_numberFormatter(numberFormatter), m_unitCollection(unitCollection), m_unitConverter(unitConverter)
{
}

QString DecimalUnitValueFormatter::applyFormat(const QString &format, const QString &number)
{
    // Most values show their number alone, or with a unit after it.
    if (format == kPlaceholder)
        return number;
    QString text;
    text.reserve(format.size() + number.size());
    const QStringView chars(format);
    qsizetype copied = 0;
    for (qsizetype i = format.indexOf(u'%'); i >= 0 && i + 1 < format.size(); i = format.indexOf(u'%', i)) {
        const QChar next = format.at(i + 1);
        if (next != u'@' && next != u'%') {
            ++i;
            continue;
        }
        text.append(chars.mid(copied, i - copied));
        if (next == u'@')
            text.append(number);
        else
            text.append(u'%');
        i += 2;
        copied = i;
    }
    text.append(chars.mid(copied));
    return text;
}

std::optional<FormattedValue> DecimalUnitValueFormatter::format(const Value &value, Context &context)
{
    const Decimal *number = value.decimal();
    if (!number || number->isNaN())
        return std::nullopt;

    // Read and recorded in one look-up: every line that shows a number reads it.
    static const uint32_t precisionHash = Dictionary::hashOf(Context::precisionKey);
    const IsEquatable precision = context.recordedValue(Context::precisionKey, precisionHash);
    const int maxFraction = precision.integer()
                                ? static_cast<int>(std::clamp<qint64>(*precision.integer(), 0, 999))
                                : kDefaultPrecision;
    const QString *unit = value.unit();
    const int minFraction = needsCents(*number, maxFraction, unit, m_unitConverter) ? 2 : 0;

    const bool negative = number->isNegative();
    const Decimal magnitude = decimals::abs(*number);
    std::optional<QString> numberText;
    bool scientific = false;
    // A value of 39 whole digits or more, which the decimal's 38 do not hold, shows in scientific
    // form in every numeral system: written out, its digits past the 38th would show zeros (or
    // hexadecimal digits) that were never computed ("2^130", "2^130 in hex").
    const std::optional<NumeralSystem> system =
        holdsMoreWholeDigitsThanComputed(magnitude) ? NumeralSystem::scientific : numeralSystem(value);
    if (system) {
        numberText = m_numberFormatter.stringFrom(magnitude, *system, maxFraction, minFraction);
        scientific = *system == NumeralSystem::scientific;
    }
    // A value too small for the fraction digits is no zero: shown as 0 it would read as nothing
    // at all ("1 mm in km"), so it keeps its digits in scientific form instead.
    else if (!magnitude.isZero() && magnitude.rounded(maxFraction, platform::RoundingMode::Plain).isZero()) {
        numberText =
            m_numberFormatter.stringFrom(magnitude, NumeralSystem::scientific, maxFraction, minFraction);
        scientific = true;
    }
    if (!numberText) {
        numberText =
            m_numberFormatter.stringFrom(magnitude, NumeralSystem::decimal, maxFraction, minFraction);
        scientific = false;
    }
    if (!numberText)
        return std::nullopt;
    // A number that holds fewer digits than the display gives it (one rounded at the decimal's
    // floor) is not shown: the digits past those it holds would be made up. The short form may
    // give it up to four in scientific form.
    if (number->heldDigits() < Decimal::kMaxDigits &&
        number->heldDigits() < std::max(digitsDisplayed(magnitude, maxFraction, scientific), 4))
        return std::nullopt;

    QString format = kPlaceholder;
    if (unit) {
        if (const std::optional<QString> unitFormat = m_unitCollection.format(*unit))
            format = unitFormat->contains(kPlaceholder) ? *unitFormat : kPlaceholder + u' ' + *unitFormat;
    }
    const QString sign = negative ? QStringLiteral("-") : QString();
    const QString regular = sign + applyFormat(format, *numberText);

    // The short text keeps the unit and the sign: without them a short form reads as another
    // value. Only a shorter number makes it shorter.
    QString shortText = regular;
    if (!fits(regular, kShortLength)) {
        // ICU gives a scientific text for every number; without one the regular text stays.
        if (const std::optional<QString> scientific =
                m_numberFormatter.stringFrom(magnitude, NumeralSystem::scientific, 2, 0)) {
            const QString shorter = sign + applyFormat(format, *scientific);
            if (characterCount(shorter) < characterCount(regular))
                shortText = shorter;
        }
    }
    return FormattedValue(regular, shortText);
}

} // namespace zalt
