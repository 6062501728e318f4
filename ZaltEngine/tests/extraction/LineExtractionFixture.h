#pragma once

// A calculator set up once per test suite, in a fixed locale, whose extract() gives a line's
// pieces; and a compact, readable form of those pieces for table tests.
#include "Calculator/Calculator.h"
#include "ZaltEngine/IsEquatable.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zalt::testing {

// One row of a piece table: a line and its expected pieces.
struct PieceRow {
    QString line;
    std::vector<std::string> pieces;
};

// "[text] type key=value ...": the piece's text (line breaks shown as \n and \r), its type
// (none for plain text) and every attribute of its value, sorted by key; decimals in plain
// notation, strings as they are.
inline std::string describePiece(const Element &element)
{
    QString text = element.attributedText().compoundString();
    text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    QString out = QLatin1Char('[') + text + QLatin1Char(']');
    if (element.attributedText().elementsCount() != 1)
        out += QStringLiteral(" <%1 typed parts>").arg(element.attributedText().elementsCount());
    else if (const std::optional<QString> &type = element.attributedText().elementAt(0).type())
        out += QLatin1Char(' ') + *type;
    const auto attributeSpan = element.value().attributes();
    std::vector<std::pair<QString, IsEquatable>> attributes(attributeSpan.begin(), attributeSpan.end());
    std::sort(attributes.begin(), attributes.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[key, value] : attributes) {
        out += QLatin1Char(' ') + key + QLatin1Char('=');
        if (const Decimal *decimal = value.decimal())
            out += decimal->toString();
        else if (const QString *string = value.string())
            out += *string;
        else
            out += value.description();
    }
    return out.toStdString();
}

inline std::vector<std::string> describePieces(const ElementList &elements)
{
    std::vector<std::string> pieces;
    for (const Element &element : elements)
        pieces.push_back(describePiece(element));
    return pieces;
}

class LineExtraction : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        s_calculator = std::make_shared<Calculator>();
        s_calculator->initialize();
    }
    static void TearDownTestSuite()
    {
        s_calculator.reset();
        s_french.reset();
    }

    static Calculator &calculator() { return *s_calculator; }

    // The line's pieces as extraction leaves them (a fresh context each time).
    static MutableElementList extract(const QString &line)
    {
        Context context;
        return s_calculator->extract(line, context);
    }
    static std::vector<std::string> pieces(const QString &line) { return describePieces(extract(line)); }

    // Each row's pieces, and that they spell out the line exactly.
    static void expectPieces(const std::vector<PieceRow> &rows) { expectPiecesOf(*s_calculator, rows); }
    // The same, as a calculator made in fr_FR reads the lines: it groups digits with a space.
    static void expectFrenchPieces(const std::vector<PieceRow> &rows)
    {
        if (!s_french) {
            ZaltEngineOptions options;
            options.locale = QLocale(QLocale::French, QLocale::France);
            s_french = std::make_shared<Calculator>(options);
            s_french->initialize();
        }
        expectPiecesOf(*s_french, rows);
    }

private:
    static void expectPiecesOf(Calculator &calculator, const std::vector<PieceRow> &rows)
    {
        for (const PieceRow &row : rows) {
            SCOPED_TRACE(row.line.toStdString());
            Context context;
            const MutableElementList elements = calculator.extract(row.line, context);
            EXPECT_EQ(describePieces(elements), row.pieces);
            EXPECT_EQ(elements.attributedText().compoundString(), row.line);
        }
    }

    static inline std::shared_ptr<Calculator> s_calculator;
    static inline std::shared_ptr<Calculator> s_french;
};

} // namespace zalt::testing
