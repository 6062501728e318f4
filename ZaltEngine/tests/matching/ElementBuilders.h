#pragma once

// Hand-made elements for matcher and evaluator tests: each mirrors what the extractors make of
// that kind of piece.
#include "Core/Localizer.h"
#include "Evaluation/Match.h"
#include "Reading/ReadingWords.h"
#include "ZaltEngine/ElementList.h"
#include "ZaltEngine/IsEquatable.h"

#include <QStringList>

#include <ostream>

namespace zalt::testing {

// The words the rules of reading read, from the engine's own tables.
inline const reading::ReadingWords &tableWords()
{
    static const reading::ReadingWords words{Localizer()};
    return words;
}

inline Element plain(const QString &text)
{
    return Element(Value(), AttributedText(text, std::nullopt));
}

inline Element typedPlain(const QString &text, const QString &type)
{
    return Element(Value(), AttributedText(text, type));
}

inline Element number(qint64 n, const QString &text)
{
    return Element(Value::fromDecimal(Decimal(n)), AttributedText(text, AttributedText::numberAttributeName));
}

inline Element number(qint64 n)
{
    return number(n, QString::number(n));
}

inline Element unitWord(const QString &unitId, const QString &text)
{
    return Element(Value::fromUnit(unitId), AttributedText(text, AttributedText::unitAttributeName));
}

inline Element quantity(qint64 n, const QString &unitId, const QString &text)
{
    return Element(Value::fromDecimal(Decimal(n)).with(IsEquatable(unitId), keys::unit),
                   AttributedText(text, AttributedText::numberAttributeName));
}

inline Element operatorElement(const QString &id, const QString &text, const QString &type)
{
    return Element(Value().with(IsEquatable(id), keys::operation), AttributedText(text, type));
}

inline Element symbol(const QString &id)
{
    return operatorElement(id, id, AttributedText::operatorSymbolAttributeName);
}

inline Element bracket(const QString &which)
{
    return Element(Value().with(IsEquatable(which), keys::parenthesis),
                   AttributedText(which, AttributedText::parenthesisAttributeName));
}

inline Element assignment(const QString &text = QStringLiteral("="))
{
    return Element(Value::assignmentMarker(), AttributedText(text, AttributedText::operatorAttributeName));
}

inline Element function(const QString &id, const QString &text)
{
    return Element(Value().with(IsEquatable(id), keys::fn),
                   AttributedText(text, AttributedText::functionAttributeName));
}

// A number that came out of a bracket group: its text keeps the bracket pieces.
inline Element bracketedNumber(qint64 n, const QString &leading = QString())
{
    AttributedText text;
    if (!leading.isEmpty())
        text.append(AttributedText(leading, std::nullopt));
    text.append(AttributedText(QStringLiteral("("), AttributedText::parenthesisAttributeName));
    text.append(AttributedText(QString::number(n), AttributedText::numberAttributeName));
    text.append(AttributedText(QStringLiteral(")"), AttributedText::parenthesisAttributeName));
    return Element(Value::fromDecimal(Decimal(n)), text);
}

inline ElementList list(QList<Element> elements)
{
    return ElementList(std::move(elements));
}

inline ElementRange range(qint64 location, qint64 length)
{
    return ElementRange{location, length};
}

inline QList<ElementRange> rangesOf(const MatchList &matches)
{
    QList<ElementRange> ranges;
    for (const Match &match : matches)
        ranges.append(match.range());
    return ranges;
}

// The texts of the typed pieces, with their types, as "text|type" strings.
inline QStringList pieces(const AttributedText &text)
{
    QStringList result;
    for (const AttributedTextElement &piece : text.elements())
        result << piece.text().toString() + QLatin1Char('|') + piece.type().value_or(QString());
    return result;
}

} // namespace zalt::testing

namespace zalt {
inline void PrintTo(const ElementRange &range, std::ostream *os)
{
    *os << "{" << range.location << ", " << range.length << "}";
}
inline void PrintTo(const Value &value, std::ostream *os)
{
    *os << value.description().toStdString();
}
inline void PrintTo(const Element &element, std::ostream *os)
{
    *os << element.description().toStdString();
}
inline void PrintTo(const Match &match, std::ostream *os)
{
    *os << match.description().toStdString();
}
} // namespace zalt
