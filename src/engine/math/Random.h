#pragma once
#include <cstdint>

namespace engine {

// Seedable uniform generator (xoshiro256**, seeded through splitmix64). Its own range mapping
// makes a seed give the same draws on every compiler and standard library.
class Random {
  public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { SetSeed(seed); }

    void SetSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint64_t NextU64();
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    float value();

  private:
    uint64_t seed_ = 0;
    uint64_t s_[4] = {};
};

}  // namespace engine
