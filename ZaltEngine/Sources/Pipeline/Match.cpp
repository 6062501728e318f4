#include "Match.h"

#include <QSet>

namespace zalt {

namespace {

QString rangeText(const ElementRange &range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

} // namespace

const QList<ElementRange> *Match::group(const QString &name) const
{
    for (const MatchGroup &group : m_groups) {
        if (group.name == name)
            return &group.ranges;
    }
    return nullptr;
}

QList<ElementRange> Match::ranges(const QString &name) const
{
    const QList<ElementRange> *found = group(name);
    return found ? *found : QList<ElementRange>();
}

std::optional<ElementRange> Match::firstRange(const QString &name) const
{
    const QList<ElementRange> *found = group(name);
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->front();
}

void Match::mergeGroups(MatchGroups &target, const MatchGroups &source)
{
    for (const MatchGroup &group : source) {
        auto existing = std::find_if(target.begin(), target.end(),
                                     [&](const MatchGroup &candidate) { return candidate.name == group.name; });
        if (existing == target.end())
            target.push_back(group);
        else
            existing->ranges.append(group.ranges);
    }
}

bool Match::isEqual(const Match &other) const
{
    if (!(m_range == other.m_range) || m_groups.size() != other.m_groups.size())
        return false;
    for (const MatchGroup &group : m_groups) {
        const QList<ElementRange> *ranges = other.group(group.name);
        if (!ranges || *ranges != group.ranges)
            return false;
    }
    return true;
}

QString Match::description() const
{
    QString text = QStringLiteral("Match: {\n\trange: ") + rangeText(m_range) + QLatin1Char('\n');
    for (const MatchGroup &group : m_groups) {
        QStringList ranges;
        for (const ElementRange &range : group.ranges)
            ranges << rangeText(range);
        text += QStringLiteral("\tgroup ") + group.name + QStringLiteral(": [") + ranges.join(QStringLiteral(", ")) +
                QStringLiteral("]\n");
    }
    return text + QLatin1Char('}');
}

const MatchList *MatchMemo::find(const void *node, qsizetype from, qsizetype state) const
{
    const auto found = m_entries.constFind(Key{node, from, state});
    return found == m_entries.cend() ? nullptr : &found.value();
}

const MatchList &MatchMemo::store(const void *node, qsizetype from, qsizetype state, MatchList matches)
{
    return *m_entries.insert(Key{node, from, state}, std::move(matches));
}

MatchList Matcher::firstMatchesByEnd(const ElementList &elements, qsizetype from, MatchMemo &) const
{
    return firstMatchByEnd(matchWithElements(elements, from));
}

MatchList firstMatchByEnd(const MatchList &matches)
{
    MatchList firsts;
    QSet<qint64> ends;
    for (const Match &match : matches) {
        if (!ends.contains(match.end())) {
            ends.insert(match.end());
            firsts.append(match);
        }
    }
    return firsts;
}

} // namespace zalt
