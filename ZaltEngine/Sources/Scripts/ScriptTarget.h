#pragma once

#include "ZaltEngine/Value.h"

#include <QString>

#include <memory>

namespace zalt {

class Function;
class Unit;

// What extension scripts change through "zalt": the calculator that runs them. Each call takes
// the engine-wide lock (already held by the build and by a document run, on the same thread).
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    // "var_" + name = value in the global context, recorded as an update; the context's delegate
    // is told.
    virtual void setScriptVariable(const QString &name, const Value &value) = 0;
    // Registers the unit with its phrases normalised (words joined by single blanks).
    virtual void addScriptUnit(const Unit &unit) = 0;
    // Registers the function under its identifier, replacing any function of that identifier,
    // built-in ones included.
    virtual void addScriptFunction(std::shared_ptr<Function> function) = 0;
};

} // namespace zalt
