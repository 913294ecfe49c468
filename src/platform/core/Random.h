#pragma once
// The game's uniform random numbers, seeded once per run so a headless run repeats exactly.

#include <cstdint>
#include <random>

namespace gloam {

class Random {
public:
    explicit Random(uint64_t seed = 1) : m_engine(seed) {}
    void seed(uint64_t s) { m_engine.seed(s); }
    // Uniform in [min, max) for ints (min when the range is empty).
    int range(int minInclusive, int maxExclusive);
    // Uniform in [min, max] for floats.
    float range(float minInclusive, float maxInclusive);
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 m_engine;
};

}  // namespace gloam
