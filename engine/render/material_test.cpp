/*
 * Checks how renderers share or copy materials, how unset properties read, and how a material file
 * gets from the content folder through the library into a scene field. The fixture puts two
 * renderers on one shared material, so a test can see which of them a change reaches; the file
 * test runs its own engine on a temporary folder.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"

namespace eng {
namespace {

class MaterialTest : public testing::Test {
protected:
    // First member: the library on the next line is reached through the current engine.
    Engine engine{{.framesPerSecond = 50}};
    Material& water = MaterialLibrary::current().add("Water");
    MeshRenderer& a = SceneObject::create("A").addComponent<MeshRenderer>();
    MeshRenderer& b = SceneObject::create("B").addComponent<MeshRenderer>();

    MaterialTest() {
        a.setSharedMaterial(&water);
        b.setSharedMaterial(&water);
    }
};

TEST_F(MaterialTest, InstanceIsMadeOnFirstAccessAndChangesOneObjectOnly) {
    // Set before the first material() call, so the instance has a value to copy.
    water.setTextureOffset(kMainTextureProperty, Vec2(0.25f, 0));
    EXPECT_FALSE(a.hasMaterialInstance());
    Material& own = a.material();
    EXPECT_EQ(&a.material(), &own);  // made once
    EXPECT_EQ(own.name, "Water (Instance)");
    EXPECT_EQ(own.getTextureOffset("_MainTex"), Vec2(0.25f, 0));  // copied from the shared one
    EXPECT_EQ(a.sharedMaterial(), &own);                          // and now what the renderer draws with

    own.setTextureOffset("_MainTex", Vec2(1, 2));
    own.setColor(Color{1, 0, 0, 1});
    EXPECT_EQ(water.getTextureOffset("_MainTex"), Vec2(0.25f, 0));
    EXPECT_EQ(water.color(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(b.sharedMaterial(), &water);
}

TEST_F(MaterialTest, SharedMaterialChangeReachesEveryRendererWithoutAnInstance) {
    // Splits a off before the change: a keeps its white copy while b, still on the shared
    // material, turns blue.
    a.material();
    water.setColor(Color{0, 0, 1, 1});
    EXPECT_EQ(b.sharedMaterial()->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(a.sharedMaterial()->color(), (Color{1, 1, 1, 1}));
}

TEST_F(MaterialTest, NewSharedMaterialAfterAnInstanceGetsItsOwnInstance) {
    Material& lava = MaterialLibrary::current().add("Lava");
    // A Ref rather than a reference, so the test can ask later whether the instance still exists.
    Ref<Material> first = &a.material();
    a.setSharedMaterial(&lava);
    EXPECT_FALSE(a.hasMaterialInstance());
    EXPECT_EQ(a.material().name, "Lava (Instance)");
    EXPECT_FALSE(first);  // the old instance went with the new one
}

TEST_F(MaterialTest, CopyGivenToARendererIsItsOwn) {
    // The copy keeps the plain name, without "(Instance)", and material() returns it instead of
    // making another.
    Material& tinted = a.setMaterialCopy(water);
    tinted.setColor("_BaseColor", Color{0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(tinted.name, "Water");
    EXPECT_NE(&tinted, &water);
    EXPECT_EQ(water.getColor("_BaseColor"), (Color{0, 0, 0, 0}));  // unset reads as zero
    EXPECT_EQ(&a.material(), &tinted);
}

TEST_F(MaterialTest, RendererWithoutMaterialCopiesTheDefault) {
    // No shared material is set, so material() falls back to the library's default and copies it;
    // the default keeps its name.
    MeshRenderer& bare = SceneObject::create("Bare").addComponent<MeshRenderer>();
    EXPECT_EQ(bare.material().name, "Default-Material (Instance)");
    EXPECT_EQ(MaterialLibrary::current().defaultMaterial().name, "Default-Material");
}

TEST_F(MaterialTest, UnsetPropertiesReadAsTheirNeutralValues) {
    Material m("Plain");
    EXPECT_EQ(m.getFloat("_Glossiness"), 0);
    EXPECT_EQ(m.getTexture("_MainTex"), "");
    EXPECT_EQ(m.getTextureOffset("_MainTex"), Vec2(0, 0));
    EXPECT_EQ(m.getTextureScale("_MainTex"), Vec2(1, 1));
    EXPECT_TRUE(m.hasProperty("_Color"));
    // The reads above did not create an entry, though "_Color" has one from the constructor.
    EXPECT_FALSE(m.hasProperty("_MainTex"));
}

TEST(MaterialLibraryTest, MaterialFileIsReadByNameFromTheContentFolder) {
    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("engine-render-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "materials");
    std::ofstream(folder / "materials" / "Belt.json") << R"({"shader": "Unlit/Texture",
        "color": [1, 0.5, 0, 1], "floats": {"_Glossiness": 0.25},
        "textures": {"_MainTex": "belt"}, "textureOffsets": {"_MainTex": [0.5, 0]}})";
    // Valid JSON with a value of the wrong type, so the error comes from reading the property and
    // names its key.
    std::ofstream(folder / "materials" / "Broken.json") << R"({"floats": {"_Glossiness": "shiny"}})";
    {
        // Lives in an inner block, so the engine is gone before its content folder is removed.
        Engine engine({.contentFolder = folder});
        Material* belt = MaterialLibrary::current().find("Belt");
        ASSERT_TRUE(belt);
        EXPECT_EQ(belt->shader, "Unlit/Texture");
        EXPECT_EQ(belt->color(), (Color{1, 0.5f, 0, 1}));
        EXPECT_EQ(belt->getFloat("_Glossiness"), 0.25f);
        EXPECT_EQ(belt->getTexture("_MainTex"), "belt");
        EXPECT_EQ(belt->mainTextureOffset(), Vec2(0.5f, 0));
        EXPECT_EQ(MaterialLibrary::current().find("Belt"), belt);

        std::string error;
        EXPECT_FALSE(MaterialLibrary::current().find("Broken", error));
        // Source, then key path, then the codec's own text.
        EXPECT_NE(error.find("Broken.json: floats._Glossiness: expected float"), std::string::npos) << error;
        EXPECT_FALSE(MaterialLibrary::current().find("Missing", error));
        EXPECT_NE(error.find("no material is named 'Missing'"), std::string::npos) << error;

        // A scene field names the material; an unknown name refuses the field.
        struct NoPaths : FieldContext {
            SceneObject* resolveObject(const std::string&) const override { return nullptr; }
        } context;
        MeshRenderer& r = SceneObject::create("R").addComponent<MeshRenderer>();
        const FieldInfo* field = TypeRegistry::instance().find("MeshRenderer")->findField("sharedMaterial");
        ASSERT_TRUE(field);
        field->read(r, Json("Belt"), context);
        EXPECT_EQ(r.sharedMaterial(), belt);
        EXPECT_EQ(field->write(r), Json("Belt"));
        // "Missing" already failed above, so this refusal comes from the remembered failure, not
        // from another look in the folder.
        EXPECT_THROW(field->read(r, Json("Missing"), context), FieldError);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace eng
