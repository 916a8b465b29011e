// ScreenTimeoutHandler: keeps the screen awake while the game runs and gives the screen's
// sleep timeout back to the system when the player quits. One handler serves the whole run:
// the first claims the single slot and survives scene loads, any later one (in the same
// scene or a later one) destroys its own object.
#pragma once

#include "engine/core/reflection.h"

namespace game {

class ScreenTimeoutHandler : public eng::Component {
public:
    // The handler in charge; absent once its object is gone.
    static inline eng::Ref<ScreenTimeoutHandler> instance;

    static void reflect(eng::Reflection<ScreenTimeoutHandler>& r);

protected:
    void awake() override;
    void start() override;
    void onApplicationQuit() override;

private:
    bool isInstance() const { return instance.get() == this; }
};

}  // namespace game
