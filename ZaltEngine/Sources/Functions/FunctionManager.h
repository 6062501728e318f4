#pragma once

#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"
#include "Functions/Function.h"

#include <QHash>

#include <memory>

namespace zalt {

// The calculator's function table, shared by the function-name extractor (which reads the
// phrase detector), the function-expression evaluator (which calls evaluate()) and the script
// interface (which adds script functions).
//
// Every identifier the phrase detector yields is a key of evaluators(): a phrase is only ever
// registered together with its function. Nothing is removed while the calculator lives.
//
// No lock: filled while the calculator is built (set-up steps, then extension scripts), then
// used by the calculating thread, one calculation at a time.
class FunctionManager {
public:
    // Phrases are cut into words by `stringRangeDetector`; phrases of up to 7 words are found.
    explicit FunctionManager(StringRangeDetector &stringRangeDetector);

    PhraseDetector<QString> &phraseDetector() { return m_phraseDetector; }
    const PhraseDetector<QString> &phraseDetector() const { return m_phraseDetector; }
    // Identifier to function.
    const QHash<QString, std::shared_ptr<Function>> &evaluators() const { return m_evaluators; }

    // Registers every phrase of `function` (normalised: its words joined by single spaces) for
    // its identifier, then stores it under that identifier. A later registration wins both
    // ways: it replaces a function of the same identifier, and takes over a phrase that another
    // function listed. A null function is ignored.
    void add(std::shared_ptr<Function> function);

    // What the function registered under `functionId` gives for these arguments; empty when
    // no function has that identifier.
    std::optional<Value> evaluate(const QString &functionId, const QList<Value> &arguments,
                                  Context &context) const;
    // The same for a call a line makes: a number that failed gives the refusal that says why
    // (reading::functionFailureReason(): "no real root of a negative number"), and a result
    // holds no more digits than its arguments do (one rounded below 1E-90).
    std::optional<Value> evaluateInLine(const QString &functionId, const QList<Value> &arguments,
                                        Context &context) const;
    // How many arguments the function registered under `functionId` reads; empty when that is
    // not fixed or there is no such function.
    std::optional<int> argumentCount(const QString &functionId) const;
    // Whether the function registered under `functionId` reads the lines above; false when there
    // is no such function.
    bool readsLinesAbove(const QString &functionId) const;
    // Whether the function registered under `functionId` gives a moment of the present; false
    // when there is no such function.
    bool givesMoment(const QString &functionId) const;

private:
    PhraseDetector<QString> m_phraseDetector;
    QHash<QString, std::shared_ptr<Function>> m_evaluators;
};

} // namespace zalt
