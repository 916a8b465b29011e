// The wave mode's HUD texts: the wave number with the enemies left, and the warm-up
// countdown. Each writes the Text widget on its own object whenever one of its values is set.
#pragma once

#include <string>

#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace game {

class WaveNumberText : public eng::Component {
public:
    int waveGui = 0;   // the wave number
    int waveGui2 = 0;  // enemies left in the wave

    void setWaveGui(int wave);
    void setWaveGui2(int enemiesLeft);

    static void reflect(eng::Reflection<WaveNumberText>& r);

private:
    void refresh();
};

class WarmupCountdownText : public eng::Component {
public:
    float warmupGui = 0;  // warm-up seconds left
    bool waveBegins = false;
    bool waveComplete = false;
    eng::Color textColor{1, 1, 1, 1};

    void setWarmupGui(float secondsLeft);

    // "WAVE COMPLETE", "INCOMING WAVE", or "Warmup Time : " and the seconds rounded to the
    // nearest whole number, halves to even.
    static std::string textFor(float secondsLeft, bool waveBegins, bool waveComplete);

    static void reflect(eng::Reflection<WarmupCountdownText>& r);
};

}  // namespace game
