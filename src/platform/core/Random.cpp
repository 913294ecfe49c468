/*
 * Maps raw 64-bit engine draws onto int and float ranges, returning the minimum for an empty one.
 */
#include "platform/core/Random.h"

namespace gloam {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the span can exceed int: -2147483648 to 2147483647 gives 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(m_engine() % span));
}

float Random::range(float minInclusive, float maxInclusive) {
    // Written as a negation so that a NaN bound also ends here.
    if (!(maxInclusive > minInclusive)) return minInclusive;
    double u = static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
    return static_cast<float>(minInclusive + u * (static_cast<double>(maxInclusive) - minInclusive));
}

}  // namespace gloam
