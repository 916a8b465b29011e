/*
 * Checks the name matching and the generated samples directly, at 8000 samples a second, without
 * opening an audio device.
 */
#include "app/window/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace window {
namespace {

// The end may lie past the last sample; an empty range gives 0.
float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(SoundStandIns, AreShapedByTheClipsName) {
    EXPECT_EQ(standInFor("button_click"), StandIn::Click);
    EXPECT_EQ(standInFor("fire_shot"), StandIn::Burst);
    EXPECT_EQ(standInFor("timer_bomb"), StandIn::Burst);
    EXPECT_EQ(standInFor("menu_music"), StandIn::Music);
    EXPECT_EQ(standInFor("enemy_down"), StandIn::Chime);
}

TEST(SoundStandIns, LastTheClipsLengthAndStayInRange) {
    for (const char* name : {"button_click", "fire_shot", "menu_music", "enemy_down"}) {
        eng::AudioClip clip{name, 0.5f};
        std::vector<float> s = standInSamples(clip, 8000);
        EXPECT_EQ(s.size(), 4000u) << name;
        EXPECT_LE(peak(s, 0, s.size()), 1.0f) << name;
        // The first 400 samples are 50 ms, longer than the 30 ms a click sounds.
        EXPECT_GT(peak(s, 0, 400), 0.1f) << name << " is heard from its start";
        EXPECT_EQ(s, standInSamples(clip, 8000)) << name << " sounds the same every time";
    }
}

TEST(SoundStandIns, AClickIsShort) {
    std::vector<float> click = standInSamples({"button_click", 0.15f}, 8000);
    // Of the 1200 samples the sine fills about the first 240; the rest keep their initial zeros,
    // so comparing exactly with 0 holds.
    EXPECT_EQ(peak(click, 400, click.size()), 0) << "silent after 50 ms";
}

}  // namespace
}  // namespace window
