#pragma once

#include "ZaltEngine/ZaltEngine.h"

#include <memory>

namespace zalt {

class Calculator;
class Localizer;
class ZaltWorker;

// The engine's internals, for the engine's own tools and tests; not part of the public face.
class ZaltEngineAccess {
public:
    // The current worker; null before the first build. Any thread.
    static std::shared_ptr<ZaltWorker> worker(const ZaltEngine &engine);
    // The current worker's calculator; null before the first build and during a background build.
    static std::shared_ptr<Calculator> calculator(const ZaltEngine &engine);
    // The welcome sample as `localizer` finds it.
    static QString welcomeSample(const Localizer &localizer);
};

} // namespace zalt
