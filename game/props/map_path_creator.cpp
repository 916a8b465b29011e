/*
 * Each update asks the navigation world for a path only when an end, the area mask or the mesh
 * revision has changed, then copies the corners into both lines. The start event follows that
 * drawing, and last of all the road line may be lifted to the player's height, overwriting its
 * fixed one. The public calls only change flags, the target and the lines; the next update does
 * the rest. The event keeps its listeners in an immutable list behind an atomic pointer, so
 * readers use a snapshot while writers swap in a new list.
 */
#include "game/props/map_path_creator.h"

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/render/renderer.h"

namespace game {
namespace {

void setVisible(const eng::Ref<eng::LineRenderer>& line, bool visible) {
    if (line) line->setEnabled(visible);
}

}  // namespace

// Replaces the list with `change` applied to a copy, retrying if another thread replaced it
// meanwhile.
template <class Change>
void PathCalculationStartedEvent::replace(Change change) {
    std::shared_ptr<const List> seen = listeners_.load();
    for (;;) {
        auto changed = std::make_shared<List>(*seen);
        change(*changed);
        // A failed exchange loads the current list into `seen`, so the next round copies that one
        // and no other thread's change is lost. `change` may therefore run several times.
        if (listeners_.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(changed)))) return;
    }
}

int PathCalculationStartedEvent::add(Listener listener) {
    const int id = nextId_++;
    // The listener is copied rather than moved, because a retry runs this lambda again and would
    // find it empty.
    replace([&](List& list) { list.emplace_back(id, listener); });
    return id;
}

void PathCalculationStartedEvent::remove(int id) {
    // An id that is not in the list erases nothing.
    replace([id](List& list) { std::erase_if(list, [id](const auto& entry) { return entry.first == id; }); });
}

bool PathCalculationStartedEvent::hasListeners() const {
    return !listeners_.load()->empty();
}

void PathCalculationStartedEvent::invoke(bool calculationStarted, eng::LineRenderer* onRoadLR) const {
    // The snapshot stays alive for the whole loop, so a listener may add or remove listeners while
    // it runs. One removed meanwhile can still be called this time, and one added waits for the
    // next invoke.
    const std::shared_ptr<const List> list = listeners_.load();
    for (const auto& [id, listener] : *list) listener(calculationStarted, onRoadLR);
}

void mapPathCreator::awake() {
    // A later creator takes the slot only when the reference reads as empty, so a second live one
    // does not displace the first.
    if (!instance) instance = this;
    Drawpath.clear();
    if (minimapLineRenderer) minimapLineRenderer->startWidth = minimapLineRenderer->endWidth = width;
    if (onRoadLineRenderer) onRoadLineRenderer->startWidth = onRoadLineRenderer->endWidth = onRoadLineWidth;
}

void mapPathCreator::update() {
    if (!startCalculation || !StartTransform || !EndTransform) return;
    const eng::NavWorld& nav = eng::Engine::current().system<eng::NavWorld>();
    const eng::Vec3 from = StartTransform->position(), to = EndTransform->position();
    // The comparison is exact, so the slightest movement asks again. asked_ forces the first
    // query, when the stored values do not yet belong to an answer.
    if (!asked_ || from != askedFrom_ || to != askedTo_ || AreaNumber != askedArea_ ||
        nav.revision() != askedRevision_) {
        nav.calculatePath(from, to, AreaNumber, Drawpath);
        asked_ = true;
        askedFrom_ = from;
        askedTo_ = to;
        askedArea_ = AreaNumber;
        askedRevision_ = nav.revision();
    }
    // Drawn even when the path was reused: after ResetPath and StartCalculation the question may
    // be unchanged, yet the emptied lines need their corners back.
    draw();
    // Without listeners the flag stays false, so one that is added later still gets its call. The
    // flag is set before the call so that a listener which sets a new target rearms the event.
    if (!pathEventInvoked && pathCalculationStartedEvent.hasListeners()) {
        pathEventInvoked = true;
        pathCalculationStartedEvent.invoke(true, onRoadLineRenderer.get());
    }
    followPlayerHeight();
}

