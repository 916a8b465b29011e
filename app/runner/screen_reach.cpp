#include "app/runner/screen_reach.h"

#include <cmath>

#include "engine/services/services.h"
#include "engine/ui/raycast.h"

namespace app {
namespace {

std::string pointText(eng::Vec2 point) {
    return "(" + std::to_string(std::lround(point.x)) + ", " + std::to_string(std::lround(point.y)) + ")";
}

}  // namespace

eng::Vec2 screenSize() {
    const eng::Screen& screen = eng::Services::current().screen();
    return {float(screen.width()), float(screen.height())};
}

std::string whyCovered(const eng::SceneObject& object) {
    const eng::Vec2 screen = screenSize();
    std::optional<eng::ScreenRect> rect = eng::screenRectOf(object, screen);
    if (!rect) return {};
    const eng::Vec2 centre = rect->center();
    const eng::ScreenRect whole{{0, 0}, screen};
    if (!whole.contains(centre))
        return "'" + object.path() + "' is off the screen: its centre " + pointText(centre) + " is outside " +
               pointText(screen);
    eng::UiHit hit = eng::raycastScreen(centre, screen);
    eng::SceneObject* receiver = eng::pressReceiverOf(object);
    if (!hit.target || hit.receiver == receiver) return {};
    return "'" + object.path() + "' is covered by '" + hit.target->path() + "' at " + pointText(centre) +
           ": the player cannot press it (tap X Y presses what is on top)";
}

}  // namespace app
