// Time as the game reads it: scaled and real clocks, frame deltas, the time scale and the
// physics step. Values come from the running Engine, never from a clock, so a headless
// run repeats exactly. Seconds throughout; scaled unless the name says real/unscaled.
#pragma once

#include <cstdint>

namespace eng {

struct TimeState {
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;      // real seconds since start
    double levelLoadTime = 0;     // `time` when the current scene went live
    float deltaTime = 0;          // scaled frame delta (fixedDeltaTime inside a physics step)
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double fixedTime = 0;         // scaled time of the last physics step
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float timeScale();
    // 0 pauses scaled time and physics; negative values are refused.
    static void setTimeScale(float scale);
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup() { return unscaledTime(); }
    static double timeSinceLevelLoad();
    static double fixedTime();
    static std::int64_t frameCount();
};

}  // namespace eng
