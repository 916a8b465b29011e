/*
 * Turns a remaining time into clock text, clamped at zero and floored, and assigns it to the
 * widget only when it differs.
 */
#include "game/ads/clock_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game::detail {

void showMinutesSeconds(eng::Text* text, float remainingSeconds) {
    if (!text) return;
    const float remaining = std::max(remainingSeconds, 0.0f);
    // 65.9 s gives 1 and 5.
    const int minutes = static_cast<int>(std::floor(remaining / 60));
    const int seconds = static_cast<int>(std::floor(std::fmod(remaining, 60.0f)));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, seconds);
    if (text->text != buffer) text->text = buffer;
}

}  // namespace game::detail
