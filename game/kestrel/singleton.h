// Generic single-instance component bases: each keeps one static `instance` per derived
// type T, held as a Ref so that an instance from an unloaded scene reads as absent.
// `Instance()` finds or makes the one live T. Not a service locator: one slot per type.
#pragma once

#include <cassert>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/single_instance.h"
#include "game/kestrel/type_name.h"

namespace Kestrel {

// An empty component, the base of SingletonPro.
class ROL : public eng::Component {};

namespace detail {

template <class T>
T& findOrCreate(eng::Ref<T>& instance) {
    if (instance) return *instance;
    if (T* found = eng::Engine::current().scenes().findLive<T>()) {
        instance = found;
        return *found;
    }
    eng::SceneObject& object = eng::SceneObject::create(typeNameOf<T>());
    T& made = object.addComponent<T>();
    // A T whose awake does not take part in the rule is still the one just made.
    if (!instance) instance = &made;
    return *instance;
}

}  // namespace detail

// Persistent: survives scene loads; a later copy destroys its object at creation. A
// derived class that extends creation calls Singleton<T>::awake() first and goes on only
// when isInstance().
template <class T>
class Singleton : public eng::Component {
public:
    static inline eng::Ref<T> instance;

    static T& Instance() { return detail::findOrCreate(instance); }

    void awake() override { eng::claimSingleInstance(instance, self()); }

protected:
    bool isInstance() const { return instance.get() == static_cast<const T*>(this); }
    T& self() { return static_cast<T&>(*this); }
};

// Per scene: the first copy becomes the instance; later copies stay, nothing survives.
template <class T>
class SingletonScene : public Singleton<T> {
public:
    void awake() override {
        if (!Singleton<T>::instance) Singleton<T>::instance = &this->self();
    }
};

// As Singleton, on ROL.
template <class T>
class SingletonPro : public ROL {
public:
    static inline eng::Ref<T> instance;

    static T& Instance() { return detail::findOrCreate(instance); }

    void awake() override { eng::claimSingleInstance(instance, self()); }

protected:
    bool isInstance() const { return instance.get() == static_cast<const T*>(this); }
    T& self() { return static_cast<T&>(*this); }
};

// As SingletonScene, on SingletonPro.
template <class T>
class SingletonScenePro : public SingletonPro<T> {
public:
    void awake() override {
        if (!SingletonPro<T>::instance) SingletonPro<T>::instance = &this->self();
    }
};

// The first copy becomes the instance; no getter, no survival, no destruction.
template <class T>
class SingletonInternal : public eng::Component {
public:
    static inline eng::Ref<T> instance;

    void awake() override {
        if (!instance) instance = static_cast<T*>(this);
    }
};

}  // namespace Kestrel
