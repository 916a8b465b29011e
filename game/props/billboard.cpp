#include "game/props/billboard.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace game {
namespace {

constexpr const char* kPlayerTag = "Player";
constexpr float kSameSpotSquared = 1e-8f;  // metres squared

// The player, found once and kept; while there is none, the scene is searched at most once a
// frame however many billboards ask.
bool playerExists() {
    static eng::Ref<eng::SceneObject> player;
    static const eng::Engine* searchedBy = nullptr;
    static std::int64_t searchedInFrame = -1;
    if (player && player->activeInHierarchy() && player->compareTag(kPlayerTag)) return true;
    const eng::Engine* engine = &eng::Engine::current();
    const std::int64_t frame = eng::Time::frameCount();
    if (searchedBy != engine || searchedInFrame != frame) {
        searchedBy = engine;
        searchedInFrame = frame;
        player = eng::SceneObject::findWithTag(kPlayerTag);
    }
    return bool(player);
}

}  // namespace

void Billboard::update() {
    if (!playerExists()) return;
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return;
    // Forward points away from the camera, so the -z face is the one it sees.
    const eng::Vec3 away = transform().position() - camera->transform().position();
    if (glm::dot(away, away) < kSameSpotSquared) return;
    transform().setForward(away);
}

void Billboard::reflect(eng::Reflection<Billboard>&) {}

ENGINE_COMPONENT(Billboard);

}  // namespace game
