#pragma once

#include "ZaltEngine/ZaltEngine.h"

namespace zaltbridge {

class ZaltViewController;

// Told by a ZaltViewController after each result it has put into its view. Held weakly: a
// delegate that is a QObject is forgotten when it is destroyed; any other must outlive the
// controller or be cleared from it first. Main thread.
class ZaltViewControllerDelegate {
public:
    virtual ~ZaltViewControllerDelegate() = default;
    // The view now shows the colours and results of a calculation; `context` is that
    // calculation's context (never null), with its dependencies and its grand total. Also sent
    // for a result without lines.
    virtual void zaltViewControllerDidCalculate(ZaltViewController *controller,
                                                const zalt::ContextPtr &context) = 0;
};

} // namespace zaltbridge
