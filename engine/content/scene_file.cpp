/*
 * Turns scene and template JSON into trees of ObjectDesc, checking keys, shapes and names on the
 * way, and throws LoadError at the first problem. A scene goes from readScene to
 * readSceneDocument, which runs a SceneFileParser over its root objects; the parser recurses into
 * children and, at a "template" key, goes back to ContentFiles::readTemplate, which runs a new
 * parser on that file. The parsers of one read share the `including` list, the chain of templates
 * still being read. Finished templates stay in the ContentFiles cache, and descriptions point into
 * it, so the ContentFiles has to outlive them.
 */
#include "engine/content/scene_file.h"

#include <algorithm>
#include <iterator>

#include "engine/services/json_file.h"

namespace eng {
namespace {

// A key missing from these lists is refused, so a misspelt key is reported instead of being
// ignored. A new key needs an entry here as well as the code that reads it.
constexpr const char* kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                       "rotation", "scale", "components", "children", "template"};
constexpr const char* kComponentKeys[] = {"type", "enabled", "fields"};
// Layers run from 0 to one below this. The range message in readPlacement spells out 31, so the
// two change together.
constexpr int kLayerCount = 32;
// Each file's own nesting is bounded by the JSON reader; this bounds a chain of templates
// that build templates, so that the objects built stay within what a walk of the tree can
// take. Real templates nest two or three deep.
constexpr std::size_t kMaxTemplateNesting = 16;

template <std::size_t N>
bool isOneOf(const std::string& key, const char* const (&keys)[N]) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// Values quoted in messages stay short: a whole nested object helps nobody.
std::string quote(const Json& value) {
    return jsonExcerpt(value);
}

// Object names are joined with '/' into paths, and '.' and '..' have a meaning of their own at the
// start of a reference, so none of these can be a name.
bool isValidObjectName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

// Stricter than the object name rule because this name becomes part of a file path: a backslash
// separates folders on Windows, and a NUL, which a JSON string can hold, would end the name early
// in a C file call.
bool isValidContentName(const std::string& name) {
    return isValidObjectName(name) && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::filesystem::path ContentFiles::scenePath(const std::string& name) const {
    return folder_ / "scenes" / (name + ".json");
}

std::filesystem::path ContentFiles::templatePath(const std::string& name) const {
    return folder_ / "templates" / (name + ".json");
}

std::string ContentFiles::displayName(const std::filesystem::path& file) {
    return file.generic_string();
}

// Turns the reader's error string into the exception used by the rest of the loader. The parsed
// tree is moved out of the optional, which saves copying the whole document.
Json readContentFile(const std::filesystem::path& file) {
    std::string error;
    std::optional<Json> j = readJsonFile(file, error);
    if (!j) throw LoadError(error);
    return std::move(*j);
}

// Parses the objects of one file. `including` holds the templates being read, outermost
// first, so that a template that includes itself is caught instead of recursing forever.
class SceneFileParser {
public:
    // Holds `files` and `including` by reference, so a parser must not outlive the call that made
    // it. Only the file name, put in front of each message, is its own copy.
    SceneFileParser(ContentFiles& files, std::string file, std::vector<std::string>& including)
        : files_(files), file_(std::move(file)), including_(including) {}

    // `label` names the entry until its name is known ("objects[2]", "/Canvas/children[0]").
    ObjectDesc object(const Json& j, const std::string& label, const std::string& parentPath) {
        if (!j.is_object()) fail(label, "expected an object, found " + quote(j));
        ObjectDesc d;
        // The name is read before the template because an override decides both the object's name
        // and the path shown if the template is refused.
        auto name = j.find("name");
        if (name != j.end()) {
            if (!name->is_string()) fail(label, "name: expected a string, found " + quote(*name));
            d.name = name->get<std::string>();
            if (!isValidObjectName(d.name)) {
                fail(label, "name: '" + d.name + "' is not a usable name (empty, '.', '..' or with '/')");
            }
        }
        if (auto t = j.find("template"); t != j.end()) {
            // Keeps a pointer to the cached template and copies nothing from its tree, so many
            // instances can share one description.
            d.instanceOf = &instanceTemplate(*t, name != j.end() ? parentPath + "/" + d.name : label);
            // Without an override the instance takes the root name of its template. That name is
            // already settled, even if the root is itself an instance, because readTemplate
            // returns only finished templates.
            if (name == j.end()) d.name = d.instanceOf->root.name;
        } else if (name == j.end()) {
            fail(label, "name: required");
        }
        // From here on messages can use the real path. Roots get an empty parentPath, so "World"
        // becomes "/World" and its child "Spawn" becomes "/World/Spawn".
        d.path = parentPath + "/" + d.name;
        for (const auto& [key, value] : j.items()) {
            if (!isOneOf(key, kObjectKeys)) fail(d.path, "unknown key '" + key + "'");
        }
        readPlacement(j, d);
        if (auto c = j.find("components"); c != j.end()) {
            if (!c->is_array()) fail(d.path, "components: expected a list, found " + quote(*c));
            for (std::size_t i = 0; i < c->size(); ++i) {
                d.components.push_back(component((*c)[i], d.path, "components[" + std::to_string(i) + "]"));
            }
        }
        if (auto c = j.find("children"); c != j.end()) {
            if (!c->is_array()) fail(d.path, "children: expected a list, found " + quote(*c));
            for (std::size_t i = 0; i < c->size(); ++i) {
                // The label carries the index for a child whose name is not known yet, as in
                // "/T15/children[0]". The last argument is the parent path from which the child
                // builds its own.
                d.children.push_back(
                    object((*c)[i], d.path + "/children[" + std::to_string(i) + "]", d.path));
            }
        }
        return d;
    }

    // Never returns, and the callers rely on it: after a failed check they go on to dereference
    // iterators and pointers without an else branch.
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw LoadError(file_ + ": " + path + ": " + what);
    }

private:
    // Checks run from cheap to costly: value type, name, cycle, depth, then the file. Failing here
    // lets the message name the object that asked for the template, which the file reader does not
    // know.
    const ObjectTemplate& instanceTemplate(const Json& value, const std::string& path) {
        if (!value.is_string()) fail(path, "template: expected a template name, found " + quote(value));
        std::string name = value.get<std::string>();
        if (!isValidContentName(name)) fail(path, "template: '" + name + "' is not a usable template name");
        // A template still being read is not in the cache yet, so without this search a cycle
        // would keep opening the same files.
        auto cycleStart = std::find(including_.begin(), including_.end(), name);
        if (cycleStart != including_.end()) {
            std::string chain;
            // The chain starts at the repeated name and leaves out what came before it. With A,
            // Loop and Knot open, asking for Loop gives "Loop -> Knot -> Loop".
            for (auto it = cycleStart; it != including_.end(); ++it) chain += *it + " -> ";
            fail(path, "template: '" + name + "' includes itself (" + chain + name + ")");
        }
        // The list counts the templates now open. With T0 to T15 open its size is 16, so a request
        // for T16 from inside T15 is refused.
        if (including_.size() >= kMaxTemplateNesting) {
            fail(path, "template: '" + name + "' would nest templates more than " +
                           std::to_string(kMaxTemplateNesting) + " deep");
        }
        // The error_code overload does not throw, so a file system error is reported as a missing
        // template with the object's path.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(files_.templatePath(name), ec)) {
            fail(path, "template: no template '" + name + "' (" +
                           ContentFiles::displayName(files_.templatePath(name)) + ")");
        }
        return files_.readTemplate(name, including_);
    }

