// FullScreenAdHold: during play, scaled time stands still while a full-screen ad is on
// screen, as it does on a phone where the ad covers the game and the game is suspended.
// The scale the ad found is given back when it goes, unless something set another scale
// meanwhile (a rewarded video that resumed the game keeps its own). Real-time timers go on.
// The owner calls update() once a frame.
#pragma once

namespace game {

class FullScreenAdHold {
public:
    void update();
    bool holding() const { return held_; }

private:
    bool held_ = false;
    float scaleBefore_ = 1;
};

}  // namespace game
