#pragma once

// Lines through the whole calculator, as the user sees them beside each line. A row's text may
// hold several lines; the result of its last line is checked ("" for none), and, where a row
// gives one, the reason that line is refused ("" for none). No exchange rates are installed:
// currencies are units that convert to nothing. The clock stands at Saturday 28 March 2026, 09:00
// in Berlin; place names are known only once a test gives their zone.
#include "Respacing.h"

#include "Calculator/Calculator.h"
#include "Reading/Operands.h"
#include "Reading/Refusal.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "../dates/DatesFixture.h"

namespace zalt::testing {

struct ShownRow {
    const char *lines;
    const char *shown;
    // The last line's reason ("" for none); not checked when null.
    const char *why = nullptr;
};

// A document and the grand total it shows.
struct TotalRow {
    const char *lines;
    const char *total;
    // Why there is no total ("" for none); not checked when null.
    const char *why = nullptr;
};

// A line and the plain line it reads as, where the words around its value change nothing.
struct ReadAsRow {
    const char *line;
    const char *readAs;
};

class ShownLinesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ZaltEngineOptions options;
        options.clock = saturdayMorningInBerlin();
        s_calculator = std::make_shared<Calculator>(options);
        s_calculator->initialize();
    }
    static void TearDownTestSuite()
    {
        s_calculator->stop();
        s_calculator.reset();
        for (const auto &[name, calculator] : s_localCalculators)
            calculator->stop();
        s_localCalculators.clear();
        QLocale::setDefault(QLocale::c());
    }

    // Within its scope the lines are read by a calculator made in `locale` (with the same clock),
    // which writes and reads numbers as that locale does; one per locale, kept for the suite.
    class InLocale {
    public:
        explicit InLocale(const QLocale &locale) : m_previous(s_calculator)
        {
            std::shared_ptr<Calculator> &calculator = s_localCalculators[locale.name()];
            QLocale::setDefault(locale);
            if (!calculator) {
                ZaltEngineOptions options;
                options.clock = saturdayMorningInBerlin();
                options.locale = locale;
                calculator = std::make_shared<Calculator>(options);
                calculator->initialize();
            }
            s_calculator = calculator;
        }
        ~InLocale()
        {
            s_calculator = m_previous;
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        }
        InLocale(const InLocale &) = delete;
        InLocale &operator=(const InLocale &) = delete;

    private:
        std::shared_ptr<Calculator> m_previous;
    };

    static Calculator::MultilineResult calculate(const QString &text)
    {
        std::lock_guard lock(s_calculator->engineLock());
        return s_calculator->calculate(text, std::make_shared<Context>());
    }
    static QString shown(const QString &text)
    {
        return calculate(text).lines.constLast().formattedValue.regular().value_or(QString());
    }
    // The reason the last line is refused; empty when it is not.
    static QString why(const QString &text)
    {
        const std::optional<QStringView> reason = refusalReason(calculate(text).lines.constLast().value);
        return reason ? reason->toString() : QString();
    }
    static QString total(const QString &text)
    {
        const std::optional<FormattedValue> total = calculate(text).context->grandTotalFormatted();
        return total ? total->regular().value_or(QString()) : QString();
    }
    // The reason the grand total is refused; empty when it is not.
    static QString totalWhy(const QString &text)
    {
        const IsEquatable total = calculate(text).context->value(Context::grandTotalKey);
        const std::optional<QStringView> reason =
            total.value() ? refusalReason(*total.value()) : std::nullopt;
        return reason ? reason->toString() : QString();
    }
    // Whether the last line of `text` looked up a place.
    static bool looksUpPlace(const QString &text)
    {
        const QStringList keys = calculate(text).lines.constLast().dependencies.keys();
        return std::any_of(keys.cbegin(), keys.cend(),
                           [](const QString &key) { return key.startsWith(Context::geoNamePrefix); });
    }
    // Makes `place` a place whose time zone is known, as an answer of the place-name service does.
    static void knowPlace(const QString &place, const QString &zone)
    {
        std::lock_guard lock(s_calculator->engineLock());
        Context &global = s_calculator->context();
        global.syncUpdate([&] { global.setValue(Context::geoNamePrefix + place, zone); });
    }

    // Whether every line a table holds is read again with the white space around its operator
    // marks taken out and doubled (Respacing.h), and must show the same and say the same.
    static inline bool s_checksSpacing = false;

    // The last line of `text` respaced as Respacing.h says shows what it shows as written.
    static void expectSameRespaced(const QString &text)
    {
        if (!s_checksSpacing)
            return;
        const Calculator::Result written = calculate(text).lines.constLast();
        QList<ReadPiece> pieces;
        for (const AttributedTextElement &piece : written.formattedString.elements())
            pieces.append({piece.text().toString(), piece.type()});
        const QSet<qsizetype> marks = respacedMarks(pieces);
        if (marks.isEmpty())
            return;
        const qsizetype lineStart = text.lastIndexOf(u'\n') + 1;
        const QString writtenShown = written.formattedValue.regular().value_or(QString());
        const std::optional<QStringView> writtenWhy = refusalReason(written.value);
        for (const QStringView gap : {QStringView(), QStringView(u"  ")}) {
            const QString variant =
                text.first(lineStart) + respaced(QStringView(text).sliced(lineStart), marks, gap);
            // A line made longer than a line read is refused for its length, not its reading.
            if (variant.size() - lineStart > reading::longestReadLine)
                continue;
            SCOPED_TRACE(("respaced: " + variant).toStdString());
            EXPECT_EQ(shown(variant).toStdString(), writtenShown.toStdString());
            EXPECT_EQ(why(variant).toStdString(), writtenWhy ? writtenWhy->toString().toStdString() : "");
        }
    }

    static void expectRows(std::initializer_list<ShownRow> rows)
    {
        for (const ShownRow &row : rows) {
            SCOPED_TRACE(row.lines);
            const QString text = QString::fromUtf8(row.lines);
            EXPECT_EQ(shown(text).toStdString(), row.shown);
            if (row.why) {
                EXPECT_EQ(why(text).toStdString(), row.why);
            }
            expectSameRespaced(text);
        }
    }

    static void expectTotals(std::initializer_list<TotalRow> rows)
    {
        for (const TotalRow &row : rows) {
            SCOPED_TRACE(row.lines);
            EXPECT_EQ(total(QString::fromUtf8(row.lines)).toStdString(), row.total);
            expectSameRespaced(QString::fromUtf8(row.lines));
            if (row.why) {
                EXPECT_EQ(totalWhy(QString::fromUtf8(row.lines)).toStdString(), row.why);
            }
        }
    }

    // Each line is refused for `reason` wherever it stands: alone, as an operand ("… + 1"), in a
    // bracket ("2 * (…)"), and it leaves the grand total of the lines around it alone (10 and 5
    // make 15).
    static void expectRefusedEverywhere(const char *reason, std::initializer_list<const char *> lines)
    {
        for (const char *line : lines) {
            const QString text = QString::fromUtf8(line);
            for (const QString &placed :
                 {text, text + QStringLiteral(" + 1"), QStringLiteral("2 * (") + text + u')'}) {
                SCOPED_TRACE(placed.toStdString());
                EXPECT_EQ(shown(placed).toStdString(), "");
                EXPECT_EQ(why(placed).toStdString(), reason);
            }
            SCOPED_TRACE(line);
            EXPECT_EQ(total(QStringLiteral("10\n") + text + QStringLiteral("\n5")).toStdString(), "15");
            expectSameRespaced(text);
        }
    }

    // Each line reads as its plain line wherever it stands: alone, as an operand ("… + 1"), in a
    // bracket ("2 * (…)"), and through a "sum" and the grand total of the lines around it (10 and
    // 5); refused or not, it gives what the plain line gives, for the same reason.
    static void expectReadAs(std::initializer_list<ReadAsRow> rows)
    {
        for (const ReadAsRow &row : rows) {
            const QString line = QString::fromUtf8(row.line);
            const QString plain = QString::fromUtf8(row.readAs);
            SCOPED_TRACE(row.line);
            for (const auto &[placed, plainPlaced] :
                 {std::pair(line, plain),
                  std::pair(line + QStringLiteral(" + 1"), plain + QStringLiteral(" + 1")),
                  std::pair(QStringLiteral("2 * (") + line + u')', QStringLiteral("2 * (") + plain + u')'),
                  std::pair(QStringLiteral("10\n") + line + QStringLiteral("\n5\nsum"),
                            QStringLiteral("10\n") + plain + QStringLiteral("\n5\nsum"))}) {
                SCOPED_TRACE(placed.toStdString());
                EXPECT_EQ(shown(placed).toStdString(), shown(plainPlaced).toStdString());
                EXPECT_EQ(why(placed).toStdString(), why(plainPlaced).toStdString());
            }
            EXPECT_EQ(total(QStringLiteral("10\n") + line + QStringLiteral("\n5")).toStdString(),
                      total(QStringLiteral("10\n") + plain + QStringLiteral("\n5")).toStdString());
            expectSameRespaced(line);
            expectSameRespaced(plain);
        }
    }

    // What lines read in one locale: the lines refused for one reason wherever they stand, lines
    // that read as plain lines, lines shown and totals (each as the functions above check them).
    struct LocaleRows {
        QLocale locale;
        const char *refusedFor = nullptr;
        std::initializer_list<const char *> refused = {};
        std::initializer_list<ReadAsRow> readAs = {};
        std::initializer_list<ShownRow> rows = {};
        std::initializer_list<TotalRow> totals = {};
    };
    static void expectInLocales(std::initializer_list<LocaleRows> locales)
    {
        for (const LocaleRows &rows : locales) {
            SCOPED_TRACE(rows.locale.name().toStdString());
            InLocale in(rows.locale);
            if (rows.refusedFor)
                expectRefusedEverywhere(rows.refusedFor, rows.refused);
            expectReadAs(rows.readAs);
            expectRows(rows.rows);
            expectTotals(rows.totals);
        }
    }

    static inline std::shared_ptr<Calculator> s_calculator;
    static inline std::map<QString, std::shared_ptr<Calculator>> s_localCalculators;
};

} // namespace zalt::testing