// Fewer than two corners (no path, or start and end on one point) keep the lines as they
// were, unless the target is new: a route to the old target would lead the player astray.
void mapPathCreator::draw() {
    if (Drawpath.size() < 2) {
        if (!routeForTarget_) clearLines();
        return;
    }
    routeForTarget_ = true;
    wayPoint.assign(Drawpath.begin(), Drawpath.end());
    const int count = static_cast<int>(wayPoint.size());
    if (minimapLineRenderer) minimapLineRenderer->setPositionCount(count);
    if (onRoadLineRenderer) onRoadLineRenderer->setPositionCount(count);
    for (int k = 0; k < count; ++k) {
        const eng::Vec3& corner = wayPoint[static_cast<std::size_t>(k)];
        if (minimapLineRenderer) minimapLineRenderer->setPosition(k, {corner.x, kMinimapHeight, corner.z});
        if (onRoadLineRenderer) onRoadLineRenderer->setPosition(k, {corner.x, onRoadYPosition, corner.z});
    }
}

// Copies x and z from the minimap line, so a kept route is lifted too. StartTransform needs no
// check here because update returns early when it is empty.
void mapPathCreator::followPlayerHeight() {
    if (!showOnRoadLine || !minimapLineRenderer || !onRoadLineRenderer) return;
    const int count = minimapLineRenderer->positionCount();
    if (count <= 1) return;
    const float height = StartTransform->position().y + kAbovePlayer;
    onRoadLineRenderer->setPositionCount(count);
    for (int k = 0; k < count; ++k) {
        const eng::Vec3 flat = minimapLineRenderer->getPosition(k);
        onRoadLineRenderer->setPosition(k, {flat.x, height, flat.z});
    }
}

void mapPathCreator::clearLines() {
    if (minimapLineRenderer) minimapLineRenderer->setPositionCount(0);
    if (onRoadLineRenderer) onRoadLineRenderer->setPositionCount(0);
}

// The old route stays on the lines until the next update, where the cleared routeForTarget_ lets
// draw empty them if the new target has no path. Setting the same target again also raises the
// event again.
void mapPathCreator::SetTarget(eng::Transform* newTarget) {
    pathEventInvoked = false;
    startCalculation = true;
    routeForTarget_ = false;
    EnablePathLine(true);
    EndTransform = newTarget;
}

// Rearms the start event but leaves the target and routeForTarget_ alone, so a route already drawn
// for this target survives a failed query.
void mapPathCreator::StartCalculation(bool start) {
    pathEventInvoked = false;
    startCalculation = start;
    EnablePathLine(true);
}

void mapPathCreator::EnablePathLine(bool enable) {
    setVisible(minimapLineRenderer, enable);
    setVisible(onRoadLineRenderer, enable);
}

void mapPathCreator::ResetPath() {
    // Must go with the emptying, or the next update would draw the kept corners again.
    startCalculation = false;
    clearLines();
}

void mapPathCreator::reflect(eng::Reflection<mapPathCreator>& r) {
    r.field("pathEventInvoked", &mapPathCreator::pathEventInvoked)
        .field("showOnRoadLine", &mapPathCreator::showOnRoadLine)
        .field("minimapLineRenderer", &mapPathCreator::minimapLineRenderer)
        .field("onRoadLineRenderer", &mapPathCreator::onRoadLineRenderer)
        .field("onRoadYPosition", &mapPathCreator::onRoadYPosition)
        .field("wayPoint", &mapPathCreator::wayPoint)
        .field("StartTransform", &mapPathCreator::StartTransform)
        .field("EndTransform", &mapPathCreator::EndTransform)
        .field("AreaNumber", &mapPathCreator::AreaNumber)
        .field("startCalculation", &mapPathCreator::startCalculation)
        .field("width", &mapPathCreator::width)
        .field("onRoadLineWidth", &mapPathCreator::onRoadLineWidth)
        .method("SetTarget", &mapPathCreator::SetTarget)
        .method("StartCalculation", &mapPathCreator::StartCalculation)
        .method("EnablePathLine", &mapPathCreator::EnablePathLine)
        .method("ResetPath", &mapPathCreator::ResetPath);
}

ENGINE_COMPONENT(mapPathCreator);

}  // namespace game
