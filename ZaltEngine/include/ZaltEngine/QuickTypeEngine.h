#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace zalt {

// A word offered while the user types, in its own letter case. Higher weights come first.
struct QuickTypeHint {
    QString string;
    qint64 weight = 0;

    bool operator==(const QuickTypeHint &) const = default;
};

// Completion hints: the known words that begin with what the user has typed, heaviest first.
//
// Every hint is filed under each lower-cased prefix of its word (the empty one included, so the
// empty text lists every hint), prefixes counted in characters as the user sees them; a word
// filed again (same text, same letter case) replaces its earlier entry under every key. All the
// work is done when hints are registered: hintsFor() is one look-up.
//
// No lock: build it on one thread, then hand it over; reading from several threads at once is
// safe once nobody registers any more. A program may derive its own engine from it.
class QuickTypeEngine {
public:
    virtual ~QuickTypeEngine() = default;

    // What the user has typed so far.
    struct Context {
        QString string;
    };

    // The hints whose lower-cased word begins with the lower-cased typed text, by weight (highest
    // first); empty when none does. The text is taken as it is: no trimming.
    virtual QList<QuickTypeHint> hintsFor(const Context &context) const;
    // Files `hint` under each of its keys, in the place its weight gives (see the source for how
    // equal weights are placed).
    virtual void registerHint(const QuickTypeHint &hint);

private:
    QHash<QString, QList<QuickTypeHint>> m_hints;
};

} // namespace zalt
