#pragma once

#include "UnitCatalogue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zalt {

class Calculator;

// The built-in unit catalogue and the currency units, made (not registered) on a thread of their
// own while the rest of a calculator's set-up goes on: making them (string tables, variants,
// prefixed and powered forms) costs about as much as registering them, which the set-up then
// does alone. The set-up takes them in registration order, each as soon as it is made.
//
// Made from the calculator's localizer and prefix lists only, which no set-up step changes.
// Created and read by the set-up's thread; the destructor waits for the maker's thread.
class CatalogueMaker {
public:
    // Starts making at once; where no thread can be started, everything is made here and now.
    explicit CatalogueMaker(Calculator &calculator);
    ~CatalogueMaker();
    CatalogueMaker(const CatalogueMaker &) = delete;
    CatalogueMaker &operator=(const CatalogueMaker &) = delete;

    // The catalogue's next group in registration order; empty once the last one was taken.
    std::optional<UnitCatalogueGroup> nextUnitGroup();
    // The currency units in registration order (made after the catalogue); once.
    std::vector<Unit> takeCurrencyUnits();

private:
    void make();

    Calculator &m_calculator;
    std::mutex m_mutex;
    std::condition_variable m_made;
    std::deque<UnitCatalogueGroup> m_groups;
    bool m_groupsMade = false;
    std::optional<std::vector<Unit>> m_currencyUnits;
    std::thread m_thread;
};

} // namespace zalt
