#pragma once

#include "UnitCatalogue.h"

#include <memory>
#include <vector>

namespace zalt {

class Calculator;

// The built-in unit catalogue and the currency units, made, and given to the unit converter and
// the unit manager's format table, by two threads of their own while the rest of a calculator's
// set-up goes on: making them (string tables, variants, prefixed and powered forms) costs about
// as much as registering them. The set-up registers their phrases itself, in registration order,
// each group as soon as it is made.
//
// The work is a list of steps, each done once, by whichever thread takes it first:
// - making each group of the catalogue (the area and volume groups once the length group is
//   made: they square and cube its units) and making the currency units, in any order;
// - giving the converter and the format table each group's units and then the currency units,
//   in that order (the set-up's registration order), each once it is made;
// - reading the clock's time zone, which the dates step then finds at hand.
// The two threads take the steps they may in turn. A step the set-up needs that no thread has
// taken (a thread may start late on a busy machine) it does itself; one under way on another
// thread it waits for, spinning a while before it sleeps. Until waitForConverter() has returned,
// nothing else touches the unit converter or the format table.
//
// Made from the calculator's localizer and prefix lists only, which no set-up step changes; what
// a step makes is only read once it is done. Created and read by the set-up's thread. The
// threads are not waited for: once every step is done they touch nothing of the calculator, and
// they co-own what they share with the maker (so that one of them, not the set-up, most often
// frees the units made). The destructor waits for a step under way (when the set-up did not
// finish) and lets no step start after it.
class CatalogueMaker {
public:
    // Starts the two threads at once; where none can be started the set-up does every step.
    explicit CatalogueMaker(Calculator &calculator);
    ~CatalogueMaker();
    CatalogueMaker(const CatalogueMaker &) = delete;
    CatalogueMaker &operator=(const CatalogueMaker &) = delete;

    // The catalogue's next group in registration order; null once the last one was taken. It
    // lives as long as the maker.
    const UnitCatalogueGroup *nextUnitGroup();
    // The currency units in registration order (registered after the catalogue); they live as
    // long as the maker.
    const std::vector<Unit> &currencyUnits();
    // Once this returns, the unit converter and the format table hold every unit of the catalogue
    // and then of the currencies, and the set-up may use them again.
    void waitForConverter();

private:
    struct Work;
    std::shared_ptr<Work> m_work;
    int m_groupsTaken = 0;
};

} // namespace zalt
