/*
 * Decides when components get their moments and when objects go away. Activation flows down the
 * transform tree: an object turning active wakes and enables its components, which pass through
 * the start queue once and then sit in the per-frame lists until disabled. Destruction is queued:
 * requests, and timed ones once due, gather in one list that processDestroys() works off. The
 * queues hold Ref handles, since a target may be gone before its turn comes.
 */
#include "engine/core/lifecycle.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/services/log.h"

namespace eng {

// ---- Activation ---------------------------------------------------------------------

void Lifecycle::refreshActivation(SceneObject& o) {
    Transform* parent = o.transform_->parent();
    bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : o.scene_->live_;
    bool active = o.activeSelf_ && parentActive && !o.freeing_;
    // Unchanged state ends the walk here, since the children depend on nothing above them but this
    // flag.
    if (active == o.activeInHierarchy_) return;
    // Set before any handler runs, so a component that switches the object off in its awake stops
    // the loop below.
    o.activeInHierarchy_ = active;
    if (active) {
        // Index loop: a component's awake may add components to its own object.
        for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
            awakeAndEnable(*o.components_[i]);
        }
    } else {
        // Every component gets its onDisable before any routine is stopped, so routines started by
        // those handlers are stopped too.
        for (std::size_t i = 0; i < o.components_.size(); ++i) disable(*o.components_[i]);
        for (std::size_t i = 0; i < o.components_.size(); ++i) stopObject(*o.components_[i]);
    }
    // A copy, because handlers run by the recursion may change the child list.
    std::vector<Transform*> children = o.transform_->children();
    for (Transform* child : children) refreshActivation(child->gameObject());
}

void Lifecycle::attached(Component& c) {
    if (c.object_->activeInHierarchy_) awakeAndEnable(c);
}

void Lifecycle::setEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // On an inactive object only the flag changes; awakeAndEnable() reads it when the object turns
    // active.
    if (!c.object_->activeInHierarchy_) return;
    if (enabled) {
        awakeAndEnable(c);
    } else {
        disable(c);
    }
}

void Lifecycle::awakeAndEnable(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        // Marked before the call, so an awake that disables and enables its own component does not
        // wake it twice.
        c.awoken_ = true;
        c.awake();
    }
    // Awake also runs for a disabled component on an active object. All three conditions are
    // tested after it because awake may have changed them.
    if (c.enabled_ && c.object_->activeInHierarchy_ && !c.destroyed_) enable(c);
}

void Lifecycle::enable(Component& c) {
    if (c.running_) return;
    c.running_ = true;
    // Every component starts once, also one that overrides no per-frame moment.
    if (c.started_) {
        addToMomentLists(c);
    } else if (!c.queuedForStart_) {
        // The mark keeps a component that is switched off and on before its start from being
        // queued twice.
        c.queuedForStart_ = true;
        startQueue_.emplace_back(&c);
    }
    c.onEnable();
}

void Lifecycle::disable(Component& c) {
    if (!c.running_) return;
    c.running_ = false;
    // Taken off the lists before onDisable, so even a pass already under way skips it.
    removeFromMomentLists(c);
    c.onDisable();
}

void Lifecycle::stopObject(Component& c) { Engine::current().routines().stopAll(c); }

// ---- The per-frame list ---------------------------------------------------------------

void Lifecycle::MomentList::add(Component& c, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(items_.size());
    items_.push_back(&c);
}

void Lifecycle::MomentList::remove(int& slot) {
    if (slot < 0) return;
    // A hole rather than an erase: the other components' slots stay right and a running pass keeps
    // its place.
    items_[slot] = nullptr;
    slot = -1;
    ++holes_;
    // Outside a pass, squeeze once holes are a good share, so mass disabling stays linear.
    if (depth_ == 0 && holes_ * 2 > items_.size()) compact();
}

void Lifecycle::MomentList::compact() {
    // Waits while any pass is running, nested ones included, because moving items would upset
    // their indexes.
    if (depth_ > 0 || holes_ == 0) return;
    std::size_t out = 0;
    for (Component* c : items_) {
        if (!c) continue;
        // Each survivor learns its new position, as remove() finds items by slot alone. The order
        // is kept.
        c->momentSlot_[index_] = static_cast<int>(out);
        items_[out++] = c;
    }
    items_.resize(out);
    holes_ = 0;
}

void Lifecycle::addToMomentLists(Component& c) {
    for (int i = 0; i < 3; ++i) {
        // Bit i stands for list i: a mask of 0b101 puts the component in the update and
        // fixedUpdate lists but not in lateUpdate.
        if (c.frameMoments_ & (1 << i)) moments_[i].add(c, c.momentSlot_[i]);
    }
}

void Lifecycle::removeFromMomentLists(Component& c) {
    for (int i = 0; i < 3; ++i) moments_[i].remove(c.momentSlot_[i]);
}

void Lifecycle::runStarts() {
    // Components enabled while these starts run are started next frame.
    if (startQueue_.empty()) return;
    std::vector<Ref<Component>>& queue = startRunning_;
    queue.swap(startQueue_);
    for (const Ref<Component>& ref : queue) {
        Component* c = ref.get();
        if (!c) continue;
        c->queuedForStart_ = false;
        // One disabled while waiting is dropped here. Its queue mark is already cleared, so
        // enabling it again queues it afresh.
        if (!c->running_ || c->started_) continue;
        c->started_ = true;
        c->start();
        // Start may have disabled its own component, which must then stay off the lists.
        if (c->running_) addToMomentLists(*c);
    }
    queue.clear();
}

