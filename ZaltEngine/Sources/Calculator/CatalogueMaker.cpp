#include "CatalogueMaker.h"

#include "Calculator.h"

#include <system_error>

namespace zalt {

CatalogueMaker::CatalogueMaker(Calculator &calculator) : m_calculator(calculator)
{
    try {
        m_thread = std::thread([this] { make(); });
    } catch (const std::system_error &) {
        make();
    }
}

CatalogueMaker::~CatalogueMaker()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CatalogueMaker::make()
{
    m_calculator.makeUnitCatalogue([this](UnitCatalogueGroup &&group) {
        {
            const std::lock_guard lock(m_mutex);
            m_groups.push_back(std::move(group));
        }
        m_made.notify_one();
    });
    {
        const std::lock_guard lock(m_mutex);
        m_groupsMade = true;
    }
    m_made.notify_one();
    std::vector<Unit> currencyUnits = m_calculator.makeCurrencyUnits();
    {
        const std::lock_guard lock(m_mutex);
        m_currencyUnits = std::move(currencyUnits);
    }
    m_made.notify_one();
}

std::optional<UnitCatalogueGroup> CatalogueMaker::nextUnitGroup()
{
    std::unique_lock lock(m_mutex);
    m_made.wait(lock, [this] { return !m_groups.empty() || m_groupsMade; });
    if (m_groups.empty())
        return std::nullopt;
    UnitCatalogueGroup group = std::move(m_groups.front());
    m_groups.pop_front();
    return group;
}

std::vector<Unit> CatalogueMaker::takeCurrencyUnits()
{
    std::unique_lock lock(m_mutex);
    m_made.wait(lock, [this] { return m_currencyUnits.has_value(); });
    std::vector<Unit> units = std::move(*m_currencyUnits);
    m_currencyUnits.reset();
    return units;
}

} // namespace zalt
