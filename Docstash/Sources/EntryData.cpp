#include "Docstash/EntryData.h"

namespace docstash {

bool isLessThanDate(const platform::Date &date, const platform::Date &other)
{
    return date < other;
}

} // namespace docstash
