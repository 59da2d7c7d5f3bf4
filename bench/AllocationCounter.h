#pragma once
// Every heap allocation of the benchmark program is counted (the program replaces the global
// operator new), so a benchmark can tell how many allocations one frame makes.
#include <cstddef>
#include <cstdint>

namespace bench {

// Allocations (operator new of any form) since the program started, on every thread.
uint64_t AllocationCount();
// Those made on the calling thread.
uint64_t ThreadAllocationCount();

// Called on every allocation while set (from the allocating thread, before the memory is
// taken): lets a benchmark find where allocations come from. The hook must not allocate.
using AllocationHook = void (*)(std::size_t size);
void SetAllocationHook(AllocationHook hook);

}  // namespace bench
