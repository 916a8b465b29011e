// The "mm:ss" text the ad timers show of their remaining time. For game/ads only.
#pragma once

#include "engine/ui/widgets.h"

namespace game::detail {

// Whole minutes and whole seconds, two digits at least ("01:05", "120:00"). A stretch that
// overshoots 0 within its last frame reads "00:00". Writes no more than the short string
// the text already holds room for: it runs every frame.
void showMinutesSeconds(eng::Text* text, float remainingSeconds);

}  // namespace game::detail
