#include "engine/routine.hpp"

#include <new>
#include <vector>

namespace lumi {

namespace {

// Spent frames by size, in steps of 64 bytes up to 2 KiB; larger ones go back at once.
// Routines run on the main thread only.
constexpr std::size_t kStep = 64;
constexpr std::size_t kSizes = 32;

std::vector<void*>& spareFrames(std::size_t sizeClass) {
    // Never torn down: a routine may end after static destructors have run.
    static auto* spare = new std::vector<void*>[kSizes];
    return spare[sizeClass];
}

std::size_t sizeClass(std::size_t size) {
    return (size + kStep - 1) / kStep;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (c >= kSizes) return ::operator new(size);
    std::vector<void*>& spare = spareFrames(c);
    if (spare.empty()) return ::operator new(c* kStep);
    void* frame = spare.back();
    spare.pop_back();
    return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = sizeClass(size);
    if (c >= kSizes) {
        ::operator delete(frame);
        return;
    }
    try {
        spareFrames(c).push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

}  // namespace lumi
