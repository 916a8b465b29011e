#include "game/frontend/cross_promotion_manager.h"

namespace game {

void CrossPromotionManager::start() {
    startRoutine(alternateBanners());
}

eng::Routine CrossPromotionManager::alternateBanners() {
    std::size_t i = 0;
    while (i < games.size()) {
        if (games[i]) games[i]->setActive(true);
        co_await eng::seconds(kBannerSeconds);
        hideAll();
        // Back to the first after the second: banners past the second never get a turn.
        i = i == 1 ? 0 : i + 1;
    }
}

void CrossPromotionManager::hideAll() {
    for (const eng::Ref<eng::SceneObject>& banner : games) {
        if (banner) banner->setActive(false);
    }
}

void CrossPromotionManager::reflect(eng::Reflection<CrossPromotionManager>& r) {
    r.field("games", &CrossPromotionManager::games);
}

ENGINE_COMPONENT(CrossPromotionManager);

}  // namespace game
