// The built-in units: ten groups registered in a fixed order (a phrase registered later
// replaces an earlier one), with their SI- and IEC-prefixed, squared and cubed forms.
#include "Units/UnitCatalogue.h"

#include "Core/EngineLog.h"
#include "Core/Localizer.h"
#include "Units/TemperatureConverters.h"
#include "Units/TimeCounts.h"
#include "Units/UnitManager.h"
#include "Units/UnitRegistrar.h"

#include <span>

namespace zalt {

namespace {

constexpr platform::RoundingBehavior kEngine = platform::RoundingBehavior::engine();
const QString kPlaceholder = QStringLiteral("%@");

// How many base units one unit is.
struct Ratio {
    enum Kind { None, Exact, Double, Seconds } kind = None;
    const char16_t *text = nullptr;        // Exact: the decimal text, read exactly
    double number = 0;                     // Double: through Decimal::fromDouble
    const Decimal &(*seconds)() = nullptr; // Seconds: a shared TimeCounts constant
};

constexpr Ratio noRatio{};
constexpr Ratio exact(const char16_t *text)
{
    return {Ratio::Exact, text, 0, nullptr};
}
constexpr Ratio fromDouble(double number)
{
    return {Ratio::Double, nullptr, number, nullptr};
}
constexpr Ratio seconds(const Decimal &(*count)())
{
    return {Ratio::Seconds, nullptr, 0, count};
}

enum Flag : unsigned {
    Si = 1u << 0,                    // symbols from the string table
    KeepCase = 1u << 1,              // phrases not lower-cased
    LengthList = 1u << 2,            // registered at the end of its group; squared and cubed later
    AllSiPrefixes = 1u << 3,         // + one unit per SI prefix
    PositiveSiPrefixes = 1u << 4,    // + one unit per SI prefix with a positive factor
    IecPrefixes = 1u << 5,           // + one unit per IEC prefix
    FreeOtherUnitsSymbols = 1u << 6, // prefixed forms drop symbols that name other units
    ShortSymbol = 1u << 7,           // also read by "<key>_short.symbol", prefixed too ("Mb")
    SymbolBeforePhrases = 1u << 8,   // prefixed forms also read as symbol + word ("Mbits", "MByte")
};

enum class Converters { None, Celsius, Fahrenheit };

// Everything about one named unit.
struct UnitRow {
    const char16_t *id;
    const char16_t *key; // nullptr: the identifier
    const char16_t *base;
    Ratio ratio;
    unsigned flags = 0;
    Converters converters = Converters::None;
    const char16_t *internationalSymbol = nullptr; // of a unit that is not SI
    // The SI prefixes, by symbol and apart, whose prefixed symbol people write after a number
    // ("km", "ml"); the others are read by name alone ("attometre"), so that a symbol nobody writes
    // never reads a word as a unit ("am", "at", "al", "das", "PS"). nullptr: every prefix's.
    const char16_t *writtenPrefixes = nullptr;
};

// Extra phrases that name a derived unit directly.
struct ExtraPhrases {
    const char16_t *key;
    const char16_t *unitId;
};

struct UnitGroup {
    const char16_t *table; // nullptr: made directly, without string tables
    std::span<const UnitRow> rows;
    int power = 0; // 2 or 3: starts with the squared or cubed length units
    const char16_t *templatesKey = nullptr;
    const char16_t *formatKey = nullptr;
    std::span<const ExtraPhrases> extraPhrases = {};
};

// Ratios exactly as the catalogue gives them (a nautical mile of 1853.184 m, an acre of
// 4046.86 m²); they are data, not to be corrected.
const UnitRow kLength[] = {
    {u"m", u"meter", u"m", noRatio, Si | AllSiPrefixes | LengthList, Converters::None, nullptr,
     u"n \u03BC m c d k"},
    {u"inch", nullptr, u"m", exact(u"0.0254"), LengthList},
    {u"foot", nullptr, u"m", exact(u"0.3048"), LengthList},
    {u"yard", nullptr, u"m", exact(u"0.9144"), LengthList},
    {u"mile", nullptr, u"m", exact(u"1609.344"), LengthList},
    {u"point", nullptr, u"m", exact(u"0.00035277777")},
    {u"cable", nullptr, u"m", exact(u"185.3184")},
    {u"league", nullptr, u"m", exact(u"4828.032")},
    {u"furlong", nullptr, u"m", exact(u"201.168")},
    {u"nautical_mile", nullptr, u"m", exact(u"1853.184")},
    {u"chain", nullptr, u"m", exact(u"20.1168")},
};

const UnitRow kArea[] = {
    {u"acre", nullptr, u"m2", exact(u"4046.86")},
    {u"hectare", nullptr, u"m2", exact(u"10000")},
    {u"are", nullptr, u"m2", exact(u"100")},
    {u"ping", nullptr, u"m2", exact(u"3.306")},
};

const UnitRow kVolume[] = {
    {u"litre", nullptr, u"m3", exact(u"0.001"), Si | AllSiPrefixes | FreeOtherUnitsSymbols, Converters::None,
     nullptr, u"\u03BC m c d h"},
    {u"cup", nullptr, u"m3", exact(u"0.000236588237")},
    {u"quart", nullptr, u"m3", exact(u"0.000946352946")},
    {u"pint", nullptr, u"m3", exact(u"0.000473176473")},
    {u"gallon", nullptr, u"m3", exact(u"0.00378541178")},
    // The US fluid ounce.
    {u"fluid_ounce", nullptr, u"m3", exact(u"0.0000295735295625")},
    {u"tablespoon", nullptr, u"m3", exact(u"0.0000147867648"), KeepCase},
    {u"teaspoon", nullptr, u"m3", exact(u"0.00000492892159"), KeepCase},
};

const ExtraPhrases kVolumeExtraPhrases[] = {
    {u"cbinch", u"inch3"},
    {u"cbcm", u"cm3"},
    {u"cbm", u"m3"},
};

// A prefixed data unit is written in many ways ("Mbit", "Mb", "megabit", "Mbits", "MByte"); each
// names the unit, so that none reads as a bare number.
const UnitRow kData[] = {
    {u"bit", nullptr, u"bit", noRatio,
     Si | KeepCase | PositiveSiPrefixes | IecPrefixes | ShortSymbol | SymbolBeforePhrases, Converters::None,
     nullptr, u"k M G T P E Z Y Ki Mi Gi Ti Pi Ei Zi Yi"},
    {u"byte", nullptr, u"bit", exact(u"8"),
     Si | KeepCase | PositiveSiPrefixes | IecPrefixes | SymbolBeforePhrases, Converters::None, nullptr,
     u"k M G T P E Z Y Ki Mi Gi Ti Pi Ei Zi Yi"},
    // The kilobyte as people write it, "KB", shown as written; "kB" is the SI-prefixed one.
    {u"kilobyte_caps", nullptr, u"bit", exact(u"8000"), KeepCase},
};

const UnitRow kTemperature[] = {
    // Its symbol "K" names it as typed, capital only ("5 k" is five thousand).
    {u"kelvin", nullptr, u"kelvin", noRatio, 0, Converters::None, u"K"},
    {u"celsius", nullptr, u"kelvin", noRatio, 0, Converters::Celsius},
    {u"fahrenheit", nullptr, u"kelvin", noRatio, 0, Converters::Fahrenheit},
};

const UnitRow kAngle[] = {
    {u"radian", nullptr, u"radian", noRatio},
    // The double nearest to pi/180.
    {u"degree", nullptr, u"radian", fromDouble(0.017453292519943295)},
};

const UnitRow kTime[] = {
    {u"second", nullptr, u"second", noRatio, Si | AllSiPrefixes, Converters::None, nullptr, u"n \u03BC m"},
    {u"minute", nullptr, u"second", seconds(&TimeCounts::minute)},
    {u"hour", nullptr, u"second", seconds(&TimeCounts::hour)},
    {u"day", nullptr, u"second", seconds(&TimeCounts::day)},
    {u"week", nullptr, u"second", seconds(&TimeCounts::week)},
    {u"month", nullptr, u"second", seconds(&TimeCounts::month)},
    {u"year", nullptr, u"second", seconds(&TimeCounts::year)},
};

const UnitRow kWeight[] = {
    {u"gram", nullptr, u"gram", noRatio, Si | AllSiPrefixes, Converters::None, nullptr, u"n \u03BC m k"},
    {u"tonne", nullptr, u"gram", exact(u"1000000"), Si | AllSiPrefixes | FreeOtherUnitsSymbols,
     Converters::None, nullptr, u"k M G"},
    {u"carat", nullptr, u"gram", exact(u"0.2")},
    {u"pound", nullptr, u"gram", exact(u"453.59237")},
    {u"centner", nullptr, u"gram", exact(u"100000")},
    {u"ounce", nullptr, u"gram", exact(u"28.349523125")},
    {u"stone", nullptr, u"gram", exact(u"6350.29318")},
};

const UnitRow kPercent[] = {
    {u"percent", nullptr, u"percent", noRatio, 0, Converters::None, u"%"},
};

const UnitRow kDate[] = {
    {u"date", nullptr, u"date", noRatio},
};

const UnitGroup kGroups[] = {
    {u"Length", kLength},
    {u"Area", kArea, 2, u"area.templates", u"area.format"},
    {u"Volume", kVolume, 3, u"volume.templates", u"volume.format", kVolumeExtraPhrases},
    {u"Data", kData},
    {u"Temperature", kTemperature},
    {u"Angle", kAngle},
    {u"Time", kTime},
    {u"Weight", kWeight},
    {u"Percent", kPercent},
    {nullptr, kDate},
};
static_assert(std::size(kGroups) == kUnitCatalogueGroups);

// The femto-, pico- and centitonne would take these texts from the foot, the point and the
// carat, and the femtolitre "fl" from the fluid ounce ("fl oz"; "16 fl" is no volume).
const QStringList kSymbolsOfOtherUnits = {QStringLiteral("ft"), QStringLiteral("pt"), QStringLiteral("ct"),
                                          QStringLiteral("fl")};

QString text(const char16_t *chars)
{
    return QString::fromUtf16(chars);
}

std::optional<QString> optionalText(const char16_t *chars)
{
    return chars ? std::optional<QString>(text(chars)) : std::nullopt;
}

std::optional<Decimal> ratioOf(const Ratio &ratio)
{
    switch (ratio.kind) {
    case Ratio::None:
        return std::nullopt;
    case Ratio::Exact:
        return Decimal::fromString(text(ratio.text));
    case Ratio::Double:
        return Decimal::fromDouble(ratio.number);
    case Ratio::Seconds:
        return ratio.seconds();
    }
    return std::nullopt;
}

std::pair<std::shared_ptr<ValueConverter>, std::shared_ptr<ValueConverter>>
convertersOf(Converters converters)
{
    switch (converters) {
    case Converters::None:
        return {};
    case Converters::Celsius:
        return {std::make_shared<CelsiusToKelvinConverter>(), std::make_shared<KelvinToCelsiusConverter>()};
    case Converters::Fahrenheit:
        return {std::make_shared<FahnerneitToKelvinUnitConverter>(),
                std::make_shared<KelvinToFahrenheitConverter>()};
    }
    return {};
}

} // namespace

Unit poweredUnit(const Unit &unit, int power, const QStringList &templates, const QString &format)
{
    Unit powered = unit.copy();
    const QString digits = QString::number(power);
    powered.setId(unit.id() + digits);

    QStringList phrases;
    for (const QString &phraseTemplate : templates) {
        const qsizetype at = phraseTemplate.indexOf(kPlaceholder);
        if (at < 0) {
            for (qsizetype i = 0; i < (unit.phrases() ? unit.phrases()->size() : 0); ++i)
                qCWarning(lcZaltEngine).noquote()
                    << "Invalid translation for powered variant:" << phraseTemplate;
            continue;
        }
        // Every placeholder replaced; a template has one as a rule, written around in one go.
        const bool once = phraseTemplate.indexOf(kPlaceholder, at + kPlaceholder.size()) < 0;
        const auto filled = [&](const QString &text) {
            if (!once)
                return QString(phraseTemplate).replace(kPlaceholder, text);
            QString result;
            result.reserve(phraseTemplate.size() - kPlaceholder.size() + text.size());
            return result.append(QStringView(phraseTemplate).first(at))
                .append(text)
                .append(QStringView(phraseTemplate).sliced(at + kPlaceholder.size()));
        };
        if (unit.phrases()) {
            for (const QString &phrase : *unit.phrases())
                phrases.append(filled(phrase));
        }
        if (unit.internationalSymbol())
            phrases.append(filled(*unit.internationalSymbol()));
        if (unit.localizedSymbol())
            phrases.append(filled(*unit.localizedSymbol()));
    }
    powered.setPhrases(std::move(phrases));
    powered.setInternationalSymbol(std::nullopt);
    powered.setLocalizedSymbol(std::nullopt);
    powered.setFormat(unit.format()
                          ? std::optional<QString>(QString(format).replace(kPlaceholder, *unit.format()))
                          : std::nullopt);
    if (unit.baseRatio() && unit.baseUnitId())
        powered.setBaseRatio(Decimal::power(*unit.baseRatio(), static_cast<unsigned>(power), kEngine));
    powered.setBaseUnitId(unit.baseUnitId() ? std::optional<QString>(*unit.baseUnitId() + digits)
                                            : std::nullopt);
    return powered;
}

namespace {

// The catalogue's group `index` (from 0, in registration order); registers nothing.
// `lengthUnits` holds the metres, inch, foot, yard and mile: the length group collects them there
// (and registers them at its end), the area and volume groups, made after it, square and cube
// them; other groups leave it alone.
UnitCatalogueGroup makeGroup(const UnitRegistrar &units, int index, std::vector<Unit> &lengthUnits)
{
    const Localizer &strings = units.localizer();
    const UnitGroup &group = kGroups[index];
    const std::optional<QString> table = optionalText(group.table);
    UnitCatalogueGroup made{table.value_or(QStringLiteral("Date")), {}, {}};

    if (group.power != 0) {
        const QStringList templates = strings.variants(text(group.templatesKey), *table, true, false);
        const QString format = strings.string(text(group.formatKey), *table);
        for (const Unit &unit : lengthUnits)
            made.units.push_back(poweredUnit(unit, group.power, templates, format));
    }

    bool collectsLengthUnits = false;
    for (const UnitRow &row : group.rows) {
        const auto [toBase, fromBase] = convertersOf(row.converters);
        const QString id = text(row.id);
        const Unit unit = table
                              ? units.makeUnit(id, optionalText(row.key), text(row.base), ratioOf(row.ratio),
                                               row.flags & Si, optionalText(row.internationalSymbol), table,
                                               toBase, fromBase, !(row.flags & KeepCase))
                              : Unit(id, std::nullopt, std::nullopt, text(row.base), std::nullopt, false,
                                     std::nullopt, std::nullopt, nullptr, nullptr);

        // The row's SI-prefixed, then IEC-prefixed forms of `of`; those of a prefix nobody writes
        // are read by name alone.
        const QStringList written =
            row.writtenPrefixes ? text(row.writtenPrefixes).split(u' ') : QStringList();
        const auto isWrittenPrefix = [&](const Unit &derived) {
            return !row.writtenPrefixes ||
                   written.contains(derived.id().first(derived.id().size() - id.size()));
        };
        const auto prefixedForms = [&](const Unit &of) {
            std::vector<Unit> forms;
            if (row.flags & (AllSiPrefixes | PositiveSiPrefixes))
                forms = units.siPrefixedUnits(of, row.flags & AllSiPrefixes);
            if (row.flags & IecPrefixes) {
                std::vector<Unit> iec = units.iecPrefixedUnits(of);
                forms.insert(forms.end(), iec.begin(), iec.end());
            }
            for (Unit &derived : forms) {
                if (!isWrittenPrefix(derived)) {
                    derived.setInternationalSymbol(std::nullopt);
                    derived.setLocalizedSymbol(std::nullopt);
                }
            }
            return forms;
        };
        std::vector<Unit> prefixed = prefixedForms(unit);
        if (row.flags & FreeOtherUnitsSymbols) {
            // The format keeps the text it was built from.
            for (Unit &derived : prefixed) {
                if (derived.internationalSymbol() &&
                    kSymbolsOfOtherUnits.contains(*derived.internationalSymbol())) {
                    derived.setInternationalSymbol(std::nullopt);
                    derived.setLocalizedSymbol(std::nullopt);
                }
            }
        }

        if (row.flags & ShortSymbol) {
            // The same units under the short symbol: identifiers come from the unit's own.
            Unit shortened = unit;
            const QString key = optionalText(row.key).value_or(id) + QStringLiteral("_short.symbol");
            shortened.setInternationalSymbol(strings.baseString(key, *table).value_or(key));
            shortened.setLocalizedSymbol(strings.translatedString(key, *table));
            std::vector<Unit> forms = prefixedForms(shortened);
            forms.insert(forms.begin(), shortened);
            for (const Unit &form : forms) {
                for (const std::optional<QString> &symbol :
                     {form.internationalSymbol(), form.localizedSymbol()}) {
                    if (symbol)
                        made.extraPhrases.append({*symbol, form.id()});
                }
            }
        }
        if ((row.flags & SymbolBeforePhrases) && unit.phrases()) {
            // A prefixed identifier is the prefix's symbol before the unit's own. The word keeps
            // its case, or takes a capital ("MByte"): in lower case "ebit" would be the exabit
            // in any capitalisation, and "EBIT" is a word of its own.
            for (const Unit &derived : prefixed) {
                if (!isWrittenPrefix(derived))
                    continue;
                const QString symbol = derived.id().first(derived.id().size() - id.size());
                for (const QString &phrase : *unit.phrases()) {
                    made.extraPhrases.append({symbol + phrase, derived.id()});
                    if (!phrase.isEmpty() && phrase.front().isLower())
                        made.extraPhrases.append(
                            {symbol + phrase.front().toUpper() + phrase.sliced(1), derived.id()});
                }
            }
        }

        std::vector<Unit> &target = (row.flags & LengthList) ? lengthUnits : made.units;
        collectsLengthUnits = collectsLengthUnits || (row.flags & LengthList);
        target.push_back(unit);
        target.insert(target.end(), prefixed.begin(), prefixed.end());
    }
    if (collectsLengthUnits)
        made.units.insert(made.units.end(), lengthUnits.begin(), lengthUnits.end());

    for (const ExtraPhrases &extra : group.extraPhrases) {
        const QString key = text(extra.key) + QStringLiteral(".variants");
        for (const QString &phrase : strings.variants(key, *table, true, false))
            made.extraPhrases.append({phrase, text(extra.unitId)});
    }
    return made;
}

} // namespace

void makeUnitCatalogue(const UnitRegistrar &units, const std::function<void(UnitCatalogueGroup &&)> &take)
{
    std::vector<Unit> lengthUnits;
    for (int group = 0; group < kUnitCatalogueGroups; ++group)
        take(makeGroup(units, group, lengthUnits));
}

void registerUnitCatalogue(UnitRegistrar &units)
{
    PhraseDetector<QString> &phrases = units.unitManager().phraseDetector();
    makeUnitCatalogue(units, [&](UnitCatalogueGroup &&group) {
        units.add(group.units);
        for (const auto &[phrase, unitId] : group.extraPhrases)
            phrases.add(phrase, unitId, false);
    });
}

} // namespace zalt
