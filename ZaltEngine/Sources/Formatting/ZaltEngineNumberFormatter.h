#pragma once

#include "ZaltEngine/Value.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace zalt {

// Renders one decimal number as text in a numeral system, for the locale it was made with.
//
// The decimal and scientific forms are ICU number formats for the locale (digits grouped as
// the locale groups them; rounding half up), made once and reconfigured on every call; they
// format the decimal's exact digits, never a double. Where the locale's decimal form is plain
// (its digits, decimal and grouping separators, grouping sizes and negative affixes say all of
// it, and probes show ICU writing exactly that), the decimal form is written here from the
// decimal's digits with those symbols, read from ICU once: the same text, without ICU's
// per-call cost. The binary, octal and hexadecimal forms
// are "0b", "0o" or "0x" and the integer part (fraction dropped) in that base, lower-case
// digits, exact for every magnitude; a negative number gets its "-" before the prefix.
//
// Each calculator has its own and uses it under the engine-wide lock, on one or several threads:
// calls that reach ICU take turns.
class ZaltEngineNumberFormatter {
public:
    enum class NumeralSystem { binary, octal, decimal, hexadecimal, scientific };

    // `locale.name()` is the ICU locale of both forms, opened (and probed) by open() or by the
    // first call that needs them, not at construction.
    explicit ZaltEngineNumberFormatter(const QLocale &locale);
    ~ZaltEngineNumberFormatter();
    ZaltEngineNumberFormatter(const ZaltEngineNumberFormatter &) = delete;
    ZaltEngineNumberFormatter &operator=(const ZaltEngineNumberFormatter &) = delete;

    // At most `maxFraction` fraction digits in the decimal form and `maxFraction` + 1 in the
    // scientific form, at least `minFraction` in both (the minimum wins over the maximum).
    // Empty for not-a-number, and when ICU gives no text.
    std::optional<QString> stringFrom(const Decimal &decimal, NumeralSystem system, int maxFraction,
                                      int minFraction);

    // Whether the decimal form is written without ICU (see above); for tests and benchmarks.
    bool writesPlainDecimals()
    {
        open();
        return m_plainStyle != nullptr;
    }
    // Whether the scientific form of a number that is not negative is written without ICU: where
    // the locale's pattern is the bare "#E0" and probes show ICU writing what its symbols say.
    bool writesPlainScientific()
    {
        open();
        return m_scientificStyle != nullptr;
    }

    // Opens the ICU forms and probes them, unless that is done (on any thread: once; a call
    // meanwhile waits for it). Every call that needs them opens them first.
    void open();

private:
    void openNow();
    struct PlainStyle;

    // The plain style of the ICU decimal format `handle`, when its attributes and symbols say
    // all of it.
    static std::optional<PlainStyle> plainStyleOf(const void *handle);
    std::optional<QString> formatted(void *handle, const Decimal &decimal, int maxFraction, int minFraction);
    QString plainDecimal(const Decimal &decimal, int maxFraction, int minFraction) const;
    struct ScientificStyle;
    static std::optional<ScientificStyle> scientificStyleOf(const void *handle);
    QString plainScientific(const Decimal &magnitude, int maxFraction, int minFraction) const;

    std::unique_ptr<const PlainStyle> m_plainStyle;
    std::unique_ptr<const ScientificStyle> m_scientificStyle;

    // ICU UNumberFormat handles (an opaque pointer type in ICU's C API).
    void *m_decimalFormatter = nullptr;
    void *m_scientificFormatter = nullptr;
    // Calls that reach ICU take turns.
    std::mutex m_icuMutex;

    const QByteArray m_localeName;
    std::once_flag m_opened;
};

} // namespace zalt