void Lifecycle::runUpdates() { moments_[0].run<&Component::update>(); }
void Lifecycle::runLateUpdates() { moments_[1].run<&Component::lateUpdate>(); }
void Lifecycle::runFixedUpdates() { moments_[2].run<&Component::fixedUpdate>(); }

// ---- Destruction ------------------------------------------------------------------------

void Lifecycle::requestDestroy(SceneObject& o) {
    if (o.destroyPending_) return;
    o.destroyPending_ = true;
    pendingDestroys_.emplace_back(&o);
}

void Lifecycle::requestDestroy(Component& c) {
    // The Transform carries the links that activation and destruction walk, so it can only go with
    // its object.
    if (dynamic_cast<Transform*>(&c)) {
        Log::error("Destroying the Transform of '" + c.name() + "' is not allowed; destroy the object instead.");
        return;
    }
    if (c.destroyPending_) return;
    c.destroyPending_ = true;
    pendingDestroys_.emplace_back(&c);
}

void Lifecycle::requestDestroy(Object& target, double atScaledTime) {
    timedDestroys_.push_back({atScaledTime, &target});
}

void Lifecycle::processTimedDestroys(double scaledNow) {
    if (timedDestroys_.empty()) return;
    std::vector<TimedDestroy> due;
    std::erase_if(timedDestroys_, [&](const TimedDestroy& d) {
        // Entries whose target is already gone count as due, which clears them early; they match
        // neither cast below and nothing happens.
        if (d.due > scaledNow + 1e-7 && d.target) return false;
        due.push_back(d);
        return true;
    });
    for (const TimedDestroy& d : due) {
        Object* target = d.target.get();
        if (auto* o = dynamic_cast<SceneObject*>(target)) requestDestroy(*o);
        else if (auto* c = dynamic_cast<Component*>(target)) requestDestroy(*c);
    }
}

void Lifecycle::processDestroys() {
    // onDestroy may ask for more destroys: they happen in this same pass.
    for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
        Object* target = pendingDestroys_[i].get();
        if (auto* o = dynamic_cast<SceneObject*>(target)) destroyObjectNow(*o);
        else if (auto* c = dynamic_cast<Component*>(target)) destroyComponentNow(*c);
    }
    pendingDestroys_.clear();
}

void Lifecycle::collectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform_->children()) collectSubtree(child->gameObject(), out);
}

// Works through the whole hierarchy one stage at a time, so that onDisable and onDestroy handlers
// run before any of its objects is freed.
void Lifecycle::destroyObjectNow(SceneObject& root) {
    if (root.freeing_) return;
    std::vector<SceneObject*> subtree;
    collectSubtree(root, subtree);
    for (SceneObject* o : subtree) {
        o->destroyPending_ = true;
        // Set on all objects before the first handler, since refreshActivation() treats a freeing
        // object as inactive and so cannot wake it again.
        o->freeing_ = true;
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) disable(*o->components_[i]);
        o->activeInHierarchy_ = false;
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            stopObject(c);
            c.cancelInvoke();
        }
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            c.destroyed_ = true;
            // A component that never woke gets no onDestroy.
            if (c.awoken_) c.onDestroy();
        }
    }
    if (Transform* parent = root.transform_->parent()) {
        std::erase(parent->children_, root.transform_);
        root.transform_->parent_ = nullptr;
    }
    free(subtree);
}

void Lifecycle::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    disable(c);
    stopObject(c);
    c.cancelInvoke();
    c.destroyed_ = true;
    if (c.awoken_) c.onDestroy();
    auto& list = c.object_->components_;
    // The list owns the component, so this deletes it and c must not be used afterwards.
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Lifecycle::free(std::vector<SceneObject*>& objects) {
    if (objects.empty()) return;
    // The first object's scene is used for the whole batch, so all of them must belong to it.
    Scene& scene = *objects.front()->scene_;
    // In the order the scene made them, as they have always gone.
    std::sort(objects.begin(), objects.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->sceneSlot_ < b->sceneSlot_; });
    for (SceneObject* o : objects) scene.take(*o).reset();
    scene.squeezeHoles();
}

void Lifecycle::destroyAll(Scene& scene) {
    // Objects made by onDestroy handlers go too; a handler that keeps making them is a bug.
    for (int round = 0; round < 8 && !scene.objects().empty(); ++round) {
        for (SceneObject* root : scene.rootObjects()) {
            if (!root->freeing_) destroyObjectNow(*root);
        }
    }
    assert(scene.objects().empty());
}

void Lifecycle::makeLive(Scene& scene) {
    // Must come first: roots take their active state from this flag and would otherwise stay
    // asleep.
    scene.live_ = true;
    for (SceneObject* root : scene.rootObjects()) refreshActivation(*root);
}

void Lifecycle::moveToScene(SceneObject& root, Scene& to) {
    Scene& from = *root.scene_;
    if (&from == &to) return;
    std::vector<SceneObject*> subtree;
    collectSubtree(root, subtree);
    for (SceneObject* o : subtree) to.adopt(from.take(*o));
    from.squeezeHoles();
    // Handlers run only if the new scene changes the active state, so a move between two live
    // scenes sends no moments.
    refreshActivation(root);
}

}  // namespace eng
