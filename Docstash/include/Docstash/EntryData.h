#pragma once

#include "Platform/Date.h"

#include <QString>

namespace docstash {

// One stored document as the store hands it out: its whole text and its update time (the time of
// the store's last successful save, or the file's modification time when the store found the file
// on disk). A small value, cheap to copy.
struct EntryData {
    QString content;
    platform::Date updateTime;

    bool operator==(const EntryData &other) const = default;
};

// True exactly when `date` lies strictly before `other`; equal dates, and NaN on either side, give
// false. The application picks its most recently updated entry with it.
bool isLessThanDate(const platform::Date &date, const platform::Date &other);

} // namespace docstash
