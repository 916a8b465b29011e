// Scene: a named set of scene objects, owned here. The engine keeps the loaded scene,
// the scene of survivors ("DontDestroyOnLoad") and, while one loads, a staging scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace eng {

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
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    // Finds a root by name, then a child path below it: "Canvas/Panel/Button".
    SceneObject* findByPath(std::string_view path) const;

private:
    friend class Lifecycle;
    friend class SceneObject;
    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace eng
