// Materials: a shader name and named properties (colours, floats, textures with offset and
// scale), shared by name through the MaterialLibrary or copied per renderer. Headless a
// material is the state a window build would draw with; nothing checks properties against
// a shader, so any name may be set and read.
//
// content/materials/Water.json:
//   {"shader": "Standard", "color": [1, 1, 1, 1],
//    "colors": {"_EmissionColor": [0, 0, 0, 1]}, "floats": {"_Glossiness": 0.5},
//    "textures": {"_MainTex": "water"}, "textureOffsets": {"_MainTex": [0, 0]},
//    "textureScales": {"_MainTex": [1, 1]}, "renderQueue": 2000}
// Every key is optional.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace eng {

inline constexpr const char* kMainColorProperty = "_Color";
inline constexpr const char* kMainTextureProperty = "_MainTex";

// An Object, so renderers and game code keep it through Ref<Material>. Copying makes a new
// material (a new identity) with the same shader and properties.
class Material final : public Object {
public:
    explicit Material(std::string name = "Material", std::string shader = "Standard");
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    std::string name;
    std::string shader;
    int renderQueue = -1;  // -1: the shader's own

    // Takes the shader and every property of `other`; keeps this one's name and identity.
    void copyPropertiesFrom(const Material& other);

    // The main colour ("_Color"), white on a new material.
    Color color() const { return getColor(kMainColorProperty); }
    void setColor(const Color& c) { setColor(kMainColorProperty, c); }

    // Unset properties read as: colours (0, 0, 0, 0), floats 0, textures "", offsets (0, 0),
    // scales (1, 1). Setting a property that exists overwrites it without allocating.
    void setColor(std::string_view property, const Color& c);
    Color getColor(std::string_view property) const;
    void setFloat(std::string_view property, float v);
    float getFloat(std::string_view property) const;
    // A texture by asset name ("" for none).
    void setTexture(std::string_view property, std::string_view texture);
    const std::string& getTexture(std::string_view property) const;
    // In texture units (1 = one texture width).
    void setTextureOffset(std::string_view property, const Vec2& offset);
    Vec2 getTextureOffset(std::string_view property) const;
    void setTextureScale(std::string_view property, const Vec2& scale);
    Vec2 getTextureScale(std::string_view property) const;
    bool hasProperty(std::string_view property) const;

    Vec2 mainTextureOffset() const { return getTextureOffset(kMainTextureProperty); }
    void setMainTextureOffset(const Vec2& offset) { setTextureOffset(kMainTextureProperty, offset); }

    // For dumps: every property set, by kind.
    Json toJson() const;

private:
    template <class T>
    using Table = std::vector<std::pair<std::string, T>>;
    struct TextureSlot {
        std::string texture;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
    };
    TextureSlot& textureSlot(std::string_view property);
    const TextureSlot* findTexture(std::string_view property) const;

    Table<Color> colors_;
    Table<float> floats_;
    Table<TextureSlot> textures_;
};

// The shared materials a run knows, by name; one per Engine (made on first use). A
// material once added lives as long as the engine and keeps its address; adding a name
// again returns the one already there.
class MaterialLibrary : public EngineSystem {
public:
    static MaterialLibrary& current();
    MaterialLibrary();

    // The material renderers get when they have none: "Default-Material", white.
    Material& defaultMaterial() { return *default_; }

    Material& add(std::string name, std::string shader = "Standard");
    // Reads one material (format above) named `name`. On a bad document returns null with
    // one message naming `source` and the key, and changes nothing.
    Material* loadJson(const std::string& name, const Json& document, const std::string& source,
                       std::string& error);
    // By name: one added, else content/materials/<name>.json of the running engine's content
    // folder, read once. Null with `error` set when neither has it.
    Material* find(std::string_view name, std::string& error);
    Material* find(std::string_view name);

private:
    Material* findAdded(std::string_view name) const;
    std::unique_ptr<Material> default_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::pair<std::string, std::string>> failed_;  // name and why, looked for once
};

// Scene files write a shared material's name, or null for none. An unknown name is refused.
template <>
struct FieldCodec<Ref<Material>> {
    static constexpr const char* kName = "material (name)";
    static void read(Ref<Material>& out, const Json& v, const FieldContext& context);
    static Json write(const Ref<Material>& material);
};

}  // namespace eng
