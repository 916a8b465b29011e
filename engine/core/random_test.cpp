/*
 * Checks that random colours stay within the requested ranges and that the same seed gives the
 * same sequence.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"

namespace eng {
namespace {

TEST(Random, ColoursByHueSaturationAndValueStayInTheirRangesAndRepeatUnderASeed) {
    Engine engine;
    auto draw = [] {
        std::vector<Color> colours;
        for (int i = 0; i < 50; ++i) colours.push_back(Random::colorHSV(0.3f, 1, 0.3f, 1, 0.3f, 1));
        return colours;
    };
    Random::seed(7);
    const std::vector<Color> first = draw();
    for (const Color& c : first) {
        // Value is the largest channel and saturation is 1 - smallest / largest, so both can be
        // recovered from RGB; the tolerances absorb float rounding.
        const float brightest = std::max({c.r, c.g, c.b}), darkest = std::min({c.r, c.g, c.b});
        EXPECT_GE(brightest, 0.3f - 1e-6f);  // value
        EXPECT_GE(1 - darkest / brightest, 0.3f - 1e-5f);  // saturation
        EXPECT_EQ(c.a, 1);
    }
    Random::seed(7);
    EXPECT_EQ(draw(), first);
}

}  // namespace
}  // namespace eng