    // Keys that are absent leave their optionals empty instead of filling in a default. That keeps
    // "not given" apart from a given value, so an instance overrides only what its file states.
    void readPlacement(const Json& j, ObjectDesc& d) const {
        if (auto v = j.find("tag"); v != j.end()) {
            if (!v->is_string()) fail(d.path, "tag: expected a string, found " + quote(*v));
            d.tag = v->get<std::string>();
        }
        if (auto v = j.find("layer"); v != j.end()) {
            if (!v->is_number_integer()) fail(d.path, "layer: expected an integer, found " + quote(*v));
            // The range is tested as long long, before narrowing to int: 4294967296 could turn
            // into layer 0 if it were narrowed first. An unsigned value too big for long long
            // converts to a negative one and is refused too.
            if (v->get<long long>() < 0 || v->get<long long>() >= kLayerCount) {
                fail(d.path, "layer: " + quote(*v) + " is out of range 0 to 31");
            }
            d.layer = v->get<int>();
        }
        if (auto v = j.find("active"); v != j.end()) {
            if (!v->is_boolean()) fail(d.path, "active: expected true or false, found " + quote(*v));
            d.active = v->get<bool>();
        }
        d.position = vector3(j, "position", d.path);
        d.rotationDegrees = vector3(j, "rotation", d.path);
        d.scale = vector3(j, "scale", d.path);
    }

    std::optional<Vec3> vector3(const Json& j, const char* key, const std::string& path) const {
        auto v = j.find(key);
        if (v == j.end()) return std::nullopt;
        // The order matters: size and items are looked at only once the value is known to be an
        // array.
        bool ok = v->is_array() && v->size() == 3 &&
                  std::all_of(v->begin(), v->end(), [](const Json& n) { return n.is_number(); });
        if (!ok) fail(path, std::string(key) + ": expected [x, y, z], found " + quote(*v));
        Vec3 out;
        for (int i = 0; i < 3; ++i) {
            try {
                // A number can be finite as a double and still too large for a float, such as
                // 1e308. The FieldError knows only the value, so it is rethrown as a LoadError
                // with the object path and key.
                out[i] = detail::finiteNumber<float>((*v)[static_cast<std::size_t>(i)], "a number");
            } catch (const FieldError& e) {
                fail(path, std::string(key) + ": " + e.what());
            }
        }
        return out;
    }

