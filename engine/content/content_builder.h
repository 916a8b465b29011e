// Turns checked descriptions (scene_file.h) into sleeping SceneObjects: every object and
// component first, then every field, so a reference may name any object of its file.
// Internal to engine/content. Build into a scene that is not live.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/core/scene.h"

namespace eng {

class ContentBuilder {
public:
    explicit ContentBuilder(Scene& into) : into_(into) {}

    // First pass: objects and components, fields not yet set.
    void addScene(const SceneDesc& scene);
    SceneObject& addTemplate(const ObjectTemplate& objectTemplate);

    // Second pass: sets every field of every object added. Throws LoadError.
    void setFields();

private:
    // Where references of one file resolve: its roots, by the names the file gives them.
    struct Scope {
        std::string file;
        std::vector<std::pair<std::string, SceneObject*>> roots;
        SceneObject* templateRoot = nullptr;  // a template's references stay inside it
    };
    struct PendingField {
        Component* component;
        const FieldDesc* field;
        SceneObject* holder;
        const Scope* scope;
        const std::string* objectPath;
    };
    class PathResolver;

    SceneObject& build(const ObjectDesc& d, Transform* parent, const Scope& scope);
    SceneObject& buildTemplate(const ObjectTemplate& t, Transform* parent);
    void addComponents(SceneObject& object, const ObjectDesc& d, const Scope& scope);

    Scene& into_;
    std::deque<Scope> scopes_;  // a deque: pending fields point at its elements
    std::vector<PendingField> pending_;
};

}  // namespace eng
