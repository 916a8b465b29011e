// The run's one random generator, seeded from the command line, so a scenario repeats.
#pragma once

#include <cstdint>

#include "engine/math/math.h"

namespace eng {

class Random {
public:
    // [minInclusive, maxExclusive); returns min when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // [min, max], both inclusive.
    static float range(float min, float max);
    // [0, 1].
    static float value();
    // An opaque colour whose hue, saturation and value are each drawn from its [min, max]
    // (all within [0, 1]), in that order.
    static Color colorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                          float valueMax);
    static void seed(std::uint64_t seed);
};

}  // namespace eng
