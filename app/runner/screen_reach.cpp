/*
 * Converts screen pixels to canvas points and words the reason a press on an object would miss it.
 * An object is judged by one point, the centre of its canvas rectangle: first against the canvas
 * bounds, then by a raycast there.
 */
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

eng::Vec2 screenPixels() {
    const eng::Screen& screen = eng::Services::current().screen();
    return {float(screen.width()), float(screen.height())};
}

eng::Vec2 canvasPointAt(eng::Vec2 pixel) {
    return eng::CanvasFit::into(screenPixels()).toCanvas(pixel);
}

std::string whyCovered(const eng::SceneObject& object) {
    std::optional<eng::CanvasRect> rect = eng::canvasRectOf(object);
    if (!rect) return {};
    const eng::Vec2 centre = rect->center();
    if (!eng::CanvasRect{{0, 0}, eng::currentCanvasSize()}.contains(centre))
        return "'" + object.path() + "' is off the canvas: its centre is at " + pointText(centre);
    eng::UiHit hit = eng::raycastCanvas(centre);
    // Receivers are compared, not objects: a hit on another object still counts when both resolve
    // to the same press receiver. Without a target the press reaches nothing, whatever the
    // receivers are.
    if (hit.target && hit.receiver == eng::pressReceiverOf(object)) return {};
    const std::string what = hit.target ? "covered by '" + hit.target->path() + "'" : "not drawn as a target";
    return "'" + object.path() + "' is " + what + " at canvas " + pointText(centre) +
           ": the player cannot press it (tap presses what is on top)";
}

}  // namespace app
