#pragma once

#include "ZaltEngine/TextRange.h"

#include <QString>
#include <QStringList>

// The text formats that cross the clipboard and the import and export files. Pure functions; any
// thread.
class QMimeData;

namespace zaltview {

// What stands between a line and its result: no-break space, "=", no-break space (U+00A0 U+003D
// U+00A0). Ordinary spaces around "=" are not a separator.
inline const QString resultSeparator = QStringLiteral("\u00A0=\u00A0");

// The MIME type under which a single calculated value travels, so that the calculator pastes it back
// unchanged. It carries the value's parsable text as UTF-8.
inline const QString unitValuePasteboardType = QStringLiteral("application/x-io.zalt.unitvalue");

// The characters of `text` in `selected` (a half-open UTF-16 range, clamped to the text), and after
// each line the selection reaches the end of, the separator and that line's result: before its line
// feed when the line feed is selected, else at the end of the copy. Nothing that was not selected is
// added, so a line copied without its line end (the last line of the text among them) pastes back
// without one. `results` holds one string per paragraph in order; an empty or missing string means
// no result. Only U+000A ends a line here. An empty selection gives the empty string.
QString stringForPasteboardWithSelectedRange(const QString &text, zalt::TextRange selected,
                                             const QStringList &results);

// `text` with every line cut before its first separator, so that text copied or exported with its
// results reads back as the calculation text. Lines end where zalt::isLineEnd() says (CR LF is one
// line end); the lines are joined again with "\n".
QString sanitizePasteboardString(const QString &text);

// What a paste of `data` puts into the calculation: the unit value when it holds one, else its
// plain text sanitised (above); empty when it holds neither.
QString pastedText(const QMimeData &data);

} // namespace zaltview
