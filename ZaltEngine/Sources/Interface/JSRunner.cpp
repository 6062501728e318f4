#include "JSRunner.h"

namespace zalt {

JSRunner::JSRunner(std::weak_ptr<Calculator> calculator) : m_calculator(std::move(calculator)) {}

} // namespace zalt
