#pragma once

#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace zalt {

// An operator: its identifier (what operator pieces carry under "operation"), the words and
// the symbols that write it, and its priority (higher binds tighter).
class Operator {
public:
    Operator(QString id, QStringList phrases, QStringList symbols, qint64 priority)
        : m_id(std::move(id)), m_phrases(std::move(phrases)), m_symbols(std::move(symbols)),
          m_priority(priority)
    {
    }

    const QString &id() const { return m_id; }
    const QStringList &phrases() const { return m_phrases; }
    const QStringList &symbols() const { return m_symbols; }
    qint64 priority() const { return m_priority; }

private:
    QString m_id;
    QStringList m_phrases;
    QStringList m_symbols;
    qint64 m_priority;
};

// The registered operators: the phrase detector maps each phrase to its operator's
// identifier; `operators` keeps every addition in order (duplicates too); the look-up by
// identifier answers for the operator added last. Filled during set-up, read afterwards.
class OperatorCollection {
public:
    explicit OperatorCollection(StringRangeDetector &stringRangeDetector);

    PhraseDetector<QString> &phraseDetector() { return m_phraseDetector; }
    const QList<std::shared_ptr<const Operator>> &operators() const { return m_operators; }

    // Appends the operator, makes it the one for its identifier and registers its phrases
    // (normalised; a later equal phrase takes the phrase over). Symbols are not registered.
    void add(std::shared_ptr<const Operator> op);
    // The priority of the operator with that identifier; empty when there is none.
    std::optional<qint64> priority(const QString &id) const;

private:
    PhraseDetector<QString> m_phraseDetector;
    QList<std::shared_ptr<const Operator>> m_operators;
    QHash<QString, std::shared_ptr<const Operator>> m_operatorById;
    // The priorities of the one-character ASCII identifiers (most operators), read without
    // hashing the identifier; kept in step with `m_operatorById` while operators are added.
    std::array<std::optional<qint64>, 128> m_asciiPriority{};
};

} // namespace zalt
