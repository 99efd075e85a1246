#pragma once
// Fresh memory that is about to be written whole: a block the key index
// carves nodes from, its lookup table, a box file's image.
//
// In a virtual machine most of the cost of fresh memory is the page fault
// taken on each first touch of a 4 KiB page (an exit to the kernel and back,
// often to the host as well). Making the pages of such an allocation present
// in one request costs the kernel the same clearing but none of the faults.
// Internal to the store.

#include <cstddef>

namespace hc::store::large {

// Makes the pages of `bytes` from allocate() (large_memory.h) present at once.
// Nothing for allocations below kMappedFrom (from the heap, whose pages may be
// in use already) or where the system cannot; memory stays as it was.
void populate(void* p, std::size_t bytes) noexcept;
// The same for the part [p, p + bytes) of a mapped allocation (kMappedFrom
// bytes or more), `p` on a page boundary: for memory used front to back, a
// step at a time, so that the freshly cleared pages are still in the cache
// when they are written.
void populatePart(void* p, std::size_t bytes) noexcept;
// Zeroes `bytes` just taken from allocate(), populated as above: mapped
// memory starts zeroed, so only heap memory is written.
void zeroFresh(void* p, std::size_t bytes) noexcept;

}  // namespace hc::store::large
