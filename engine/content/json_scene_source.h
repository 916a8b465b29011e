// Scene and object-template files (JSON) under a content folder: the SceneSource that
// builds scenes from them, template instantiation, and a JSON dump of the loaded scenes.
// Not an asset pipeline: meshes, clips and materials are only named by components' fields.
// Main thread, with a running Engine.
//
// content/scenes/index.json      {"scenes": ["Menu", "Level1"]}: build number = position
// content/scenes/<Name>.json     {"objects": [object, ...]}: the scene's roots, in order
// content/templates/<Name>.json  object: the template's one root
//
// object:
//   "name": "PlayButton"      required, except on a template instance; no '/', not "." or ".."
//   "tag": "Player"           default "Untagged"
//   "layer": 8                0 to 31, default 0
//   "active": false           default true
//   "position": [x, y, z]     local, metres; "rotation": local Euler degrees; "scale": local
//   "components": [{"type": "Button", "enabled": false, "fields": {"interactable": true}}]
//   "children": [object, ...]
//   "template": "Grunt"       builds content/templates/Grunt.json in place; the other keys then
//                             apply over it: name, tag, layer, active and placement replace the
//                             root's, a "components" entry amends the root's first component of
//                             its type (or adds one), "children" follow the template's own.
// No other key is accepted. Field values are what the field's codec reads (reflection.h).
//
// References are paths within the same file:
//   "/Canvas/Panel" or "Canvas/Panel"   from the file's roots (a template's is its root)
//   ".", "./Muzzle", "../Sibling"       from the object holding the component
//   null                                none
// A component reference names an object and takes its first component of the type. A
// template's references stay inside the template. A step through a name that siblings
// share is refused, not guessed.
//
// A file is checked whole before anything reaches the caller: a refusal is one message
// "<file>: <object path>: <Type.field or key>: <problem>" and leaves the scene empty.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"

namespace eng {

class Engine;
class ContentFiles;
struct ObjectTemplate;  // a parsed template, kept by its source

// ---- Scenes made from recipes
// A scene too repetitive to write out (twenty levels of one kind) is made by code from a
// compact recipe: the recipe file is read and expanded into the scene's document in the
// file format above, which is then read, checked and built exactly as a scene file is.
// Messages name the recipe file. A recipe's scene is found before a file of the same name.
struct SceneRecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct SceneRecipe {
    // Relative to the content folder: "levels/DeadZone.json".
    std::string recipeFile;
    // The scene's document from the recipe's JSON. Throws SceneRecipeError saying where in
    // the recipe the fault is.
    std::function<Json(const Json& recipe)> expand;
};
// Registers a recipe under the scene's name; put one in a .cpp at namespace scope.
class SceneRecipeRegistrar {
public:
    SceneRecipeRegistrar(std::string sceneName, SceneRecipe recipe);
};
const SceneRecipe* findSceneRecipe(const std::string& sceneName);

// A section of a scene's recipe that code other than the recipe's own expands: when the
// recipe holds the section's key, `amend` gets the whole recipe (the section and what it
// may share with the rest) and the document the recipe made, and adds to it: a second kind
// of content for the same scene, kept by its own module. Sections amend in the order they
// were registered; a fault is a SceneRecipeError, as in the recipe's own expansion.
struct SceneRecipeSection {
    std::string key;
    std::function<void(const Json& recipe, Json& document)> amend;
};
class SceneRecipeSectionRegistrar {
public:
    SceneRecipeSectionRegistrar(std::string sceneName, SceneRecipeSection section);
};

class JsonSceneSource final : public SceneSource {
public:
    // Reads <contentFolder>/scenes/index.json now; a bad index is logged and gives no
    // build numbers.
    explicit JsonSceneSource(std::filesystem::path contentFolder);
    // Why the index could not be read, as logged; empty when it was read or is absent.
    const std::string& indexError() const { return indexError_; }
    // The build numbers of <contentFolder>/scenes/index.json, scene names in order; none when
    // there is no index. False, with the one-line reason in `error`, when the file is there
    // but unusable. Logs nothing.
    static bool readIndexFile(const std::filesystem::path& contentFolder, std::vector<std::string>& names,
                              std::string& error);
    ~JsonSceneSource() override;
    JsonSceneSource(const JsonSceneSource&) = delete;
    JsonSceneSource& operator=(const JsonSceneSource&) = delete;

    // ---- SceneSource: a scene is any content/scenes/<name>.json, numbered or not, or a
    // registered recipe whose file is in the content folder.
    bool hasScene(const std::string& name) const override;
    int buildIndexOf(const std::string& name) const override;
    std::string nameOfBuildIndex(int buildIndex) const override;
    int sceneCountInBuild() const override;
    // Builds asleep into `into`, which must not be live.
    bool build(const std::string& name, Scene& into, std::string& error) override;

    // ---- Templates: parsed once and kept by name.
    bool hasTemplate(const std::string& name) const;
    // Null, with the refusal logged, when the template is missing or malformed.
    const ObjectTemplate* loadTemplate(const std::string& name);

    // Builds a template into the active scene, or under `parent` (into its scene), and
    // wakes it at once as creating objects does: awake and onEnable run before this
    // returns, every field already set. `position` and `rotation` are world placement;
    // without them the root keeps the template's placement, local to `parent`. The root
    // is named "<root name>(Clone)", as spawned copies are named in the engine the game was
    // designed against. Null, with the refusal logged, when the template cannot be built;
    // then nothing is created.
    SceneObject* instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    SceneObject* instantiate(const ObjectTemplate& objectTemplate, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    SceneObject* instantiate(const std::string& templateName, Transform* parent = nullptr);
    SceneObject* instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);

    // The source that installJsonSceneSource last installed, while it lives: how game code
    // reaches templates.
    static JsonSceneSource* installed();

private:
    friend std::unique_ptr<JsonSceneSource> installJsonSceneSource(Engine& engine);
    struct Placement;
    void readIndex();
    bool hasRecipeFor(const std::string& name) const;
    SceneObject* instantiate(const ObjectTemplate& objectTemplate, const Placement& placement,
                             Transform* parent);

    std::unique_ptr<ContentFiles> files_;
    std::vector<std::string> buildScenes_;
    std::string indexError_;
    Engine* installedInto_ = nullptr;
};

// Template `name` of the installed source at a world placement, as game code spawns things
// it names by template (a drop, a broken crate). Null when no source is installed or the
// name is empty, and when the template cannot be built (that refusal is logged).
SceneObject* instantiateTemplate(const std::string& name, const Vec3& position, const Quat& rotation);

// Makes a JsonSceneSource over engine.settings().contentFolder the engine's scene source.
// The caller owns it and keeps it while the engine loads scenes; destroyed first, it
// uninstalls itself.
std::unique_ptr<JsonSceneSource> installJsonSceneSource(Engine& engine);

// ---- Dumps: the tree as it is now, for the runner's `dump` and for tests.
// {"name", "buildIndex", "objects": [{"name", "tag", "layer", "activeSelf",
//  "activeInHierarchy", "position", "rotation", "scale" (local), "components": [{"type",
//  "enabled", "fields": {every reflected field}}], "children": [...]}]}
// The Transform is shown by the placement keys, not as a component.
Json dumpScene(const Scene& scene);
// {"scenes": [the loaded scene, then the survivors]}
Json dumpLoadedScenes(SceneManager& scenes);

}  // namespace eng
