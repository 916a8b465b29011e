/*
 * Keeps a material's colours, floats and textures in tables searched by name, and shares materials
 * through a per-engine library. A lookup tries the materials already added, then the remembered
 * failures, and only then the content folder. Problems in a document are thrown with the key they
 * belong to, and loadJson turns them into text. Scene fields use the same lookup through the codec
 * at the end.
 */
#include "engine/render/material.h"

#include <optional>

#include "engine/content/asset_file.h"

namespace eng {
namespace {

// Linear search by exact name. The pointer goes into the table, so adding an entry may leave it
// dangling.
template <class T>
T* findIn(std::vector<std::pair<std::string, T>>& table, std::string_view key) {
    for (auto& [name, value] : table) {
        if (name == key) return &value;
    }
    return nullptr;
}

template <class T>
const T* findIn(const std::vector<std::pair<std::string, T>>& table, std::string_view key) {
    for (const auto& [name, value] : table) {
        if (name == key) return &value;
    }
    return nullptr;
}

// Overwrites or appends, which keeps each name in a table once.
template <class T>
void setIn(std::vector<std::pair<std::string, T>>& table, std::string_view key, const T& value) {
    if (T* existing = findIn(table, key)) {
        *existing = value;
        return;
    }
    table.emplace_back(std::string(key), value);
}

// getTexture returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoTexture;

// Thrown while reading a document and caught in loadJson, which puts the source in front of
// `where` and `problem`.
struct MaterialError {
    std::string where;
    std::string problem;
};

[[noreturn]] void fail(std::string where, std::string problem) {
    throw MaterialError{std::move(where), std::move(problem)};
}

// Reads a value through the field codecs, turning their error into a located one.
template <class T>
T readValue(const Json& v, const std::string& where) {
    // Material values refer to no scene objects, so every lookup gives null.
    struct NoContext : FieldContext {
        SceneObject* resolveObject(const std::string&) const override { return nullptr; }
    } none;
    T out{};
    try {
        FieldCodec<T>::read(out, v, none);
    } catch (const FieldError& e) {
        fail(where, e.what());
    }
    return out;
}

// Calls `apply(property, value)` for each entry of an object of properties.
template <class T, class F>
void readProperties(const Json& doc, const char* key, F&& apply) {
    // A missing table sets nothing; one that is not an object is an error.
    if (!doc.contains(key)) return;
    const Json& table = doc[key];
    if (!table.is_object()) fail(key, "expected an object of properties, found " + jsonExcerpt(table));
    for (const auto& [property, value] : table.items()) {
        apply(property, readValue<T>(value, std::string(key) + "." + property));
    }
}

void readMaterial(const Json& doc, Material& m) {
    if (!doc.is_object()) fail("document", "expected an object, found " + jsonExcerpt(doc));
    // All keys are checked before any value is read, so a misspelled key is refused rather than
    // skipped.
    for (const auto& [key, value] : doc.items()) {
        static const char* kKeys[] = {"shader",   "color",          "colors",        "floats",
                                      "textures", "textureOffsets", "textureScales", "renderQueue"};
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known) fail(key, "unknown key");
    }
    if (doc.contains("shader")) m.shader = readValue<std::string>(doc["shader"], "shader");
    // Sets "_Color". The "colors" table is read later, so a "_Color" entry there wins.
    if (doc.contains("color")) m.setColor(readValue<Color>(doc["color"], "color"));
    if (doc.contains("renderQueue")) m.renderQueue = readValue<int>(doc["renderQueue"], "renderQueue");
    readProperties<Color>(doc, "colors", [&](const std::string& p, const Color& c) { m.setColor(p, c); });
    readProperties<float>(doc, "floats", [&](const std::string& p, float f) { m.setFloat(p, f); });
    readProperties<std::string>(doc, "textures",
                                [&](const std::string& p, const std::string& t) { m.setTexture(p, t); });
    readProperties<Vec2>(doc, "textureOffsets",
                         [&](const std::string& p, const Vec2& o) { m.setTextureOffset(p, o); });
    readProperties<Vec2>(doc, "textureScales",
                         [&](const std::string& p, const Vec2& s) { m.setTextureScale(p, s); });
}

}  // namespace

// ---- Material -----------------------------------------------------------------------------

Material::Material(std::string name, std::string shader) : name(std::move(name)), shader(std::move(shader)) {
    // Stored as an entry, so hasProperty("_Color") is true from the start.
    setColor(Color{1, 1, 1, 1});
}

// Object() is built afresh instead of copied, which gives the copy its own identity. A new data
// member has to be added both here and in copyPropertiesFrom, or copies lose it.
Material::Material(const Material& other)
    : Object(),
      name(other.name),
      shader(other.shader),
      renderQueue(other.renderQueue),
      colors_(other.colors_),
      floats_(other.floats_),
      textures_(other.textures_) {}

// Replaces whole tables, so a property set here but missing in `other` is gone afterwards.
void Material::copyPropertiesFrom(const Material& other) {
    shader = other.shader;
    renderQueue = other.renderQueue;
    colors_ = other.colors_;
    floats_ = other.floats_;
    textures_ = other.textures_;
}

void Material::setColor(std::string_view property, const Color& c) {
    setIn(colors_, property, c);
}

Color Material::getColor(std::string_view property) const {
    const Color* c = findIn(colors_, property);
    return c ? *c : Color{0, 0, 0, 0};
}

void Material::setFloat(std::string_view property, float v) {
    setIn(floats_, property, v);
}