    // `path` is the owning object's path and `label` the position, such as "components[0]". Once
    // the type is known, messages use its name instead.
    ComponentDesc component(const Json& j, const std::string& path, const std::string& label) const {
        if (!j.is_object()) fail(path, label + ": expected an object, found " + quote(j));
        for (const auto& [key, value] : j.items()) {
            if (!isOneOf(key, kComponentKeys)) fail(path, label + ": unknown key '" + key + "'");
        }
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) fail(path, label + ": type: required component type name");
        std::string typeName = type->get<std::string>();
        ComponentDesc d{TypeRegistry::instance().find(typeName), std::nullopt, {}};
        if (!d.type) fail(path, label + ": unknown component type '" + typeName + "'");
        // Position, rotation and scale are the single way to place an object, so a Transform entry
        // is refused although the type is registered.
        if (d.type->type == typeid(Transform)) {
            fail(path, label + ": Transform is set with position, rotation and scale");
        }
        if (!d.type->create) fail(path, label + ": " + typeName + " cannot be made from a file");
        if (auto e = j.find("enabled"); e != j.end()) {
            if (!e->is_boolean())
                fail(path, typeName + ".enabled: expected true or false, found " + quote(*e));
            d.enabled = e->get<bool>();
        }
        if (auto f = j.find("fields"); f != j.end()) {
            if (!f->is_object()) fail(path, typeName + ": fields: expected an object, found " + quote(*f));
            for (const auto& [key, value] : f->items()) {
                // Only the field's name is checked here. The value is stored as raw JSON beside
                // its FieldInfo, and nothing in this parser compares it with the field's type.
                const FieldInfo* info = d.type->findField(key);
                if (!info) fail(path, typeName + "." + key + ": unknown field");
                d.fields.push_back({info, value});
            }
        }
        return d;
    }

    ContentFiles& files_;
    std::string file_;
    std::vector<std::string>& including_;
};

SceneDesc ContentFiles::readScene(const std::string& name) {
    return readSceneDocument(readContentFile(scenePath(name)), displayName(scenePath(name)));
}

SceneDesc ContentFiles::readSceneDocument(const Json& j, const std::string& file) {
    SceneDesc scene{file, {}};
    // Starts empty because a scene is not a template and cannot be part of a cycle; the first
    // template a scene uses is entry 0.
    std::vector<std::string> including;
    SceneFileParser parser(*this, scene.file, including);
    if (!j.is_object())
        throw LoadError(scene.file + ": expected an object with \"objects\", found " + quote(j));
    for (const auto& [key, value] : j.items()) {
        if (key != "objects") throw LoadError(scene.file + ": unknown key '" + key + "'");
    }
    auto objects = j.find("objects");
    // An object without "objects" is a valid, empty scene.
    if (objects == j.end()) return scene;
    if (!objects->is_array())
        throw LoadError(scene.file + ": objects: expected a list, found " + quote(*objects));
    for (std::size_t i = 0; i < objects->size(); ++i) {
        scene.roots.push_back(parser.object((*objects)[i], "objects[" + std::to_string(i) + "]", ""));
    }
    return scene;
}

// Entry for a caller outside any file. It checks the name itself, which instanceTemplate does for
// names found inside files, and starts a new chain.
const ObjectTemplate& ContentFiles::readTemplate(const std::string& name) {
    std::vector<std::string> including;
    if (!isValidContentName(name)) throw LoadError("'" + name + "' is not a usable template name");
    return readTemplate(name, including);
}

const ObjectTemplate& ContentFiles::readTemplate(const std::string& name,
                                                 std::vector<std::string>& including) {
    // A cached template skips the reading and parsing, so a change to its file is not seen by this
    // ContentFiles.
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    auto t = std::make_unique<ObjectTemplate>();
    t->name = name;
    t->file = displayName(templatePath(name));
    Json j = readContentFile(templatePath(name));
    // The name is on the list just while its own objects are parsed, so siblings may use the same
    // template one after the other. A LoadError skips the pop, which does no harm: the list is a
    // local of the outermost read and goes with it.
    including.push_back(name);
    t->root = SceneFileParser(*this, t->file, including).object(j, "root", "");
    including.pop_back();
    // Stored only after the whole file has parsed, so a refused template is never cached. The map
    // holds unique_ptr, so the ObjectTemplate stays at its address when the map grows, and
    // instanceOf pointers remain valid.
    return *templates_.emplace(name, std::move(t)).first->second;
}

}  // namespace eng
