#include "game/ads/video_ads_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "game/ads/ads_test_fixture.h"

namespace game {
namespace {

// The persistent ad objects besides the controller: the first survives scene loads and
// keeps the static instance; a copy in a later scene destroys its own object.
template <class T>
eng::Ref<T>& instanceOf() {
    if constexpr (std::is_same_v<T, VideoAdsManager>) {
        return T::Instance;
    } else {
        return T::_Instance;
    }
}

template <class T>
class PersistentAdObjectTest : public AdsFlowTest {};

using PersistentAdObjects = ::testing::Types<VideoAdsManager, TimeBaseInterAds, AppOpenAdTimer>;
TYPED_TEST_SUITE(PersistentAdObjectTest, PersistentAdObjects);

TYPED_TEST(PersistentAdObjectTest, ACopyInALaterSceneDestroysItselfAndTheFirstStays) {
    TypeParam& first = eng::SceneObject::create("First").addComponent<TypeParam>();
    this->engine.scenes().registerScene(
        "Next", [](eng::Scene& scene) { scene.createObject("Second").template addComponent<TypeParam>(); });
    this->engine.frame();
    this->engine.scenes().loadScene("Next");
    this->engine.runFrames(3);
    ASSERT_EQ(this->engine.scenes().activeScene().name(), "Next");
    EXPECT_EQ(instanceOf<TypeParam>(), &first);
    EXPECT_EQ(eng::SceneObject::find("Second"), nullptr);
    EXPECT_NE(eng::SceneObject::find("First"), nullptr);
}

}  // namespace
}  // namespace game