float Material::getFloat(std::string_view property) const {
    const float* f = findIn(floats_, property);
    return f ? *f : 0.0f;
}

// Finds or makes the slot. Setting only an offset of (0.5, 0) therefore leaves texture "" and
// scale (1, 1), and the property counts as set. The reference holds until another slot is added.
Material::TextureSlot& Material::textureSlot(std::string_view property) {
    if (TextureSlot* t = findIn(textures_, property)) return *t;
    textures_.emplace_back(std::string(property), TextureSlot{});
    return textures_.back().second;
}

const Material::TextureSlot* Material::findTexture(std::string_view property) const {
    return findIn(textures_, property);
}

void Material::setTexture(std::string_view property, std::string_view texture) {
    textureSlot(property).texture = std::string(texture);
}

const std::string& Material::getTexture(std::string_view property) const {
    const TextureSlot* t = findTexture(property);
    return t ? t->texture : kNoTexture;
}

void Material::setTextureOffset(std::string_view property, const Vec2& offset) {
    textureSlot(property).offset = offset;
}

Vec2 Material::getTextureOffset(std::string_view property) const {
    const TextureSlot* t = findTexture(property);
    return t ? t->offset : Vec2(0, 0);
}

void Material::setTextureScale(std::string_view property, const Vec2& scale) {
    textureSlot(property).scale = scale;
}

Vec2 Material::getTextureScale(std::string_view property) const {
    const TextureSlot* t = findTexture(property);
    return t ? t->scale : Vec2(1, 1);
}

bool Material::hasProperty(std::string_view property) const {
    return findIn(colors_, property) || findIn(floats_, property) || findTexture(property);
}

Json Material::toJson() const {
    Json out{{"name", name}, {"shader", shader}};
    // Left out when negative, since -1 means the shader's own queue.
    if (renderQueue >= 0) out["renderQueue"] = renderQueue;
    for (const auto& [p, c] : colors_) out["colors"][p] = FieldCodec<Color>::write(c);
    for (const auto& [p, f] : floats_) out["floats"][p] = f;
    for (const auto& [p, t] : textures_) {
        // One nested entry per property, unlike material files, which spread texture, offset and
        // scale over three tables; readMaterial does not take this shape.
        out["textures"][p] = {{"texture", t.texture},
                              {"offset", FieldCodec<Vec2>::write(t.offset)},
                              {"scale", FieldCodec<Vec2>::write(t.scale)}};
    }
    return out;
}

// ---- MaterialLibrary ------------------------------------------------------------------------

MaterialLibrary& MaterialLibrary::current() {
    return Engine::current().system<MaterialLibrary>();
}

// Kept outside `materials_`, so a lookup by name does not find it.
MaterialLibrary::MaterialLibrary() : default_(std::make_unique<Material>("Default-Material")) {}

Material* MaterialLibrary::findAdded(std::string_view name) const {
    for (const auto& m : materials_) {
        // Matches the present name: changing `name` on an added material changes what it is found
        // under.
        if (m->name == name) return m.get();
    }
    return nullptr;
}

Material& MaterialLibrary::add(std::string name, std::string shader) {
    // The shader argument has no effect when the name exists.
    if (Material* existing = findAdded(name)) return *existing;
    // Must come before the next line, which moves from `name`.
    std::erase_if(failed_, [&](const auto& f) { return f.first == name; });
    materials_.push_back(std::make_unique<Material>(std::move(name), std::move(shader)));
    return *materials_.back();
}

Material* MaterialLibrary::loadJson(const std::string& name, const Json& document, const std::string& source,
                                    std::string& error) {
    // Read into a temporary, so an error halfway leaves the library and any existing material
    // untouched.
    Material read(name);
    try {
        readMaterial(document, read);
    } catch (const MaterialError& e) {
        error = source + ": " + e.where + ": " + e.problem;
        return nullptr;
    }
    std::erase_if(failed_, [&](const auto& f) { return f.first == name; });
    if (Material* existing = findAdded(name)) {
        // Keeps the identity renderers hold; takes the file's properties.
        existing->copyPropertiesFrom(read);
        return existing;
    }
    // Each material has its own allocation, so its address survives growth of the vector.
    materials_.push_back(std::make_unique<Material>(read));
    return materials_.back().get();
}

Material* MaterialLibrary::find(std::string_view name, std::string& error) {
    if (Material* m = findAdded(name)) return m;
    // A name that failed once gives the same message again without touching the disk. add or
    // loadJson with that name clears the entry; a file that turns up later does not.
    for (const auto& [failedName, why] : failed_) {
        if (failedName == name) {
            error = why;
            return nullptr;
        }
    }
    std::string shown;
    std::optional<Json> doc = readNamedAsset("materials", "material", name, shown, error);
    Material* loaded = doc ? loadJson(std::string(name), *doc, shown, error) : nullptr;
    if (!loaded) failed_.emplace_back(std::string(name), error);
    return loaded;
}

Material* MaterialLibrary::find(std::string_view name) {
    std::string ignored;
    return find(name, ignored);
}

// ---- Codec ----------------------------------------------------------------------------------

void FieldCodec<Ref<Material>>::read(Ref<Material>& out, const Json& v, const FieldContext&) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) detail::wrongType(kName, v);
    std::string error;
    Material* m = MaterialLibrary::current().find(v.get<std::string>(), error);
    if (!m) throw FieldError(error);
    // Reached only on success, so a refused name leaves `out` as it was.
    out = m;
}

Json FieldCodec<Ref<Material>>::write(const Ref<Material>& material) {
    return material ? Json(material->name) : Json();
}

}  // namespace eng
