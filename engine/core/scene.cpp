#include "engine/core/scene.h"

#include "engine/core/engine.h"

namespace eng {

Scene::~Scene() = default;

SceneObject& Scene::createObject(std::string name) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject& o = *objects_.back();
    if (live_) Engine::current().lifecycle().refreshActivation(o);
    return o;
}

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : objects_) {
        if (!o->transform().parent()) roots.push_back(o.get());
    }
    return roots;
}

SceneObject* Scene::findByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& o : objects_) {
        if (o->transform().parent() || o->name() != rootName) continue;
        if (Transform* t = o->transform().find(rest)) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace eng
