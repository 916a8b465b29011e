// SceneObject: a named thing in a scene with a tag, a layer, an active flag, a Transform
// and an ordered list of components it owns. Objects belong to their scene; keep them
// through Ref<SceneObject>. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_id.h"

namespace eng {

class Component;
class Transform;
class Scene;
struct TypeInfo;

class SceneObject final : public Object {
public:
    // Creates an active, empty object at the origin in the active scene.
    static SceneObject& create(std::string name = "GameObject");

    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // 0 to 31.
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    // "Root/Child/Grandchild" from the scene root.
    std::string path() const;

    // Adds a component; it wakes at once when the object is active.
    template <class T>
    T& addComponent();
    Component& addComponent(const TypeInfo& type);

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Searches this object and its descendants, depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Kept when a scene replaces the current one; applies to the whole hierarchy of its root.
    void dontDestroyOnLoad();
    bool destroyPending() const { return destroyPending_; }

    // Lookups over the loaded scenes; only objects active in the hierarchy are found.
    // `name` may be a path "Root/Child" ("/Root/Child" from a root).
    static SceneObject* find(std::string_view name);
    static SceneObject* findWithTag(std::string_view tag);
    // Every active object with the tag, in the order the objects took it. Tagged objects are
    // kept in an index by tag, so this costs what the tag has, not what the scenes hold
    // ("Untagged" searches every object).
    static std::vector<SceneObject*> findAllWithTag(std::string_view tag);
    // The same into `out` (cleared first), which keeps its storage: for a search every frame.
    static void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out);

    // Internal: index among the roots of its scene; called by Transform.
    int rootIndex() const;
    void onParentChanged();

private:
    friend class Scene;
    friend class Lifecycle;
    SceneObject(Scene& scene, std::string name);
    Component& attach(std::unique_ptr<Component> component, const TypeInfo* type, std::uint32_t typeId);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::string name_;
    void indexTag();
    void unindexTag();

    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool freeing_ = false;
    Scene* scene_;
    std::size_t sceneSlot_ = 0;  // where its scene keeps it
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

const TypeInfo* findTypeInfo(const std::type_info& type);

namespace detail {
// `c` as a T, or null. Final classes are told by their type id alone; for the others, whether
// a component class is a T is learnt once by dynamic_cast and kept by type id. Main thread.
template <class T>
T* componentAs(Component* c);
}  // namespace detail

// Shows or hides an object a field refers to; nothing when the field is empty or the object
// is gone, as scenes may leave optional panels and badges unset.
inline void setActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace eng

#include "engine/core/transform.h"

namespace eng {

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

namespace detail {

template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);  // an interface beside Component
    } else if constexpr (std::is_final_v<T>) {
        if (c->typeId() == typeIdOf<T>()) return static_cast<T*>(c);
        return nullptr;
    } else {
        static std::vector<std::int8_t> isT;  // by type id: -1 not yet known
        const std::uint32_t id = c->typeId();
        if (id < isT.size() && isT[id] >= 0) return isT[id] ? static_cast<T*>(c) : nullptr;
        T* t = dynamic_cast<T*>(c);
        if (id >= isT.size()) isT.resize(id + 1, -1);
        isT[id] = t ? 1 : 0;
        return t;
    }
}

}  // namespace detail

template <class T>
T& SceneObject::addComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T&>(attach(std::make_unique<T>(), findTypeInfo(typeid(T)), typeIdOf<T>()));
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_) {
        if (T* t = detail::componentAs<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (T* t = detail::componentAs<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
void SceneObject::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (T* t = detail::componentAs<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : transform_->children()) {
        child->gameObject().collectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

// Depth first, as collectInChildren walks, without a list: a lookup each frame allocates nothing.
template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    for (const auto& c : components_) {
        if (T* t = detail::componentAs<T>(c.get())) return t;
    }
    for (Transform* child : transform_->children()) {
        if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent()) {
        if (T* c = t->gameObject().getComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace eng
