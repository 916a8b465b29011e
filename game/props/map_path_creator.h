// mapPathCreator: the route the player has to walk to the current mission target, drawn
// twice from one navigation path each frame: flat on the minimap at a fixed depth, and on
// the road at ground height (or just above the player's feet). A destination marker makes
// itself the target when it is enabled (SetTarget). The first drawing for each target tells
// listeners that the path calculation has started and hands them the road line.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace eng {
class LineRenderer;
}

namespace game {

// The path creator's start event: a multicast event whose listeners take
// (calculationStarted, onRoadLR). Adding and removing listeners is safe from any thread: the
// list is replaced whole, never changed in place.
class PathCalculationStartedEvent {
public:
    using Listener = std::function<void(bool calculationStarted, eng::LineRenderer* onRoadLR)>;
    // Returns an id for remove.
    int add(Listener listener);
    void remove(int id);
    bool hasListeners() const;
    void invoke(bool calculationStarted, eng::LineRenderer* onRoadLR) const;

private:
    using List = std::vector<std::pair<int, Listener>>;
    template <class Change>
    void replace(Change change);
    std::atomic<std::shared_ptr<const List>> listeners_{std::make_shared<const List>()};
    std::atomic<int> nextId_{1};
};

class mapPathCreator : public eng::Component {
public:
    // The first live path creator; one destroyed with its scene reads as absent.
    static inline eng::Ref<mapPathCreator> instance;

    // Raised after the first drawing for each target.
    static inline PathCalculationStartedEvent pathCalculationStartedEvent;

    bool pathEventInvoked = false;
    bool showOnRoadLine = false;
    eng::Ref<eng::LineRenderer> minimapLineRenderer;
    eng::Ref<eng::LineRenderer> onRoadLineRenderer;
    float onRoadYPosition = 0;
    // The corners of the path calculated last.
    std::vector<eng::Vec3> Drawpath;
    // The corners drawn last.
    std::vector<eng::Vec3> wayPoint;
    eng::Ref<eng::Transform> StartTransform;
    eng::Ref<eng::Transform> EndTransform;
    int AreaNumber = -1;  // area mask of the path query; -1: every area
    bool startCalculation = true;
    float width = 10;
    float onRoadLineWidth = 5;

    void SetTarget(eng::Transform* newTarget);
    void StartCalculation(bool start);
    void EnablePathLine(bool enable);
    void ResetPath();

    // The minimap line lies at this height.
    static constexpr float kMinimapHeight = -120;
    // Above the player's origin, when the road line follows the player.
    static constexpr float kAbovePlayer = 0.1f;

    static void reflect(eng::Reflection<mapPathCreator>& r);

protected:
    void awake() override;
    void update() override;

private:
    void draw();
    void followPlayerHeight();
    void clearLines();

    // A route has been drawn for the current target; a target without one empties the lines.
    bool routeForTarget_ = false;
    // What the last path was asked between: the same question at the same mesh revision
    // has the same answer, so a frame in which neither end moved asks nothing.
    bool asked_ = false;
    eng::Vec3 askedFrom_{0}, askedTo_{0};
    int askedArea_ = 0;
    std::uint64_t askedRevision_ = 0;
};

}  // namespace game
