/*
 * Drives a JsonSceneSource through a real Engine over a scratch content folder. Tests write JSON
 * into the folder, load or instantiate from it, then read the outcome from the live scene, the
 * captured log or gMoments, the shared list that records the components' awake, enable and start
 * calls in order. A load queued with loadScene shows only after engine.frame(), while loadSceneNow
 * takes effect at once. The two registrars at namespace scope run before the tests do, so the
 * TurretRow recipe is known to them all, but it counts as a scene only once a test has written its
 * recipe file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_test_support.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/services/log.h"

// The components are registered in scene_file_test.cpp.
namespace eng::content_test {
namespace {

using Moments = std::vector<std::string>;

// Compares within a tolerance because world placements pass through quaternion and parent
// arithmetic in floats: a 90 degree yaw leaves tiny residues where the exact answer is 0.
void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A quaternion and its negation are the same rotation, so the dot product of two equal rotations
// may be 1 or -1; the absolute value accepts both.
void expectSameRotation(const Quat& actual, const Quat& expected) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// Member order matters here. The folder must exist before the engine takes its path, and the
// source needs the engine. Destruction runs in reverse, so the source uninstalls itself while the
// engine is still alive.
class JsonSceneSourceTest : public testing::Test {
protected:
    // gMoments outlives each test, so it is emptied here. The body runs after the members below
    // are initialised, so anything recorded while they were set up is dropped too.
    JsonSceneSourceTest() { gMoments.clear(); }

    ScratchContent content{ScratchContent::Start::WithFixture};
    Engine engine{{.contentFolder = content.path()}};
    std::unique_ptr<JsonSceneSource> source = installJsonSceneSource(engine);
};

TEST_F(JsonSceneSourceTest, BuildNumbersComeFromTheIndex) {
    EXPECT_EQ(source->sceneCountInBuild(), 2);
    EXPECT_EQ(source->nameOfBuildIndex(0), "Menu");
    EXPECT_EQ(source->nameOfBuildIndex(1), "Arena");
    // Numbers just past either end of the list give an empty name, not an error.
    EXPECT_EQ(source->nameOfBuildIndex(2), "");
    EXPECT_EQ(source->nameOfBuildIndex(-1), "");
    EXPECT_EQ(source->buildIndexOf("Arena"), 1);

    // A file the index does not list still loads by name, without a number.
    EXPECT_TRUE(source->hasScene("Loose"));
    EXPECT_EQ(source->buildIndexOf("Loose"), -1);
    EXPECT_FALSE(source->hasScene("Ghost"));
    // The path scenes/../scenes/Menu.json does lead to a real file, so this passes only if names
    // that step through folders are refused as names.
    EXPECT_FALSE(source->hasScene("../scenes/Menu"));

    // Loading by number is queued, and the frame carries it out. The scene then knows its own
    // build number, whereas Loose below, loaded by name alone, reports -1.
    ASSERT_TRUE(engine.scenes().loadScene(1));
    engine.frame();
    EXPECT_EQ(engine.scenes().activeScene().name(), "Arena");
    EXPECT_EQ(engine.scenes().activeScene().buildIndex(), 1);
    ASSERT_TRUE(engine.scenes().loadSceneNow("Loose"));
    EXPECT_EQ(engine.scenes().activeScene().buildIndex(), -1);
}

TEST_F(JsonSceneSourceTest, IndexProblemsAreLoggedWithTheFileName) {
    struct Case {
        const char* index;
        std::string message;
        int count;
    };
    const std::string shown = content.shown("scenes/index.json");
    // Each case holds the index text, the message to be logged and the build count left
    // afterwards. One bad entry voids the whole list: "Menu" is valid in the second case, yet the
    // count is 0. The 1e400 case fails earlier than the others, in the JSON parser, because it
    // exceeds the range of a double; its message therefore names the field and not scenes[1].
    const Case cases[] = {
        {R"(["Menu"])", shown + R"(: expected {"scenes": [scene names]})", 0},
        {R"({"scenes": ["Menu", 3]})", shown + ": scenes[1]: expected a scene name, found 3", 0},
        {R"({"scenes": ["Menu", "Menu"]})", shown + ": scenes[1]: 'Menu' is listed twice", 0},
        {R"({"scenes": ["Menu"], "first": "Menu"})", shown + ": unknown key 'first'", 0},
        {R"({"scenes": ["Menu", 1e400]})", shown + ": field 'scenes': number overflow parsing '1e400'", 0},
        // A missing file keeps its number, so that the ones after it do not move.
        {R"({"scenes": ["Gone", "Menu"]})",
         shown + ": scenes[0]: no scene file " + content.shown("scenes/Gone.json"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        content.write("scenes/index.json", c.index);
        // The capture has to be in place before the source is constructed, since the constructor
        // is what reads the index and logs. The fixture's own source read the earlier index and
        // cannot show these cases.
        LogCapture log;
        JsonSceneSource other(content.path());
        EXPECT_TRUE(log.contains(c.message)) << (log.lines().empty() ? "" : log.lines().front().text);
        EXPECT_EQ(other.sceneCountInBuild(), c.count);
        // A file that holds no list of build numbers at all is broken; a missing scene is not.
        EXPECT_EQ(other.indexError().empty(), c.count > 0) << other.indexError();
    }
}

TEST_F(JsonSceneSourceTest, LoadedSceneGoesLiveAtTheEndOfTheFrame) {
    ASSERT_TRUE(engine.scenes().loadScene("Arena"));
    // The request was accepted, but the starting scene stays active until the frame ends.
    EXPECT_EQ(engine.scenes().activeScene().name(), "Untitled");
    engine.frame();
    EXPECT_EQ(engine.scenes().activeScene().name(), "Arena");
    SceneObject* tower = SceneObject::find("/Tower");
    ASSERT_TRUE(tower);
    EXPECT_TRUE(tower->activeInHierarchy());
    // Awake sees its fields set. Bravo is inactive, so it and its added child sleep on.
    EXPECT_EQ(gMoments, (Moments{"Tower.awake target=Enemies/Alpha", "Tower.enable",
                                 "Alpha.awake target=Enemies/Alpha/Gun/Muzzle", "Alpha.enable",
                                 "Captain.awake target=Enemies/Captain/Gun/Muzzle", "Captain.enable"}));
    // Start belongs to the frame after the scene went live, so the list is cleared to show that
    // the second frame adds starts and no further awakes.
    gMoments.clear();
    engine.frame();
    EXPECT_EQ(gMoments, (Moments{"Tower.start", "Alpha.start", "Captain.start"}));
}

TEST_F(JsonSceneSourceTest, RefusedSceneIsLoggedAndTheCurrentSceneStays) {
    content.write(
        "scenes/Broken.json",
        R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"target": "/B"}}]}]})");
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    // Counted after Menu is loaded, because Menu has a turret of its own. The comparison at the
    // end then shows both that Menu's turret survived and that none is left over from the refused
    // scene.
    const int turrets = ContentTurret::alive;
    LogCapture log;
    // Queuing succeeds because the file exists; its contents are judged during the frame, which is
    // where the refusal is logged.
    ASSERT_TRUE(engine.scenes().loadScene("Broken"));
    engine.frame();
    EXPECT_TRUE(log.contains(content.shown("scenes/Broken.json") +
                             ": /A: ContentTurret.target: reference '/B' names no object"));
    EXPECT_EQ(engine.scenes().activeScene().name(), "Menu");
    EXPECT_EQ(ContentTurret::alive, turrets);
}

// A recipe of N turrets in a row, each aimed at the next: what a level recipe does, small.
const SceneRecipeRegistrar kTurretRow("TurretRow", {"recipes/turret_row.json", [](const Json& recipe) {
                                                        if (!recipe.contains("count"))
                                                            throw SceneRecipeError("count: missing");
                                                        const int count = recipe["count"].get<int>();
                                                        Json objects = Json::array();
                                                        // The modulo closes the row into a ring: with a
                                                        // count of 3, T0 aims at /T1, T1 at /T2 and T2 at
                                                        // /T0. A target may thus name an object that comes
                                                        // later in the document. With a count of 0 the loop
                                                        // never runs, so there is no division by zero and
                                                        // the scene is empty.
                                                        for (int i = 0; i < count; ++i) {
                                                            const std::string next =
                                                                "/T" + std::to_string((i + 1) % count);
                                                            // The nesting of braces decides the JSON kind: a
                                                            // list of pairs that start with a string becomes an
                                                            // object, and the extra pair of braces around the
                                                            // component makes "components" an array of one.
                                                            objects.push_back(
                                                                {{"name", "T" + std::to_string(i)},
                                                                 {"components",
                                                                  {{{"type", "ContentTurret"},
                                                                    {"fields", {{"target", next}}}}}}});
                                                        }
                                                        return Json{{"objects", objects}};
                                                    }});

// A section another module adds to the row: a gate at its end, aimed at the first turret.
const SceneRecipeSectionRegistrar kTurretRowGate("TurretRow", {"gate", [](const Json& recipe, Json& document) {
                                                                // Indexing a const Json requires the key to be
                                                                // present. That holds because a section is run only
                                                                // for a recipe that contains its key.
                                                                const Json& gate = recipe["gate"];
                                                                if (!gate.is_string())
                                                                    throw SceneRecipeError("gate: expected a name");
                                                                // Appends to the array that the recipe's expansion
                                                                // has already made, so the gate becomes the last
                                                                // root. Its target /T0 resolves only when the count
                                                                // is at least 1.
                                                                document["objects"].push_back(
                                                                    {{"name", gate.get<std::string>()},
                                                                     {"components",
                                                                      {{{"type", "ContentTurret"},
                                                                        {"fields", {{"target", "/T0"}}}}}}});
                                                            }});

TEST_F(JsonSceneSourceTest, ARecipeSectionAmendsTheSceneOnlyWhenTheRecipeHoldsIt) {
    content.write("recipes/turret_row.json", R"({"count": 2})");
    ASSERT_TRUE(engine.scenes().loadSceneNow("TurretRow"));
    EXPECT_EQ(engine.scenes().activeScene().findByPath("/Gate"), nullptr);

    // The recipe file is read again on each load, so rewriting it is enough to change the scene.
    // The same count now yields a third root.
    content.write("recipes/turret_row.json", R"({"count": 2, "gate": "Gate"})");
    ASSERT_TRUE(engine.scenes().loadSceneNow("TurretRow"));
    SceneObject* gate = engine.scenes().activeScene().findByPath("/Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getComponent<ContentTurret>()->target->name(), "T0");

    // A gate of the wrong kind still counts as present, so the section runs and throws. The load
    // then returns false, and the message gains the recipe file's name in front.
    content.write("recipes/turret_row.json", R"({"count": 2, "gate": 7})");
    LogCapture log;
    EXPECT_FALSE(engine.scenes().loadSceneNow("TurretRow"));
    EXPECT_TRUE(log.contains(content.shown("recipes/turret_row.json") + ": gate: expected a name"));
}

TEST_F(JsonSceneSourceTest, ARecipeSceneIsExpandedThenCheckedAndBuiltAsAFileWouldBe) {
    EXPECT_FALSE(source->hasScene("TurretRow"));  // no recipe file in this folder yet
    content.write("recipes/turret_row.json", R"({"count": 3})");
    ASSERT_TRUE(source->hasScene("TurretRow"));
    ASSERT_TRUE(engine.scenes().loadSceneNow("TurretRow"));
    SceneObject* last = engine.scenes().activeScene().findByPath("/T2");
    ASSERT_NE(last, nullptr);
    // T2 is the last of three, so its target wraps round: (2 + 1) % 3 is 0.
    EXPECT_EQ(last->getComponent<ContentTurret>()->target->name(), "T0");

    // The second recipe is cut off in mid-object. Only the file name is expected for it, as the
    // rest of that message is the parser's own wording.
    struct Case {
        const char* recipe;
        std::string message;
    } bad[] = {
        {R"({})", content.shown("recipes/turret_row.json") + ": count: missing"},
        {R"({"count": 1, )", content.shown("recipes/turret_row.json")},
    };
    for (const Case& c : bad) {
        content.write("recipes/turret_row.json", c.recipe);
        LogCapture log;
        EXPECT_FALSE(engine.scenes().loadSceneNow("TurretRow"));
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines()[0].text.find(c.message), std::string::npos) << log.lines()[0].text;
    }
}

TEST_F(JsonSceneSourceTest, InstantiateWakesTheCopyAtOnceAtItsWorldPlacement) {
    SceneObject* grunt = source->instantiate("Grunt", Vec3(1, 2, 3), math::euler({0, 90, 0}));
    ASSERT_TRUE(grunt);
    EXPECT_EQ(grunt->name(), "Grunt(Clone)");
    EXPECT_EQ(&grunt->scene(), &engine.scenes().activeScene());
    EXPECT_TRUE(grunt->activeInHierarchy());
    expectNear(grunt->transform().position(), {1, 2, 3});
    expectSameRotation(grunt->transform().rotation(), math::euler({0, 90, 0}));
    // The muzzle is 0.75 m ahead of the root along its local +Z, which the yaw turns to +X.
    SceneObject* muzzle = SceneObject::find("Grunt(Clone)/Gun/Muzzle");
    ASSERT_TRUE(muzzle);
    // From the root at (1, 2, 3), the 0.75 ahead goes to x, giving 1.75; the muzzle's height of
    // 1.5 gives y 3.5; z stays 3.
    expectNear(muzzle->transform().position(), {1.75f, 3.5f, 3});
    // No frame has run yet, so these calls happened inside instantiate. The recorded paths already
    // contain "(Clone)", which means the root was renamed before awake.
    EXPECT_EQ(gMoments,
              (Moments{"Grunt(Clone).awake target=Grunt(Clone)/Gun/Muzzle", "Grunt(Clone).enable"}));
    gMoments.clear();
    engine.frame();
    EXPECT_EQ(gMoments, (Moments{"Grunt(Clone).start"}));
}

TEST_F(JsonSceneSourceTest, InstantiateUnderAParentJoinsItAsCreatingAChildWould) {
    SceneObject& squad = SceneObject::create("Squad");
    squad.transform().setPosition({10, 0, 0});
    squad.transform().setEulerAngles({0, 90, 0});

    // The parent is moved and turned so that world and local placement differ. Taken as local,
    // (10, 0, 5) under a 90 degree yaw at (10, 0, 0) would end up at (15, 0, -10).
    SceneObject* placed = source->instantiate("Grunt", Vec3(10, 0, 5), math::kIdentity, &squad.transform());
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->transform().parent(), &squad.transform());
    expectNear(placed->transform().position(), {10, 0, 5});
    expectSameRotation(placed->transform().rotation(), math::kIdentity);

    // Without a placement it keeps the template's own, local to the parent; under an
    // inactive parent it sleeps until the parent wakes.
    SceneObject& reserve = SceneObject::create("Reserve");
    reserve.transform().setPosition({0, 0, 7});
    reserve.setActive(false);
    // Drops what the first copy recorded when it woke, so that the list speaks for the second copy
    // alone.
    gMoments.clear();
    SceneObject* kept = source->instantiate("Grunt", &reserve.transform());
    ASSERT_TRUE(kept);
    expectNear(kept->transform().localPosition(), {0, 0, 0});
    expectNear(kept->transform().position(), {0, 0, 7});
    EXPECT_TRUE(gMoments.empty());
    // Activating the parent wakes the sleeping copy within this call, with no frame needed.
    reserve.setActive(true);
    EXPECT_EQ(gMoments,
              (Moments{"Grunt(Clone).awake target=Reserve/Grunt(Clone)/Gun/Muzzle", "Grunt(Clone).enable"}));
}

TEST_F(JsonSceneSourceTest, RefusedTemplateIsLoggedAndNothingIsCreated) {
    content.write("templates/Broken.json", R"({"name": "Broken", "children": [
        {"name": "Arm", "components": [{"type": "ContentTurret", "fields": {"ammo": 1.5}}]}]})");
    LogCapture log;
    // The fault sits in a child, so the root would be valid alone; the checks below show that not
    // even the root is made. The int field refuses 1.5 and does not round it.
    EXPECT_EQ(source->instantiate("Broken", Vec3(0), math::kIdentity), nullptr);
    EXPECT_TRUE(log.contains(content.shown("templates/Broken.json") +
                             ": /Broken/Arm: ContentTurret.ammo: expected int, found 1.5"));
    EXPECT_EQ(source->instantiate("Ghost"), nullptr);
    EXPECT_TRUE(log.contains(content.shown("templates/Ghost.json") + ": cannot be read"));
    EXPECT_TRUE(engine.scenes().activeScene().objects().empty());
    // The counter is static and shared by the tests, so zero also relies on earlier fixtures
    // having destroyed their turrets.
    EXPECT_EQ(ContentTurret::alive, 0);
    EXPECT_TRUE(gMoments.empty());
}

TEST_F(JsonSceneSourceTest, TemplatesByNameComeFromTheInstalledSource) {
    SceneObject* made = instantiateTemplate("Grunt", {1, 2, 3}, math::kIdentity);
    ASSERT_TRUE(made);
    expectNear(made->transform().position(), {1, 2, 3});
    EXPECT_EQ(instantiateTemplate("", Vec3(0), math::kIdentity), nullptr) << "no name, nothing to make";
    // The free function finds its source through installed(), so destroying the source is enough
    // to make it return null.
    source.reset();
    EXPECT_EQ(instantiateTemplate("Grunt", Vec3(0), math::kIdentity), nullptr) << "no source installed";
}

TEST_F(JsonSceneSourceTest, LoadedTemplateIsReadOnceAndKept) {
    const ObjectTemplate* grunt = source->loadTemplate("Grunt");
    ASSERT_TRUE(grunt);
    EXPECT_EQ(source->loadTemplate("Grunt"), grunt);
    // With the file gone, both calls to instantiate below can succeed only from the parsed copy
    // the source keeps.
    std::filesystem::remove(content.path() / "templates" / "Grunt.json");
    EXPECT_TRUE(source->instantiate(*grunt, Vec3(0), math::kIdentity));
    EXPECT_TRUE(source->instantiate("Grunt"));
    EXPECT_FALSE(source->hasTemplate("Grunt")) << "hasTemplate asks the folder, not the cache";
}

TEST_F(JsonSceneSourceTest, DumpShowsTheTreeWithEveryReflectedField) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    // Switching the child off after loading shows that the dump reflects the present state and not
    // the file, and that a reference to an inactive object is still written as its path.
    SceneObject::find("Canvas/Play")->setActive(false);
    Json dump = dumpLoadedScenes(engine.scenes());
    ASSERT_EQ(dump["scenes"].size(), 2u);
    EXPECT_EQ(dump["scenes"][1]["name"], "DontDestroyOnLoad");
    const Json expected = Json::parse(R"({
      "name": "Menu", "buildIndex": 0,
      "objects": [{
        "name": "Canvas", "tag": "Untagged", "layer": 0, "activeSelf": true, "activeInHierarchy": true,
        "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
        "components": [{"type": "ContentTurret", "enabled": true, "fields": {
          "range": 0, "ammo": 0, "label": "menu", "armed": false, "aim": [0, 0, 0],
          "target": "Canvas/Play", "lamp": null, "waypoints": []}}],
        "children": [{
          "name": "Play", "tag": "Untagged", "layer": 0, "activeSelf": false, "activeInHierarchy": false,
          "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
          "components": [], "children": []}]
      }]})");
    // JSON numbers compare by value, so the whole numbers in the expected text match float fields
    // such as range.
    EXPECT_EQ(dump["scenes"][0], expected) << dump["scenes"][0].dump(2);
}

TEST_F(JsonSceneSourceTest, DestroyedSourceUninstallsItself) {
    EXPECT_EQ(JsonSceneSource::installed(), source.get());
    EXPECT_TRUE(engine.scenes().hasScene("Menu"));
    // The engine must have let go of the source by now, because the hasScene call below would
    // otherwise reach a destroyed object.
    source.reset();
    EXPECT_EQ(JsonSceneSource::installed(), nullptr);
    EXPECT_FALSE(engine.scenes().hasScene("Menu"));
}

}  // namespace
}  // namespace eng::content_test
