#include "DecimalParser.h"

#include "ZaltEngine/StringUtilities.h"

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

DecimalParser::DecimalParser(const QLocale &locale) : m_locale(locale)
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

platform::Decimal DecimalParser::decimalNumberFromString(const QString &text) const
{
    if (m_locale.groupSeparator() != u"." && text.contains(u'.'))
        return parse(text, enUSLocale());
    return parse(text, m_locale);
}

platform::Decimal DecimalParser::parse(const QString &text, const QLocale &locale) const
{
    if (std::optional<platform::Decimal> cached = m_cache.get(text))
        return *cached;
    const QString separator = locale.decimalPoint();
    QString kept = stringWithCharactersFromString(text, QStringLiteral("+-0123456789eE") + separator);
    if (separator != u".")
        kept.replace(separator, QStringLiteral("."));
    const platform::Decimal number =
        isNumber(kept) ? platform::Decimal::fromString(kept) : platform::Decimal::notANumber();
    m_cache.set(text, number);
    return number;
}

} // namespace zalt
