#pragma once

#include <cstddef>

namespace platform {

// Lets the main thread's heap grow in transparent huge pages where the system grants them on
// request. A fresh process then takes one page fault for each 2 MiB it fills instead of one for
// each 4 KiB, and on virtual machines a fault costs tens of microseconds: most of what a first
// calculation costs beyond a later one. The heap reserves `reserve` bytes ahead (address space;
// memory only once touched) and keeps up to that much when freed. Call it first thing in main(),
// on the main thread; elsewhere, or where huge pages are not offered, nothing changes.
void useLargeHeapPages(std::size_t reserve = std::size_t{64} << 20);

} // namespace platform
