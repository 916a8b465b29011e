/*
 * Stores a scene's objects in a vector where taking one out leaves a null slot, and searches the
 * objects that remain. Each object remembers its index in sceneSlot_, so removal needs no search;
 * adopting and squeezing keep that index true.
 */
#include "engine/core/scene.h"

#include <cassert>

#include "engine/core/engine.h"

namespace eng {

Scene::~Scene() = default;

SceneObject& Scene::createObject(std::string name) {
    adopt(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    // Refers to the object, not its slot, so it stays valid if activation creates more objects and
    // the vector reallocates.
    SceneObject& o = *objects_.back();
    if (live_) Engine::current().lifecycle().refreshActivation(o);
    return o;
}

void Scene::adopt(std::unique_ptr<SceneObject> object) {
    object->scene_ = this;
    object->sceneSlot_ = objects_.size();
    objects_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::take(SceneObject& object) {
    assert(object.scene_ == this && objects_[object.sceneSlot_].get() == &object);
    ++holes_;
    // Moving the pointer out leaves null behind, which is the hole just counted.
    return std::move(objects_[object.sceneSlot_]);
}

void Scene::squeezeHoles() {
    // Squeezing is linear: done once holes are half the list, it costs each object taken out
    // a constant share.
    if (holes_ == 0 || holes_ * 2 < objects_.size()) return;
    // With 10 slots, 4 holes return above and 5 get here. Survivors slide down in order.
    std::size_t kept = 0;
    for (auto& o : objects_) {
        if (!o) continue;
        o->sceneSlot_ = kept;
        objects_[kept++] = std::move(o);
    }
    objects_.resize(kept);
    holes_ = 0;
}

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : objects()) {
        if (!o->transform().parent()) roots.push_back(o.get());
    }
    return roots;
}

SceneObject* Scene::findByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& o : objects()) {
        if (o->transform().parent() || o->name() != rootName) continue;
        // Roots may share a name, so a failed child lookup moves on to the next one.
        if (Transform* t = o->transform().find(rest)) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace eng
