/*
 * Stores a unit's attributes as given and prints them as multi-line text. description writes each
 * present attribute as a tab-indented "label value" line and skips absent optionals; id and
 * isSiUnit always appear. Helpers render the phrases as a quoted list and each converter as its
 * demangled class name.
 */
#include "Units/Unit.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace zalt {

namespace {

// The class name of a converter, as its printed form.
QString printedForm(const ValueConverter &converter)
{
    const char *mangled = typeid(converter).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer. On failure status is nonzero and the mangled name
    // is printed instead. free of a null pointer does nothing, so both paths end with the same
    // free.
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

QString quotedList(const QStringList &phrases)
{
    QStringList quoted;
    quoted.reserve(phrases.size());
    for (const QString &phrase : phrases) {
        QString escaped = phrase;
        // Backslashes are escaped before quotes. The reverse order would double the backslash
        // added for each quote, and a"b would come out as a\\"b instead of a\"b.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted.append(u'"' + escaped + u'"');
    }
    // Example: the phrases metre and m give ["metre", "m"], and an empty list gives [].
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

Unit::Unit(QString id, std::optional<QStringList> phrases, std::optional<Decimal> baseRatio,
           std::optional<QString> baseUnitId, std::optional<QString> format, bool isSiUnit,
           std::optional<QString> internationalSymbol, std::optional<QString> localizedSymbol,
           std::shared_ptr<ValueConverter> toBaseValueConverter,
           std::shared_ptr<ValueConverter> fromBaseValueConverter)
    : m_id(std::move(id)), m_phrases(std::move(phrases)), m_baseRatio(baseRatio),
      m_baseUnitId(std::move(baseUnitId)), m_format(std::move(format)), m_isSiUnit(isSiUnit),
      m_internationalSymbol(std::move(internationalSymbol)), m_localizedSymbol(std::move(localizedSymbol)),
      m_toBaseValueConverter(std::move(toBaseValueConverter)),
      m_fromBaseValueConverter(std::move(fromBaseValueConverter))
{
}

QString Unit::description() const
{
    QString text = QStringLiteral("Unit: {\n");
    // A printed form of several lines keeps every line indented.
    const auto add = [&text](const QString &label, const QString &printed) {
        // Only the first line carries the label; each later line gets just the tab, so a value
        // with newlines stays indented inside the braces.
        const QStringList lines = printed.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            text += u'\t' + (i == 0 ? label + u' ' : QString()) + lines.at(i) + u'\n';
    };
    add(QStringLiteral("id:"), m_id);
    if (m_phrases)
        add(QStringLiteral("phrases:"), quotedList(*m_phrases));
    if (m_baseRatio)
        add(QStringLiteral("baseRatio:"), m_baseRatio->toString());
    if (m_baseUnitId)
        add(QStringLiteral("baseUnitId:"), *m_baseUnitId);
    if (m_format)
        add(QStringLiteral("format:"), *m_format);
    add(QStringLiteral("isSiUnit:"), m_isSiUnit ? QStringLiteral("true") : QStringLiteral("false"));
    if (m_internationalSymbol)
        add(QStringLiteral("internationalSymbol:"), *m_internationalSymbol);
    if (m_localizedSymbol)
        add(QStringLiteral("localizedSymbol:"), *m_localizedSymbol);
    if (m_toBaseValueConverter)
        add(QStringLiteral("toBaseValueConverter:"), printedForm(*m_toBaseValueConverter));
    if (m_fromBaseValueConverter)
        add(QStringLiteral("fromBaseValueConverter:"), printedForm(*m_fromBaseValueConverter));
    // The closing brace follows the last line's newline, unindented and with no trailing newline.
    return text + u'}';
}

} // namespace zalt
