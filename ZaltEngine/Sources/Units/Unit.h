#pragma once

#include "Units/ValueConverter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zalt {

// One unit of measure or currency: its identifier, the phrases that name it in typed text,
// how it relates to the base unit of its category (a ratio, or a pair of converters), its
// display format and its symbols.
//
// Registration (UnitRegistrar::add) puts it into the unit manager (phrases, symbols, format)
// and the unit converter (ratio and converters). A copy shares the converters, which are
// stateless; everything else is copied.
class Unit {
public:
    // The ten fields in order. `format` holds one "%@" for the number, or is a text shown
    // after the number and a blank. `baseRatio` is how many base units one of this unit is;
    // a base unit names itself as `baseUnitId` and has no ratio; no `baseUnitId` means the
    // unit cannot be converted.
    Unit(QString id, std::optional<QStringList> phrases, std::optional<Decimal> baseRatio,
         std::optional<QString> baseUnitId, std::optional<QString> format, bool isSiUnit,
         std::optional<QString> internationalSymbol, std::optional<QString> localizedSymbol,
         std::shared_ptr<ValueConverter> toBaseValueConverter,
         std::shared_ptr<ValueConverter> fromBaseValueConverter);

    const QString &id() const { return m_id; }
    void setId(QString id) { m_id = std::move(id); }
    const std::optional<QStringList> &phrases() const { return m_phrases; }
    void setPhrases(std::optional<QStringList> phrases) { m_phrases = std::move(phrases); }
    const std::optional<Decimal> &baseRatio() const { return m_baseRatio; }
    void setBaseRatio(std::optional<Decimal> ratio) { m_baseRatio = ratio; }
    const std::optional<QString> &baseUnitId() const { return m_baseUnitId; }
    void setBaseUnitId(std::optional<QString> id) { m_baseUnitId = std::move(id); }
    const std::optional<QString> &format() const { return m_format; }
    void setFormat(std::optional<QString> format) { m_format = std::move(format); }
    bool isSiUnit() const { return m_isSiUnit; }
    const std::optional<QString> &internationalSymbol() const { return m_internationalSymbol; }
    void setInternationalSymbol(std::optional<QString> symbol) { m_internationalSymbol = std::move(symbol); }
    const std::optional<QString> &localizedSymbol() const { return m_localizedSymbol; }
    void setLocalizedSymbol(std::optional<QString> symbol) { m_localizedSymbol = std::move(symbol); }
    const std::shared_ptr<ValueConverter> &toBaseValueConverter() const { return m_toBaseValueConverter; }
    void setToBaseValueConverter(std::shared_ptr<ValueConverter> c) { m_toBaseValueConverter = std::move(c); }
    const std::shared_ptr<ValueConverter> &fromBaseValueConverter() const { return m_fromBaseValueConverter; }
    void setFromBaseValueConverter(std::shared_ptr<ValueConverter> c)
    {
        m_fromBaseValueConverter = std::move(c);
    }

    // A new unit with every field copied; the converters are the same objects.
    Unit copy() const { return *this; }

    // "Unit: {", one tab-indented line per present field ("id: m", "phrases: [...]", ...;
    // "isSiUnit:" always), then "}".
    QString description() const;

private:
    QString m_id;
    std::optional<QStringList> m_phrases;
    std::optional<Decimal> m_baseRatio;
    std::optional<QString> m_baseUnitId;
    std::optional<QString> m_format;
    bool m_isSiUnit = false;
    std::optional<QString> m_internationalSymbol;
    std::optional<QString> m_localizedSymbol;
    std::shared_ptr<ValueConverter> m_toBaseValueConverter;
    std::shared_ptr<ValueConverter> m_fromBaseValueConverter;
};

} // namespace zalt
