#pragma once

#include <cstddef>

namespace platform {

// Lets the main thread's heap grow in transparent huge pages where the system grants them on
// request. A fresh process then takes one page fault for each 2 MiB it fills instead of one for
// each 4 KiB, and on virtual machines a fault costs tens of microseconds: most of what a first
// calculation costs beyond a later one. The heap reserves `reserve` bytes ahead (address space;
// memory only once touched) and keeps up to that much when freed. Call it first thing in main(),
// on the main thread; elsewhere, or where huge pages are not offered, nothing changes.
//
// The first `ordinaryStretch` bytes of blocks come from ordinary pages below the large ones: what
// a program allocates first then does not wait for a whole large page to be cleared, while
// prepareLargeHeapPages() clears them on another thread.
void useLargeHeapPages(std::size_t reserve = std::size_t{64} << 20, std::size_t ordinaryStretch = 0);

// Makes `bytes` of the large-page heap present now, from `from` bytes past its start, where the
// system can: blocks allocated there afterwards take no page fault. Meant for a thread of its
// own, while the main thread goes on: clearing a large page takes the better part of a
// millisecond, and the main thread would otherwise wait for each as it first fills it. Making a
// page present changes nothing the heap keeps there, so the heap may hand out those pages
// meanwhile. Returns once done: whether the pages are present (false without
// useLargeHeapPages(), or where the system cannot make them present ahead).
bool prepareLargeHeapPages(std::size_t bytes, std::size_t from = 0);

} // namespace platform
