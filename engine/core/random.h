// The run's one random generator, seeded from the command line, so a scenario repeats.
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
    // [minInclusive, maxExclusive); returns min when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // [min, max], both inclusive.
    static float range(float min, float max);
    // [0, 1].
    static float value();
    static void seed(std::uint64_t seed);
};

}  // namespace eng
