/*
 * Supplies the engine with scenes and template instances built from JSON content. A request is
 * read through files_, built by a ContentBuilder on a private Workbench, and its roots leave for
 * their destination once all fields are set, so a LoadError on the way leaves the destination as
 * it was. Scenes can also come from a registered recipe, which expands a smaller source file into
 * a scene document. The scene index gives build numbers, and the dump functions at the end write
 * live scenes back out as JSON.
 */
#include "engine/content/json_scene_source.h"

#include "engine/audio/audio.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "engine/content/content_builder.h"
#include "engine/content/scene_file.h"
#include "engine/core/engine.h"
#include "engine/services/log.h"

namespace eng {
namespace {

// Not an owner: installJsonSceneSource sets it, and the source's destructor clears it if it still
// points there.
JsonSceneSource* gInstalled = nullptr;

// A private scene that never goes live. A file is built here whole, and its roots move to
// where they were asked for only once every field is set; a refused file is dropped here,
// before any of its components has woken or been seen.
class Workbench {
public:
    Workbench() : scene_("(building)", -1) {}
    // After a successful build the roots have moved away and there is nothing to do. After a
    // failure the leftovers are destroyed through the engine's lifecycle, so an engine must be
    // current then.
    ~Workbench() {
        if (!scene_.objects().empty()) Engine::current().lifecycle().destroyAll(scene_);
    }
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;
    Scene& scene() { return scene_; }

private:
    Scene scene_;
};

bool isFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A function-local static is constructed on first use, so registrars that are globals in other
// source files can add to it whatever the order of static initialisation.
std::vector<std::pair<std::string, SceneRecipe>>& recipes() {
    static std::vector<std::pair<std::string, SceneRecipe>> registered;
    return registered;
}

std::vector<std::pair<std::string, SceneRecipeSection>>& recipeSections() {
    static std::vector<std::pair<std::string, SceneRecipeSection>> registered;
    return registered;
}

// Sections run in registration order on the already expanded document, and just those whose key
// the source contains, so a later section sees what earlier ones changed.
Json expandRecipe(const std::string& sceneName, const SceneRecipe& recipe, const Json& source) {
    Json document = recipe.expand(source);
    for (const auto& [name, section] : recipeSections()) {
        if (name == sceneName && source.is_object() && source.contains(section.key))
            section.amend(source, document);
    }
    return document;
}

}  // namespace

SceneRecipeSectionRegistrar::SceneRecipeSectionRegistrar(std::string sceneName, SceneRecipeSection section) {
    recipeSections().emplace_back(std::move(sceneName), std::move(section));
}

SceneRecipeRegistrar::SceneRecipeRegistrar(std::string sceneName, SceneRecipe recipe) {
    assert(!findSceneRecipe(sceneName) && "one recipe per scene");
    recipes().emplace_back(std::move(sceneName), std::move(recipe));
}

// The pointer goes into the registry's vector, so registering another recipe may invalidate it;
// look it up again instead of keeping it.
const SceneRecipe* findSceneRecipe(const std::string& sceneName) {
    for (const auto& [name, recipe] : recipes()) {
        if (name == sceneName) return &recipe;
    }
    return nullptr;
}

// World-space values. An empty option means the template's own local value stays.
struct JsonSceneSource::Placement {
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
};

JsonSceneSource::JsonSceneSource(std::filesystem::path contentFolder)
    : files_(std::make_unique<ContentFiles>(std::move(contentFolder))) {
    readIndex();
}

// The stored engine pointer is compared with the current engine before it is used, because that
// engine may already be gone when the source is destroyed.
JsonSceneSource::~JsonSceneSource() {
    if (gInstalled == this) gInstalled = nullptr;
    if (installedInto_ && Engine::exists() && &Engine::current() == installedInto_) {
        installedInto_->scenes().setSource(nullptr);
    }
}

JsonSceneSource* JsonSceneSource::installed() {
    return gInstalled;
}

// Without an installed source, or with an empty name, the result is null and nothing is logged.
SceneObject* instantiateTemplate(const std::string& name, const Vec3& position, const Quat& rotation) {
    if (name.empty() || !gInstalled) return nullptr;
    return gInstalled->instantiate(name, position, rotation);
}

std::unique_ptr<JsonSceneSource> installJsonSceneSource(Engine& engine) {
    // Scene files name clips, so the clip table must be read before the first scene.
    const std::filesystem::path clips = engine.settings().contentFolder / "assets" / "audio.json";
    std::string error;
    std::error_code ec;
    // A missing clip table is accepted. One that fails to load is logged, and installation goes
    // on.
    if (std::filesystem::exists(clips, ec) && !AudioClipTable::current().loadFile(clips, error)) Log::error(error);
    auto source = std::make_unique<JsonSceneSource>(engine.settings().contentFolder);
    engine.scenes().setSource(source.get());
    source->installedInto_ = &engine;
    gInstalled = source.get();
    // The caller owns the source, while the engine and gInstalled were given plain pointers;
    // destroying it uninstalls it, so it has to be kept for as long as scenes are loaded from it.
    return source;
}

// ---- Build numbers ------------------------------------------------------------------------

bool JsonSceneSource::readIndexFile(const std::filesystem::path& contentFolder, std::vector<std::string>& names,
                                    std::string& error) {
    names.clear();
    const std::filesystem::path file = contentFolder / "scenes" / "index.json";
    std::error_code ec;
    // Having no index is valid: the list is empty and the call succeeds.
    if (!std::filesystem::exists(file, ec)) return true;
    const std::string shown = ContentFiles::displayName(file);
    try {
        Json j = readContentFile(file);
        if (!j.is_object()) throw LoadError(shown + ": expected {\"scenes\": [scene names]}");
        for (const auto& [key, value] : j.items()) {
            if (key != "scenes") throw LoadError(shown + ": unknown key '" + key + "'");
        }
        const Json& list = j.value("scenes", Json::array());
        if (!list.is_array()) throw LoadError(shown + ": scenes: expected a list of scene names");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = shown + ": scenes[" + std::to_string(i) + "]: ";
            if (!list[i].is_string() || !isValidContentName(list[i].get<std::string>())) {
                throw LoadError(where + "expected a scene name, found " + jsonExcerpt(list[i]));
            }
            std::string name = list[i].get<std::string>();
            // A scene's position in the list is its build number, so a repeated name would have
            // two.
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                throw LoadError(where + "'" + name + "' is listed twice");
            }
            names.push_back(std::move(name));
        }
        return true;
    } catch (const LoadError& e) {
        // Names accepted before the bad entry are dropped too, so a failed read gives an empty
        // list and not the first part of one.
        names.clear();
        error = e.what();
        return false;
    }
}

