// Lifecycle: the engine's bookkeeping of moments. Which components wake, enable, start
// and take part in each frame's update passes, and what is destroyed at the frame's end.
// Engine-internal: game code uses SceneObject, Component and destroy().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace eng {

class Lifecycle {
public:
    // Activation of an object whose own flag, parent or scene changed.
    void refreshActivation(SceneObject& object);
    void setEnabled(Component& component, bool enabled);
    // Called when a component is attached to an object.
    void attached(Component& component);

    // The frame's passes.
    void runStarts();
    void runUpdates();
    void runLateUpdates();
    void runFixedUpdates();
    template <class F>
    void forEachRunning(F&& f);

    void requestDestroy(SceneObject& object);
    void requestDestroy(Component& component);
    void requestDestroy(Object& target, double atScaledTime);
    void processTimedDestroys(double scaledNow);
    void processDestroys();
    // Destroys every object of the scene at once (scene unload, shutdown).
    void destroyAll(Scene& scene);
    // Wakes a staging scene's objects: it becomes live.
    void makeLive(Scene& scene);
    // Moves a root and its hierarchy into another scene.
    void moveToScene(SceneObject& root, Scene& to);

    std::size_t runningCount() const { return behaviours_.size() - holes_; }

private:
    void awakeAndEnable(Component& c);
    void enable(Component& c);
    void disable(Component& c);
    void stopObject(Component& c);
    void addBehaviour(Component& c);
    void removeBehaviour(Component& c);
    void compact();
    template <void (Component::*Moment)()>
    void runPass();
    void destroyObjectNow(SceneObject& object);
    void destroyComponentNow(Component& component);
    void collectSubtree(SceneObject& root, std::vector<SceneObject*>& out);
    void free(const std::vector<SceneObject*>& objects);

    std::vector<Component*> behaviours_;  // started, running components, in enabling order
    std::size_t holes_ = 0;
    int passDepth_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Object>> pendingDestroys_;
    struct TimedDestroy {
        double due;
        Ref<Object> target;
    };
    std::vector<TimedDestroy> timedDestroys_;
};

template <class F>
void Lifecycle::forEachRunning(F&& f) {
    ++passDepth_;
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = behaviours_[i]) f(*c);
    }
    --passDepth_;
    compact();
}

}  // namespace eng
