// Scene and template files read into checked descriptions, before any SceneObject exists.
// Internal to engine/content: other folders include json_scene_source.h. The file format
// itself is described there and in README.md.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/reflection.h"

namespace eng {

// A refused file: the one message (file, object path, field). Thrown only inside the
// loader and caught at its boundary.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ObjectTemplate;

struct FieldDesc {
    const FieldInfo* info;
    Json value;
};

struct ComponentDesc {
    const TypeInfo* type;
    std::optional<bool> enabled;
    std::vector<FieldDesc> fields;  // in file order
};

struct ObjectDesc {
    // The object's name; for a template instance, the override or the template root's.
    std::string name;
    std::string path;  // within its file, "/Canvas/Panel", for messages
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotationDegrees;
    std::optional<Vec3> scale;
    // Set for a template instance: the template is built first, then everything above and
    // below is applied over it (components merge by type into the instance root).
    const ObjectTemplate* instanceOf = nullptr;
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

struct ObjectTemplate {
    std::string name;
    std::string file;  // for messages
    ObjectDesc root;
};

struct SceneDesc {
    std::string file;
    std::vector<ObjectDesc> roots;
};

// Scene and template names are file names without ".json": no path separators.
bool isValidContentName(const std::string& name);

// Reads files under one content folder; keeps every template it has read, by name.
class ContentFiles {
public:
    explicit ContentFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path scenePath(const std::string& name) const;
    std::filesystem::path templatePath(const std::string& name) const;
    // The folder-relative form used in messages: "content/scenes/Menu.json".
    static std::string displayName(const std::filesystem::path& file);

    // Throw LoadError.
    SceneDesc readScene(const std::string& name);
    // A scene document already in memory (a recipe's expansion); `file` names it in messages.
    SceneDesc readSceneDocument(const Json& document, const std::string& file);
    const ObjectTemplate& readTemplate(const std::string& name);

private:
    friend class SceneFileParser;
    const ObjectTemplate& readTemplate(const std::string& name, std::vector<std::string>& including);

    std::filesystem::path folder_;
    std::unordered_map<std::string, std::unique_ptr<ObjectTemplate>> templates_;
};

// Reads and parses a JSON file of the content folder; throws LoadError naming the file.
Json readContentFile(const std::filesystem::path& file);

}  // namespace eng