void JsonSceneSource::readIndex() {
    if (!readIndexFile(files_->folder(), buildScenes_, indexError_)) {
        // buildScenes_ is empty at this point, so the scene count is 0 and buildIndexOf gives -1
        // for any name, while loading by name does not depend on the index.
        Log::error(indexError_);
        return;
    }
    const std::string shown = ContentFiles::displayName(files_->folder() / "scenes" / "index.json");
    for (std::size_t i = 0; i < buildScenes_.size(); ++i) {
        // Kept all the same, so that the numbers after it do not shift.
        if (!isFile(files_->scenePath(buildScenes_[i]))) {
            Log::error(shown + ": scenes[" + std::to_string(i) + "]: no scene file " +
                       ContentFiles::displayName(files_->scenePath(buildScenes_[i])));
        }
    }
}

// The name is checked first because scenePath makes a file path from it.
bool JsonSceneSource::hasScene(const std::string& name) const {
    return isValidContentName(name) && (hasRecipeFor(name) || isFile(files_->scenePath(name)));
}

// A registered recipe whose file is absent does not count, and build() then falls back to the
// plain scene file.
bool JsonSceneSource::hasRecipeFor(const std::string& name) const {
    const SceneRecipe* recipe = findSceneRecipe(name);
    return recipe && isFile(files_->folder() / recipe->recipeFile);
}

// With the index ["Menu", "Level"], "Level" gives 1 and an unlisted name gives -1.
int JsonSceneSource::buildIndexOf(const std::string& name) const {
    auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    return it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
}

// Numbers outside the list give an empty name, so the -1 of buildIndexOf can be passed in.
std::string JsonSceneSource::nameOfBuildIndex(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) return {};
    return buildScenes_[static_cast<std::size_t>(buildIndex)];
}

int JsonSceneSource::sceneCountInBuild() const {
    return static_cast<int>(buildScenes_.size());
}

// ---- Building -----------------------------------------------------------------------------

bool JsonSceneSource::build(const std::string& name, Scene& into, std::string& error) {
    assert(!into.isLive() && "scenes are built asleep");
    if (!isValidContentName(name)) {
        error = "'" + name + "' is not a usable scene name";
        return false;
    }
    try {
        SceneDesc scene;
        // When both exist, the recipe takes precedence over a scene file of the same name.
        if (hasRecipeFor(name)) {
            const SceneRecipe& recipe = *findSceneRecipe(name);
            const std::filesystem::path file = files_->folder() / recipe.recipeFile;
            const std::string shown = ContentFiles::displayName(file);
            Json document;
            try {
                document = expandRecipe(name, recipe, readContentFile(file));
            } catch (const SceneRecipeError& e) {
                // Recipe errors do not carry the file name here, so it is added and the error
                // joins the LoadError path handled below.
                throw LoadError(shown + ": " + e.what());
            }
            // The expanded document is checked like a scene file, but under the recipe file's
            // name, since that is the file to correct.
            scene = files_->readSceneDocument(document, shown);
        } else {
            scene = files_->readScene(name);
        }
        Workbench bench;
        // The builder keeps pointers into `scene` until setFields has run, so `scene` must be
        // neither changed nor moved in between.
        ContentBuilder builder(bench.scene());
        builder.addScene(scene);
        builder.setFields();
        Lifecycle& lifecycle = Engine::current().lifecycle();
        for (SceneObject* root : bench.scene().rootObjects()) lifecycle.moveToScene(*root, into);
        return true;
    } catch (const LoadError& e) {
        error = e.what();
        return false;
    }
}

