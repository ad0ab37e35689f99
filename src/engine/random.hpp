#pragma once

#include <cstdint>
#include <random>

namespace lumi {

// Seedable random numbers, so that headless runs repeat.
class Random {
public:
    explicit Random(std::uint64_t seed = 20261223) : engine_(seed) {}
    void seed(std::uint64_t s) { engine_.seed(s); }
    // A whole number in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
    }
    // A float in [min, max].
    float range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(engine_);
    }
    float value() { return range(0.f, 1.f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace lumi
