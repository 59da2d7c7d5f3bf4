// The benchmark program's own global operator new and delete: malloc and free, with a count.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global new and delete with malloc and free so that allocations can be counted. The
// operators new go through Allocate or AllocateAligned, which call Count before taking memory, so
// a failed request is counted too. The counters only grow: callers read one before and after a
// stretch of work and subtract.
std::atomic<uint64_t> allocations{0};
std::atomic<bench::AllocationHook> hook{nullptr};
// Needs no atomic, since each thread has its own copy, starting at zero.
thread_local uint64_t threadAllocations = 0;

void Count(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    // One load serves both the test and the call, so a hook cleared meanwhile by another thread
    // cannot become a null call.
    if (bench::AllocationHook h = hook.load(std::memory_order_relaxed)) h(size);
}

void* Allocate(std::size_t size) {
    Count(size);
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // takes one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count(size);
    // For size 100 and alignment 64, the rounding below gives 163 / 64 * 64 = 128.
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

uint64_t bench::AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

uint64_t bench::ThreadAllocationCount() {
    return threadAllocations;
}

void bench::SetAllocationHook(AllocationHook h) {
    hook.store(h, std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        // The exception must stop here: leaving a noexcept function would end the program.
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Memory from aligned_alloc is released by plain free, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
