// Scene: a named set of scene objects, owned here. The engine keeps the loaded scene,
// the scene of survivors ("DontDestroyOnLoad") and, while one loads, a staging scene.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace eng {

// A scene's objects in the order they were made, as a range of the owning pointers. A destroyed
// or moved-out object leaves a hole that the range skips until holes are many enough to squeeze
// out, so taking one object out costs the same in a scene of any size.
class ObjectList {
public:
    using Slot = std::unique_ptr<SceneObject>;
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Slot;
        using difference_type = std::ptrdiff_t;
        using pointer = const Slot*;
        using reference = const Slot&;
        Iterator() = default;
        Iterator(const Slot* at, const Slot* end) : at_(at), end_(end) { skipHoles(); }
        const Slot& operator*() const { return *at_; }
        const Slot* operator->() const { return at_; }
        Iterator& operator++() {
            ++at_;
            skipHoles();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void skipHoles() {
            while (at_ != end_ && !*at_) ++at_;
        }
        const Slot* at_ = nullptr;
        const Slot* end_ = nullptr;
    };

    ObjectList(const std::vector<Slot>& slots, std::size_t count) : slots_(&slots), count_(count) {}
    Iterator begin() const { return {slots_->data(), slots_->data() + slots_->size()}; }
    Iterator end() const { return {slots_->data() + slots_->size(), slots_->data() + slots_->size()}; }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

private:
    const std::vector<Slot>* slots_;
    std::size_t count_;
};

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // -1 for scenes not in content/scenes/index.json.
    int buildIndex() const { return buildIndex_; }
    // Live scenes run their objects' moments; a staging scene is built but asleep.
    bool isLive() const { return live_; }

    // Created active at the origin; wakes at once in a live scene.
    SceneObject& createObject(std::string name);
    std::vector<SceneObject*> rootObjects() const;
    ObjectList objects() const { return {objects_, objects_.size() - holes_}; }
    // Finds a root by name, then a child path below it: "Canvas/Panel/Button".
    SceneObject* findByPath(std::string_view path) const;

private:
    friend class Lifecycle;
    friend class SceneObject;
    // Lifecycle's, for destroying and moving objects.
    std::unique_ptr<SceneObject> take(SceneObject& object);
    void adopt(std::unique_ptr<SceneObject> object);
    void squeezeHoles();

    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // null where an object was taken out
    std::size_t holes_ = 0;
};

}  // namespace eng