bool JsonSceneSource::hasTemplate(const std::string& name) const {
    return isValidContentName(name) && isFile(files_->templatePath(name));
}

// Turns a load failure into a log line and null, which the overloads taking a name pass on to
// their callers.
const ObjectTemplate* JsonSceneSource::loadTemplate(const std::string& name) {
    try {
        return &files_->readTemplate(name);
    } catch (const LoadError& e) {
        Log::error(e.what());
        return nullptr;
    }
}

// Position and rotation are in world space even when a parent is given.
SceneObject* JsonSceneSource::instantiate(const std::string& templateName, const Vec3& position,
                                          const Quat& rotation, Transform* parent) {
    const ObjectTemplate* t = loadTemplate(templateName);
    return t ? instantiate(*t, Placement{position, rotation}, parent) : nullptr;
}

SceneObject* JsonSceneSource::instantiate(const ObjectTemplate& objectTemplate, const Vec3& position,
                                          const Quat& rotation, Transform* parent) {
    return instantiate(objectTemplate, Placement{position, rotation}, parent);
}

// An empty Placement keeps the position and rotation written in the template, taken relative to
// the parent.
SceneObject* JsonSceneSource::instantiate(const std::string& templateName, Transform* parent) {
    const ObjectTemplate* t = loadTemplate(templateName);
    return t ? instantiate(*t, Placement{}, parent) : nullptr;
}

SceneObject* JsonSceneSource::instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
    return instantiate(objectTemplate, Placement{}, parent);
}

// The other overloads all end here. The root must have left the workbench before the try block
// ends, because the workbench destroys whatever it still holds.
SceneObject* JsonSceneSource::instantiate(const ObjectTemplate& objectTemplate, const Placement& placement,
                                          Transform* parent) {
    Engine& engine = Engine::current();
    try {
        Workbench bench;
        ContentBuilder builder(bench.scene());
        SceneObject& root = builder.addTemplate(objectTemplate);
        builder.setFields();
        root.setName(root.name() + "(Clone)");
        // Placed before it leaves the workbench: leaving wakes it, and awake may read it.
        Transform& t = root.transform();
        // Converted into the parent's frame, because the local position is what gets set. With an
        // unrotated, unscaled parent at (10, 0, 0), a requested (12, 0, 0) becomes the local (2,
        // 0, 0).
        if (placement.position)
            t.setLocalPosition(parent ? parent->inverseTransformPoint(*placement.position)
                                      : *placement.position);
        if (placement.rotation) {
            // Solves parent * local = wanted for local. With the parent turned 90 degrees about Y
            // and 120 wanted, the local turn is 30.
            t.setLocalRotation(parent ? glm::inverse(parent->rotation()) * *placement.rotation
                                      : *placement.rotation);
        }
        if (parent) {
            t.setParent(parent, false);
        } else {
            engine.lifecycle().moveToScene(root, engine.scenes().activeScene());
        }
        return &root;
    } catch (const LoadError& e) {
        Log::error(e.what());
        return nullptr;
    }
}

// ---- Dumps --------------------------------------------------------------------------------

namespace {

// A component without type information is still listed, under a placeholder name and with no
// fields, so that the dump shows it is there.
Json dumpComponent(const Component& c) {
    Json fields = Json::object();
    if (c.type()) {
        for (const FieldInfo& f : c.type()->fields) fields[f.name] = f.write(c);
    }
    return {{"type", c.type() ? c.type()->name : std::string("(unregistered)")},
            {"enabled", c.enabled()},
            {"fields", std::move(fields)}};
}

Json dumpObject(const SceneObject& o) {
    const Transform& t = o.transform();
    Json components = Json::array();
    for (const auto& c : o.components()) {
        // The transform is left out of the list because its local position, rotation and scale are
        // written as keys of the object itself.
        if (c.get() != &t) components.push_back(dumpComponent(*c));
    }
    Json children = Json::array();
    // Recursion nests each child's dump inside its parent's, so dumpScene has to start from the
    // root objects alone.
    for (const Transform* child : t.children()) children.push_back(dumpObject(child->gameObject()));
    return {{"name", o.name()},
            {"tag", o.tag()},
            {"layer", o.layer()},
            {"activeSelf", o.activeSelf()},
            {"activeInHierarchy", o.activeInHierarchy()},
            {"position", FieldCodec<Vec3>::write(t.localPosition())},
            {"rotation", FieldCodec<Vec3>::write(t.localEulerAngles())},
            {"scale", FieldCodec<Vec3>::write(t.localScale())},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

}  // namespace

Json dumpScene(const Scene& scene) {
    Json objects = Json::array();
    for (const SceneObject* root : scene.rootObjects()) objects.push_back(dumpObject(*root));
    return {{"name", scene.name()}, {"buildIndex", scene.buildIndex()}, {"objects", std::move(objects)}};
}

Json dumpLoadedScenes(SceneManager& scenes) {
    Json list = Json::array();
    for (const Scene* scene : scenes.loadedScenes()) list.push_back(dumpScene(*scene));
    return {{"scenes", std::move(list)}};
}

}  // namespace eng
