#pragma once

#include "Core/CalculatorResult.h"

#include <QString>

#include <vector>

namespace zalt {

// The lines of the calculator's kept run, and how the lines of a run under way line up with them.
// Owns where the kept run's lines end, its text when that has no version (a text with a version
// stays with its owner, who edits it in place: then only the version and the text's length), and
// the run's text and line ends until end().
//
// A run lines up with the kept lines at the lines its change left alone (zalt::alignLines()): the
// change is the edit of the kept text the run was given, or what differs when the two texts are
// compared whole. The lines in between are lined up one to one when both runs have as many there.
// A run that stopped early kept only lines from the start. Used by the kept document, under the
// engine-wide lock.
class KeptLines {
public:
    // Whether a run of a text of `length` units that came from the kept text by `change` can be
    // lined up: `change` is an edit of the kept text, or the kept text is at hand to compare with
    // (kept here, or `change.textBefore` for the version it names).
    bool canLineUp(qsizetype length, const TextChange &change) const;
    // Lines up the run of `text` with the kept lines (forgotten first when it cannot be), and says
    // how its lines came from them.
    LineChange begin(const QString &text, const TextChange &change);
    // Forgets the kept lines.
    void drop();

    // The version of the kept text (0: none, the text is kept here).
    quint64 keptVersion() const { return m_version; }
    qsizetype lineCount() const { return static_cast<qsizetype>(m_nextEnds.size()); }
    // Line `index` of the run's text, with its line end.
    QString lineText(qsizetype index) const;
    // Lines [first, end) of the run's text, with their line ends; valid until the run ends.
    QStringView linesText(qsizetype first, qsizetype end) const;
    // The line that holds the unit `offset` units into the run's text from line `first` on.
    qsizetype lineAt(qsizetype first, qsizetype offset) const;
    // The common first and last lines: as many in both runs.
    qsizetype prefix() const { return m_prefix; }
    qsizetype suffix() const { return m_suffix; }
    // Whether line `index` has the same text as its kept line (one of the common first or last).
    bool common(qsizetype index) const { return index < m_prefix || index >= lineCount() - m_suffix; }
    // Whether line `index` has a kept line lined up with it.
    bool linedUp(qsizetype index) const { return m_middleLinedUp || common(index); }
    // Where the line lined up with line `index` was in the kept run.
    qsizetype keptPosition(qsizetype index) const
    {
        return index >= lineCount() - m_suffix ? index - m_shift : index;
    }
    // Nothing is lined up from here on.
    void forget();
    // Ends the run after its first `done` lines, which become the kept lines (also when it stopped
    // early).
    void end(qsizetype done);

private:
    // Whether `change` is an edit of the kept text that a text of `length` units can come from.
    bool isEdit(qsizetype length, const TextChange &change) const;

    quint64 m_version = 0;
    bool m_partial = false;
    qsizetype m_versionLength = 0;
    QString m_text;
    std::vector<qsizetype> m_ends;

    // The run under way.
    QString m_nextText;
    quint64 m_nextVersion = 0;
    std::vector<qsizetype> m_nextEnds;
    qsizetype m_prefix = 0;
    qsizetype m_suffix = 0;
    // The run's lines less the kept run's: a common last line's kept line is that far before it.
    qsizetype m_shift = 0;
    bool m_middleLinedUp = false;
};

} // namespace zalt
