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
    // Every running component of the loaded scenes (application events).
    template <class F>
    void forEachRunning(Scene& scene, F&& f);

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

private:
    // Started, running components that take one per-frame moment, in enabling order.
    // Removal during a pass leaves a hole; holes are squeezed out after the pass.
    class MomentList {
    public:
        explicit MomentList(int index) : index_(index) {}
        void add(Component& c, int& slot);
        void remove(int& slot);
        template <void (Component::*Moment)()>
        void run();

    private:
        void compact();
        int index_;  // which of the component's slots this list keeps
        std::vector<Component*> items_;
        std::size_t holes_ = 0;
        int depth_ = 0;
    };

    void awakeAndEnable(Component& c);
    void enable(Component& c);
    void disable(Component& c);
    void stopObject(Component& c);
    void addToMomentLists(Component& c);
    void removeFromMomentLists(Component& c);
    void destroyObjectNow(SceneObject& object);
    void destroyComponentNow(Component& component);
    void collectSubtree(SceneObject& root, std::vector<SceneObject*>& out);
    void free(std::vector<SceneObject*>& objects);

    MomentList moments_[3] = {MomentList(0), MomentList(1), MomentList(2)};  // update, late, fixed
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> startRunning_;  // the queue being started, kept for its capacity
    std::vector<Ref<Object>> pendingDestroys_;
    struct TimedDestroy {
        double due;
        Ref<Object> target;
    };
    std::vector<TimedDestroy> timedDestroys_;
};

template <void (Component::*Moment)()>
void Lifecycle::MomentList::run() {
    ++depth_;
    // Components added during the pass wait for the next one.
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = items_[i]) (c->*Moment)();
    }
    --depth_;
    if (holes_ > 0) compact();
}

template <class F>
void Lifecycle::forEachRunning(Scene& scene, F&& f) {
    std::vector<Ref<Component>> running;
    for (const auto& o : scene.objects()) {
        for (const auto& c : o->components()) {
            if (c->running_) running.emplace_back(c.get());
        }
    }
    for (const Ref<Component>& c : running) {
        if (c && c->running_) f(*c);
    }
}

}  // namespace eng
