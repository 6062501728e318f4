#pragma once

#include "ZaltEngine/Context.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace zalt {

// A function a line can call by name: built in, or defined by an extension script.
//
// `id` is the key the function manager stores it under; `phrases` are the words and word
// groups that call it in a line. Both are fixed when the function is made.
//
// evaluate() receives the numbers that follow the function's word in the line, in line order,
// each with its unit and other attributes, and the line's context. Any count may arrive: the
// function checks it, and ignores arguments beyond those it uses. Empty means "does not apply"
// (too few arguments, an argument without a decimal, a missing context entry): the call stays
// as written and nothing is reported. A failed computation is not empty but a value whose
// "decimal" is NaN (or a refusal, Reading/Refusal.h).
//
// Called on the calculating thread, one calculation at a time.
class Function {
public:
    Function(QString id, QStringList phrases) : m_id(std::move(id)), m_phrases(std::move(phrases)) {}
    virtual ~Function() = default;
    Function(const Function &) = delete;
    Function &operator=(const Function &) = delete;

    const QString &id() const { return m_id; }
    const QStringList &phrases() const { return m_phrases; }

    virtual std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) = 0;

    // How many arguments the function reads, when that is fixed; empty when it varies or is not
    // known (a script's function). With a fixed count, the numbers written after the name are
    // kept apart as its arguments ("root 3 125"), and a minus before an argument it still needs
    // is that argument's sign ("abs -2.5").
    virtual std::optional<int> argumentCount() const { return std::nullopt; }

    // Whether the function reads the lines above ("sum", "avg", "prev") rather than its
    // arguments: a line that only calls it restates them (reading::restatesLinesAbove()).
    virtual bool readsLinesAbove() const { return false; }

    // Whether the function gives a moment of the present ("time", "now", "today"): before an
    // amount it is a word of the line's label ("Cooking time 25 min", "Today 5 km"), and a place
    // that a line converts its moment to is a time zone ("now in Paris"; reading::isLabelWord(),
    // reading::targetWordAfter()).
    virtual bool givesMoment() const { return false; }

private:
    QString m_id;
    QStringList m_phrases;
};

} // namespace zalt
