#include "Core/DecimalParser.h"

#include "ZaltEngine/StringUtilities.h"

#include <QVarLengthArray>

#include <unicode/unum.h>

#include <algorithm>

namespace zalt {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A plain or exponent number with "." as the point: [+-] digits [. digits] [e [+-] digits],
// where either side of the point may be empty but not both.
bool isNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

} // namespace

namespace {

// The characters a number literal keeps under `locale`: signs, digits, exponent letters and
// the locale's decimal separator.
QString keptCharacters(const QLocale &locale)
{
    return QStringLiteral("+-0123456789eE") + locale.decimalPoint();
}

// How many digits a group above the thousands holds in `locale`: 2 where it groups as en_IN
// does ("1,00,000"), else 3.
int secondaryGroupOf(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *format =
        unum_open(UNUM_DECIMAL, nullptr, 0, locale.name().toLatin1().constData(), nullptr, &status);
    if (U_FAILURE(status)) {
        if (format)
            unum_close(format);
        return 3;
    }
    const int32_t size = unum_getAttribute(format, UNUM_SECONDARY_GROUPING_SIZE);
    unum_close(format);
    return size > 0 ? size : 3;
}

// "’" (U+2019) is the mark de_CH writes results with.
bool isGroupingMark(QChar c)
{
    return c == u'.' || c == u',' || c == u'_' || c == u'\u2019';
}

} // namespace

bool DecimalParser::marksGroupDigits(QStringView text, QStringView decimalSeparator, int secondaryGroup)
{
    qsizetype exponent = 0;
    while (exponent < text.size() && text[exponent] != u'e' && text[exponent] != u'E')
        ++exponent;
    const QStringView mantissa = text.first(exponent);
    const qsizetype point = decimalSeparator.isEmpty() ? -1 : mantissa.indexOf(decimalSeparator);
    if (point >= 0) {
        const QStringView fraction = mantissa.sliced(point + decimalSeparator.size());
        if (std::any_of(fraction.begin(), fraction.end(),
                        [&](QChar c) { return isGroupingMark(c) && decimalSeparator != QStringView(&c, 1); }))
            return false;
    }
    // The sizes of the groups before the decimal separator: the first, those between, the last.
    int marks = 0;
    int first = 0;
    int current = 0;
    bool leadingZero = false;
    bool betweenOfThree = true;
    bool betweenOfSecondary = true;
    for (const QChar c : point < 0 ? mantissa : mantissa.first(point)) {
        if (c.isDigit()) {
            if (marks == 0 && current == 0)
                leadingZero = c.digitValue() == 0;
            ++current;
        } else if (isGroupingMark(c)) {
            if (marks == 0) {
                first = current;
            } else {
                betweenOfThree = betweenOfThree && current == 3;
                betweenOfSecondary = betweenOfSecondary && current == secondaryGroup;
            }
            ++marks;
            current = 0;
        }
    }
    if (marks == 0)
        return true;
    if (current != 3 || first == 0 || leadingZero)
        return false;
    return (betweenOfThree && first <= 3) || (betweenOfSecondary && first <= secondaryGroup);
}

DecimalParser::DecimalParser(const QLocale &locale)
    : m_locale(locale), m_groupsWithPoint(locale.groupSeparator() == u"."),
      m_decimalPoint(locale.decimalPoint()), m_keptCharacters(keptCharacters(locale)),
      m_simpleDecimalPoint(m_decimalPoint.size() == 1 && m_decimalPoint.at(0).unicode() < 0x300 &&
                                   m_decimalPoint != u"\r" && m_decimalPoint != u"\n"
                               ? m_decimalPoint.at(0).unicode()
                               : 0),
      m_secondaryGroup(secondaryGroupOf(locale))
{
}

const QLocale &DecimalParser::enUSLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

std::shared_ptr<DecimalParser> DecimalParser::enUSParser()
{
    return std::make_shared<DecimalParser>(enUSLocale());
}

bool DecimalParser::readsPointAsDecimal(QStringView text) const
{
    // A plain scan: a view's search for one character goes through its search for a string.
    return !m_groupsWithPoint && std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'.'; });
}

bool DecimalParser::groupsDigits(QStringView text) const
{
    return marksGroupDigits(text, readsPointAsDecimal(text) ? QStringView(u".") : QStringView(m_decimalPoint),
                            m_secondaryGroup);
}

platform::Decimal DecimalParser::decimalNumberFromString(QStringView text) const
{
    if (!groupsDigits(text))
        return platform::Decimal::notANumber();
    const bool pointIsDecimal = readsPointAsDecimal(text);
    // Below U+0300 every unit is a character of its own, so keeping the number's characters
    // is a filter over the units (what `parse` does then too), done here into a buffer.
    const char16_t point = pointIsDecimal ? u'.' : m_simpleDecimalPoint;
    if (point != 0) {
        QVarLengthArray<char16_t, 64> kept;
        bool simple = true;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x300) {
                simple = false;
                break;
            }
            if (u == point)
                kept.append(u'.');
            else if ((u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'e' || u == u'E')
                kept.append(u);
        }
        if (simple) {
            const QStringView number(kept.constData(), kept.size());
            return isNumber(number) ? platform::Decimal::fromString(number) : platform::Decimal::notANumber();
        }
    }
    const QString string = text.toString();
    return parse(string, pointIsDecimal ? enUSLocale() : m_locale);
}

platform::Decimal DecimalParser::parse(const QString &text, const QLocale &locale) const
{
    if (std::optional<platform::Decimal> cached = m_cache.get(text))
        return *cached;
    // The locale's own separators are read once; QLocale builds them anew on every call.
    static const QString enUSPoint = enUSLocale().decimalPoint();
    static const QString enUSKept = keptCharacters(enUSLocale());
    const bool own = locale == m_locale;
    const bool enUS = !own && locale == enUSLocale();
    const QString separator = own ? m_decimalPoint : enUS ? enUSPoint : locale.decimalPoint();
    QString kept = stringWithCharactersFromString(text, own    ? m_keptCharacters
                                                        : enUS ? enUSKept
                                                               : keptCharacters(locale));
    if (separator != u".")
        kept.replace(separator, QStringLiteral("."));
    const platform::Decimal number =
        isNumber(kept) ? platform::Decimal::fromString(kept) : platform::Decimal::notANumber();
    m_cache.set(text, number);
    return number;
}

} // namespace zalt
