// CrossPromotionManager: shows the menu's promotion banners for other games in turn, one
// at a time for 3 seconds each. Only the first two banners ever take turns; a single banner
// shows once, and no banner leaves the routine with nothing to do. The turns run on the
// manager's own object, so the menu keeps it outside the panels it switches: the banners
// keep turning, out of sight, while their panel is hidden.
#pragma once

#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"

namespace game {

class CrossPromotionManager : public eng::Component {
public:
    static constexpr float kBannerSeconds = 3;  // scaled

    std::vector<eng::Ref<eng::SceneObject>> games;

    static void reflect(eng::Reflection<CrossPromotionManager>& r);

protected:
    void start() override;

private:
    eng::Routine alternateBanners();
    void hideAll();
};

}  // namespace game
