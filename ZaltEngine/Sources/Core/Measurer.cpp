/*
 * Starts a timer when a measurer is built; finish() logs its name with the elapsed nanoseconds
 * turned into seconds.
 */
#include "Core/Measurer.h"

#include "Core/EngineLog.h"

#include <utility>

namespace zalt {

Measurer::Measurer(QString name) : m_name(std::move(name))
{
    m_initTime.start();
}

void Measurer::finish() const
{
    qCInfo(lcZaltEngine, "Measure %s: %f", qUtf8Printable(m_name),
           static_cast<double>(m_initTime.nsecsElapsed()) / 1e9);
}

} // namespace zalt
