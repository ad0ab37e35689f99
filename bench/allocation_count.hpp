#pragma once
// Every allocation of the process is counted; a benchmark reports those of its frames. Include
// from one file of a benchmark's binary only: it replaces the global operator new. The
// library's array and nothrow forms come through these. Out of line, so that the compiler does
// not pair the malloc it would see with a delete it does not.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace lumi::bench {
inline std::atomic<std::uint64_t> allocations{0};
inline std::uint64_t allocationsSoFar() {
    return allocations.load(std::memory_order_relaxed);
}
}  // namespace lumi::bench

[[gnu::noinline]] void* operator new(std::size_t size) {
    lumi::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
