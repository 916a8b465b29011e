/*
 * Builds objects around their Transform, attaches components, and answers searches by name, path
 * or tag. An object changes its own fields here, then hands waking, activation and moves between
 * scenes to the running Engine's Lifecycle. Searches walk the scenes' object lists and pass over
 * objects not active in the hierarchy. Creation, activation changes and searches go through
 * Engine::current(), so they need a running Engine.
 */
#include "engine/core/scene_object.h"

#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"

namespace eng {

ENGINE_COMPONENT(Transform);

const TypeInfo* findTypeInfo(const std::type_info& type) { return TypeRegistry::instance().find(type); }

SceneObject& SceneObject::create(std::string name) {
    return Engine::current().scenes().activeScene().createObject(std::move(name));
}

// The Transform is wired by hand instead of through attach(), so the lifecycle gets no attached()
// call for it. It goes in first, as components_[0], which owns it; transform_ only borrows it.
SceneObject::SceneObject(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene) {
    auto transform = std::make_unique<Transform>();
    transform->frameMoments_ = 0;
    transform->object_ = this;
    transform->type_ = findTypeInfo(typeid(Transform));
    transform->typeId_ = typeIdOf<Transform>();
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32);
    layer_ = layer;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Engine::current().lifecycle().refreshActivation(*this);
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

Component& SceneObject::addComponent(const TypeInfo& type) {
    assert(type.create && "type cannot be created");
    return attach(type.create(), &type, type.typeId);
}

Component& SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo* type, std::uint32_t typeId) {
    // This reference outlives the std::move below, because only the owning pointer moves, not the
    // component.
    Component& c = *component;
    c.object_ = this;
    c.type_ = type;
    c.typeId_ = typeId;
    if (type) c.frameMoments_ = type->frameMoments;
    components_.push_back(std::move(component));
    // Comes last: the component may wake inside this call, and it needs its object and type set by
    // then.
    Engine::current().lifecycle().attached(c);
    return c;
}

void SceneObject::dontDestroyOnLoad() {
    SceneObject& root = transform_->root().gameObject();
    Engine& engine = Engine::current();
    Scene& persistent = engine.scenes().persistentScene();
    if (root.scene_ != &persistent) engine.lifecycle().moveToScene(root, persistent);
}

// Counts the parentless objects ahead of this one in scene order. With A, A's child B, then C, C
// gets 1, as B is not counted.
int SceneObject::rootIndex() const {
    int index = 0;
    for (const auto& o : scene_->objects()) {
        if (o.get() == this) return index;
        if (!o->transform().parent()) ++index;
    }
    return -1;
}

void SceneObject::onParentChanged() {
    Transform* parent = transform_->parent();
    // An object shares its parent's scene, so a parent in another scene pulls it across before
    // activation is worked out.
    if (parent && parent->gameObject().scene_ != scene_) {
        Engine::current().lifecycle().moveToScene(*this, *parent->gameObject().scene_);
    }
    Engine::current().lifecycle().refreshActivation(*this);
}

SceneObject* SceneObject::find(std::string_view name) {
    bool fromRoot = !name.empty() && name.front() == '/';
    if (fromRoot) name.remove_prefix(1);
    bool isPath = name.find('/') != std::string_view::npos;
    for (Scene* scene : Engine::current().scenes().loadedScenes()) {
        // "/Door" has no slash left once the first is removed; fromRoot still sends it to the path
        // search. An inactive match moves on to the next scene.
        if (isPath || fromRoot) {
            SceneObject* o = scene->findByPath(name);
            if (o && o->activeInHierarchy()) return o;
            continue;
        }
        for (const auto& o : scene->objects()) {
            if (o->activeInHierarchy() && !o->freeing_ && o->name() == name) return o.get();
        }
    }
    return nullptr;
}

SceneObject* SceneObject::findWithTag(std::string_view tag) {
    for (Scene* scene : Engine::current().scenes().loadedScenes()) {
        for (const auto& o : scene->objects()) {
            if (o->activeInHierarchy() && o->compareTag(tag)) return o.get();
        }
    }
    return nullptr;
}

std::vector<SceneObject*> SceneObject::findAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    findAllWithTag(tag, out);
    return out;
}

void SceneObject::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
    out.clear();
    SceneManager& scenes = Engine::current().scenes();
    for (Scene* scene : {&scenes.activeScene(), &scenes.persistentScene()}) {
        for (const auto& o : scene->objects()) {
            if (o->activeInHierarchy() && o->compareTag(tag)) out.push_back(o.get());
        }
    }
}

}  // namespace eng
