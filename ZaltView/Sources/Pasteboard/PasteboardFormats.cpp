#include "ZaltView/PasteboardFormats.h"

#include "ZaltEngine/StringUtilities.h"

#include <QMimeData>

#include <algorithm>

namespace zaltview {

QString stringForPasteboardWithSelectedRange(const QString &text, zalt::TextRange selected,
                                             const QStringList &results)
{
    const qsizetype start = std::clamp<qsizetype>(selected.location, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(selected.end(), start, text.size());
    QString output;
    if (start == end)
        return output;
    qsizetype paragraph = std::max<qsizetype>(zalt::paragraphIndexForCharacterIndex(text, start), 0);
    // A selection beyond the given results (never made by the calculator view, which keeps one
    // result per paragraph) reads the missing results as empty instead of failing.
    const auto resultOf = [&results](qsizetype index) { return results.value(index); };
    const auto appendResult = [&output](const QString &result) {
        if (!result.isEmpty())
            output += resultSeparator + result;
    };
    output.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            appendResult(resultOf(paragraph));
            output += u'\n';
            ++paragraph;
            continue;
        }
        output += c;
        // The selection ends with the line's last character: the line's result comes with it, and
        // nothing that was not selected (no line end).
        if (i == end - 1 && (i + 1 == text.size() || text.at(i + 1) == u'\n'))
            appendResult(resultOf(paragraph));
    }
    return output;
}

QString sanitizePasteboardString(const QString &text)
{
    // Text copied from elsewhere holds no results: its line ends become "\n", the same string when
    // they are (a long paste is not copied again).
    if (!text.contains(resultSeparator))
        return zalt::normalizedLineEnds(text);
    QString output;
    output.reserve(text.size());
    qsizetype pieceStart = 0;
    const auto appendPiece = [&](qsizetype pieceEnd) {
        const QStringView piece = QStringView(text).sliced(pieceStart, pieceEnd - pieceStart);
        const qsizetype cut = piece.indexOf(resultSeparator);
        output += cut < 0 ? piece : piece.first(cut);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // CR LF is one line end: text copied from another program often has them.
        const qsizetype lineEnd = zalt::lineEndLength(text, i);
        if (lineEnd == 0)
            continue;
        appendPiece(i);
        output += u'\n';
        i += lineEnd - 1;
        pieceStart = i + 1;
    }
    appendPiece(text.size());
    return output;
}

QString pastedText(const QMimeData &data)
{
    if (data.hasFormat(unitValuePasteboardType))
        return QString::fromUtf8(data.data(unitValuePasteboardType));
    if (data.hasText())
        return sanitizePasteboardString(data.text());
    return {};
}

} // namespace zaltview
