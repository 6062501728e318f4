#pragma once

#include <QString>

namespace zaltapp {

// Where the caret goes when the editor's whole text `before` is replaced by `after` (another program
// changed the document): it keeps its place in the part of the text the change left alone, counted
// from the start before the change and from the end after it, and goes to the end of the changed part
// when it stood inside it. Never between the two halves of a surrogate pair. Offsets are UTF-16.
qsizetype caretAfterReplacement(const QString &before, const QString &after, qsizetype caret);

} // namespace zaltapp
