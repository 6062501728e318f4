#pragma once

// A line with the white space around its operator marks changed, for the spacing tests: a line
// reads the same whether its operators are written against their operands or apart from them
// ("10 km - 5 km", "10 km-5 km", "10 km  -  5 km"). The marks left as written, which may join
// words by rule, are a mark between two letters ("R&D", "C++"), a hyphen before a word nothing
// reads ("5-star"), and a sign, a mark with no operand on its left ("Balance -200", "2 * -3") or
// written against the number of a function's name ("sqrt -4"), around which no operator stands.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace zalt::testing {

// One piece of a line as the engine read it: its text and its type (none for plain text).
struct ReadPiece {
    QString text;
    std::optional<QString> type;
};

inline bool isOperatorMark(QStringView text)
{
    static const QString marks = QStringLiteral("+-*/^&|\u2212\u2013\u2014\u00D7\u00F7");
    return text.size() == 1 && marks.contains(text.front());
}

// The offsets in the line of the operator marks of `pieces` whose spacing may not change what
// the line reads.
inline QSet<qsizetype> respacedMarks(const QList<ReadPiece> &pieces)
{
    const auto isBlank = [](const ReadPiece &piece) { return !piece.type && piece.text.trimmed().isEmpty(); };
    QSet<qsizetype> marks;
    qsizetype offset = 0;
    for (qsizetype k = 0; k < pieces.size(); offset += pieces.at(k).text.size(), ++k) {
        const ReadPiece &piece = pieces.at(k);
        if (piece.type != QStringLiteral("oprtrsmb") || !isOperatorMark(piece.text))
            continue;
        qsizetype before = k - 1;
        while (before >= 0 && isBlank(pieces.at(before)))
            --before;
        qsizetype after = k + 1;
        while (after < pieces.size() && isBlank(pieces.at(after)))
            ++after;
        if (before < 0 || after >= pieces.size())
            continue;
        const ReadPiece &left = pieces.at(before);
        const ReadPiece &right = pieces.at(after);
        const QString leftText = left.text.trimmed();
        const QString rightText = right.text.trimmed();
        // A sign: no operand on its left (a word, a label, an operator or an opening bracket).
        if (!left.type || left.type == QStringLiteral("oprtrsmb") || left.type == QStringLiteral("oprtr") ||
            left.type == QStringLiteral("lbl") || leftText.endsWith(u'('))
            continue;
        // A sign written against the number a function's name reads, apart from the name
        // ("sqrt -4", "abs value -5"); a mark written apart on both sides is an operator ("sum - 5").
        const bool apartBefore = before < k - 1;
        const bool apartAfter = after > k + 1;
        if (left.type == QStringLiteral("fn") && apartBefore && !apartAfter)
            continue;
        // The mark of an assignment that changes a variable ("total += 3").
        if (rightText.startsWith(u'='))
            continue;
        // Between two letters.
        if (leftText.back().isLetter() && rightText.front().isLetter())
            continue;
        // A hyphen before a word that names no value: one nothing reads, or an operator's word,
        // which the hyphen joins as it joins any word ("5-star", "10-minus").
        const bool hyphen = piece.text != u"+" && piece.text != u"*" && piece.text != u"/" &&
                            piece.text != u"^" && piece.text != u"&" && piece.text != u"|";
        if (hyphen && (!right.type || right.type == QStringLiteral("oprtr")) && rightText.front().isLetter())
            continue;
        marks.insert(offset);
    }
    return marks;
}

// `line` with the white space on both sides of each mark at `marks` set to `gap`: "" takes it
// out, "  " doubles a space and puts two where there was none.
inline QString respaced(QStringView line, const QSet<qsizetype> &marks, QStringView gap)
{
    QString text;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (marks.contains(i)) {
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            text += gap;
            text += line.at(i);
            text += gap;
            while (i + 1 < line.size() && line.at(i + 1).isSpace() && line.at(i + 1) != u'\n')
                ++i;
            continue;
        }
        text += line.at(i);
    }
    return text;
}

} // namespace zalt::testing
