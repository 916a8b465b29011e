/*
 * Builds scenes from JSON with JsonSceneSource and checks the objects that result, or the exact
 * message when a file is refused. The first test reads the shared fixture folder; the others write
 * their files into a scratch folder owned by the test fixture. Builds go into a Staging scene,
 * which is emptied through the current Engine and so has to end before the fixture's Engine does.
 * The tests also watch two globals: gMoments, cleared before each test and expected to stay empty
 * through a build, and ContentTurret::alive, which shows whether components of a refused file are
 * left over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cassert>
#include <string>
#include <vector>

#include "engine/content/content_test_support.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"

namespace eng::content_test {

ENGINE_COMPONENT(ContentLamp);
ENGINE_COMPONENT(ContentTurret);

namespace {

// The scene SceneManager would hand over: asleep, and emptied through the lifecycle.
struct Staging {
    Scene scene{"Staging", -1};
    // The destructor body runs before the `scene` member is destroyed, so the lifecycle still has
    // a whole scene to work on. It needs a current Engine; a Staging local to a test body ends
    // before the fixture's members, which include the Engine.
    ~Staging() { Engine::current().lifecycle().destroyAll(scene); }
};

// Compares per axis with an absolute tolerance of 1e-4, so that float rounding, for instance in
// angles, does not fail a test.
void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class SceneFileTest : public testing::Test {
protected:
    // gMoments is global and keeps what earlier tests recorded. The constructor body runs after
    // the members are built, so anything recorded while the Engine starts is dropped as well.
    SceneFileTest() { gMoments.clear(); }

    // Looks an object up by path, written without a leading slash, unlike references in the JSON.
    // The failure is added before the assert so that the missing path is already reported if the
    // assert ends the program.
    SceneObject& at(Scene& scene, const std::string& path) {
        SceneObject* o = scene.findByPath(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        assert(o);
        return *o;
    }

    // Must stay above `engine`: members are built in the order of declaration, and the Engine
    // takes its content folder from this one. In reverse, the Engine is gone before the scratch
    // content is.
    ScratchContent content;
    Engine engine{{.contentFolder = content.path()}};
};

// One fixture scene, "Arena", covers what a good file can hold: placement, fields, references,
// plain instances, instances with overrides, and a template built on another template.
TEST_F(SceneFileTest, GoodSceneBuildsAsleepWithFieldsReferencesAndTemplateInstances) {
    JsonSceneSource source(fixtureFolder());
    Staging staging;
    Scene& s = staging.scene;
    std::string error;
    // ASSERT, because nothing below makes sense without the built scene; the loader's message is
    // printed on failure.
    ASSERT_TRUE(source.build("Arena", s, error)) << error;

    std::vector<std::string> roots;
    for (SceneObject* root : s.rootObjects()) roots.push_back(root->name());
    // Comparing whole vectors checks the order of the roots as well as their names, and that there
    // are no others.
    EXPECT_EQ(roots, (std::vector<std::string>{"World", "Tower", "Enemies"}));

    SceneObject& tower = at(s, "Tower");
    EXPECT_EQ(tower.tag(), "Respawn");
    EXPECT_EQ(tower.layer(), 4);
    expectNear(tower.transform().localPosition(), {3, 0, -2});
    expectNear(tower.transform().localEulerAngles(), {0, 90, 0});
    expectNear(tower.transform().localScale(), {2, 2, 2});
    // activeSelf is the object's own switch. The next line checks the state in the hierarchy,
    // which is expected to be false even for a root while the scene is staged.
    EXPECT_FALSE(at(s, "Tower/Top").activeSelf());
    EXPECT_FALSE(tower.activeInHierarchy());
    EXPECT_TRUE(gMoments.empty()) << "a staged scene must not wake";

    auto* lamp = tower.getComponent<ContentLamp>();
    auto* turret = tower.getComponent<ContentTurret>();
    // Checked before use, as getComponent gives a null pointer when the object has no such
    // component.
    ASSERT_TRUE(lamp && turret);
    EXPECT_FALSE(lamp->enabled());
    EXPECT_EQ(lamp->intensity, 3);
    EXPECT_TRUE(turret->enabled());
    EXPECT_EQ(turret->range, 40);
    EXPECT_EQ(turret->ammo, 12);
    EXPECT_EQ(turret->label, "tower");
    EXPECT_TRUE(turret->armed);
    expectNear(turret->aim, {0, 1, 0});
    // Alpha comes later in the file: fields are set once every object exists.
    EXPECT_EQ(turret->target.get(), &at(s, "Enemies/Alpha"));
    // A field that refers to a component is written as an object path too. Here it has to lead to
    // the very lamp that sits on the same object.
    EXPECT_EQ(turret->lamp.get(), lamp);
    // The size is asserted first because the lines below index into the list.
    ASSERT_EQ(turret->waypoints.size(), 3u);
    EXPECT_EQ(turret->waypoints[0].get(), &at(s, "World/Spawn"));
    EXPECT_EQ(turret->waypoints[1].get(), &at(s, "World/Spawn2"));
    EXPECT_EQ(turret->waypoints[2].get(), &at(s, "Tower/Top"));

    // Each instance has its own objects; the template's references land on them.
    SceneObject& alpha = at(s, "Enemies/Alpha");
    auto* grunt = alpha.getComponent<ContentTurret>();
    ASSERT_TRUE(grunt);
    EXPECT_EQ(alpha.tag(), "Enemy");
    EXPECT_EQ(alpha.layer(), 9);
    expectNear(alpha.transform().localPosition(), {5, 0, 5});
    // 12.5 has an exact float form, so plain equality is enough here.
    EXPECT_EQ(grunt->range, 12.5f);
    EXPECT_EQ(grunt->label, "grunt");
    // The target must be the Muzzle under Alpha. Were instances to share objects, or references to
    // resolve outside the instance, it would be another object.
    EXPECT_EQ(grunt->target.get(), &at(s, "Enemies/Alpha/Gun/Muzzle"));
    EXPECT_EQ(grunt->lamp.get(), at(s, "Enemies/Alpha/Gun").getComponent<ContentLamp>());
    expectNear(at(s, "Enemies/Alpha/Gun").transform().localPosition(), {0, 1.5f, 0.25f});

    // Overrides: placement, active, a field amended on the template's own component, a
    // reference written in the scene resolving in the scene, and an added child.
    SceneObject& bravo = at(s, "Enemies/Bravo");
    EXPECT_FALSE(bravo.activeSelf());
    expectNear(bravo.transform().localEulerAngles(), {0, 180, 0});
    // The scene's entry for ContentTurret has to amend the component that came from the template.
    // A second component of the same type would mean it was added instead.
    ASSERT_EQ(bravo.getComponents<ContentTurret>().size(), 1u);
    auto* bravoTurret = bravo.getComponent<ContentTurret>();
    // The two values come from different files: ammo 3 is the override, while range keeps the 12.5
    // also seen on Alpha, because a field that is not overridden stays as the template set it.
    EXPECT_EQ(bravoTurret->ammo, 3);
    EXPECT_EQ(bravoTurret->range, 12.5f);
    EXPECT_EQ(bravoTurret->target.get(), &tower);
    // The target was overridden but the lamp was not, so the lamp still leads to the Gun of this
    // instance and not to Alpha's.
    EXPECT_EQ(bravoTurret->lamp.get(), at(s, "Enemies/Bravo/Gun").getComponent<ContentLamp>());
    // Children added by the scene come after those of the template: Gun is child 0 and Banner
    // child 1.
    ASSERT_EQ(bravo.transform().childCount(), 2);
    EXPECT_EQ(bravo.transform().child(1).gameObject().name(), "Banner");
    // An object added in the scene can refer to one that the template made, since both exist by
    // the time references are resolved.
    EXPECT_EQ(at(s, "Enemies/Bravo/Banner").getComponent<ContentTurret>()->target.get(),
              &at(s, "Enemies/Bravo/Gun"));

    // A template built on another: each file's references resolve by its own root's name.
    SceneObject& captain = at(s, "Enemies/Captain");
    auto* captainTurret = captain.getComponent<ContentTurret>();
    ASSERT_TRUE(captainTurret);
    expectNear(captain.transform().localPosition(), {0, 0, 9});
    // The label belongs to the outer template or the instance, while the range of 12.5 has come
    // through from the inner template, so values pass through two levels of building.
    EXPECT_EQ(captainTurret->label, "captain");
    EXPECT_EQ(captainTurret->range, 12.5f);
    EXPECT_EQ(captainTurret->target.get(), &at(s, "Enemies/Captain/Gun/Muzzle"));
    EXPECT_EQ(captainTurret->lamp.get(), at(s, "Enemies/Captain/Gun").getComponent<ContentLamp>());
    ASSERT_EQ(captainTurret->waypoints.size(), 2u);
    EXPECT_EQ(captainTurret->waypoints[0].get(), &at(s, "Enemies/Captain/Gun"));
    // A reference may lead to the root of the instance itself and not just to objects below it.
    EXPECT_EQ(captainTurret->waypoints[1].get(), &captain);
}

// Duplicate names are refused only when a reference has to choose between them. Here the path goes
// to Exit, past the two Spawns; the row "reference through a shared name" in kRefusals is the
// opposite case.
TEST_F(SceneFileTest, SiblingsMayShareANameThatNoPathGoesThrough) {
    content.write("scenes/Twins.json", R"({"objects": [
        {"name": "World", "children": [{"name": "Spawn"}, {"name": "Spawn"}, {"name": "Exit"}]},
        {"name": "A", "components": [{"type": "ContentTurret", "fields": {"target": "/World/Exit"}}]}]})");
    JsonSceneSource source(content.path());
    Staging staging;
    std::string error;
    ASSERT_TRUE(source.build("Twins", staging.scene, error)) << error;
    // Three children means that both Spawns were built and neither replaced the other.
    EXPECT_EQ(at(staging.scene, "World").transform().childCount(), 3);
    EXPECT_EQ(at(staging.scene, "A").getComponent<ContentTurret>()->target.get(),
              &at(staging.scene, "World/Exit"));
}

// One row of the table below: the files to write and the message they must give. `scene` is a bare
// pointer, so the text behind it has to live as long as the table, as literals and the
// namespace-level strings do.
struct Refusal {
    const char* what;
    const char* scene;  // null: no scene file at all
    // Pairs of template name, without ".json", and file text.
    std::vector<std::pair<std::string, std::string>> templates;
    // "{dir}" stands for the content folder. A message ending in "..." is a prefix.
    std::string message;
};

// Nesting that would run a recursive reader off the stack: children in children, and plain
// arrays; far deeper than the reader's bound.
std::string nestedChildren(int depth) {
    // Each step opens an object and an array, so it adds two levels of nesting. A depth of 1 gives
    // {"objects": [{"name": "N", "children": []}]}.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}
// About 28000 levels against the reader's bound of 256. It is a named constant because the table
// keeps only its c_str(), and it is defined above the table so that it is initialised first.
const std::string kDeepChildren = nestedChildren(14000);
// Templates that each build the next one.
std::vector<std::pair<std::string, std::string>> templateChain(int length) {
    // For a length of 2, T0 has a child made from T1, T1 has one made from T2, and T2 is a plain
    // object named "End". No template repeats, so the cycle check stays quiet and only the depth
    // limit can refuse the chain.
    std::vector<std::pair<std::string, std::string>> chain;
    for (int i = 0; i < length; ++i) {
        const std::string name = "T" + std::to_string(i);
        chain.push_back({name, R"({"name": ")" + name + R"(", "children": [{"template": "T)" +
                                   std::to_string(i + 1) + R"("}]})"});
    }
    // The chain ends in a file that exists, so a long chain is not refused for a missing template.
    // The table uses a length of 40 and is stopped when T15 asks for T16, the seventeenth
    // template.
    chain.push_back({"T" + std::to_string(length), R"({"name": "End"})"});
    return chain;
}
// The brackets balance, so depth is the only reason to refuse this text as JSON. It covers nesting
// that does not pass through objects, which kDeepChildren does not.
const std::string kDeepArrays = R"({"objects": )" + std::string(60000, '[') + std::string(60000, ']') + "}";

// A refusal names the file, the object path and the field or key, in one message.
const Refusal kRefusals[] = {
    {"unreadable file", nullptr, {}, "{dir}/scenes/Bad.json: cannot be read: No such file or directory"},
    {"bad JSON",
     R"({"objects": [{"name": "A",}]})",
     {},
     "{dir}/scenes/Bad.json: not valid JSON: parse error at line 1, column ..."},
    {"not a scene", "[]", {}, R"({dir}/scenes/Bad.json: expected an object with "objects", found [])"},
    {"number too large for a double",
     R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
     {},
     "{dir}/scenes/Bad.json: field 'position': number overflow parsing '1e400'"},
    {"children nested too deep", kDeepChildren.c_str(), {},
     "{dir}/scenes/Bad.json: not valid JSON: nested more than 256 levels deep"},
    {"arrays nested too deep", kDeepArrays.c_str(), {},
     "{dir}/scenes/Bad.json: not valid JSON: nested more than 256 levels deep"},
    {"integer field out of its type's range",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"ammo": 4294967396}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.ammo: 4294967396 is out of range (-2147483648 to 2147483647)"},
    {"float field too large for a float",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"range": 1e39}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.range: 1e+39 is out of range (a finite float)"},
    {"position too large for a float",
     R"({"objects": [{"name": "A", "position": [0, 1e308, 0]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: position: 1e+308 is out of range (a finite float)"},
    {"a long value quoted short",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"label": [[[[[[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20]]]]]]}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.label: expected string, found [[[[[[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,2..."},
    {"unknown component type",
     R"({"objects": [{"name": "Canvas", "children": [{"name": "Play", "components": [{"type": "Buton"}]}]}]})",
     {},
     "{dir}/scenes/Bad.json: /Canvas/Play: components[0]: unknown component type 'Buton'"},
    {"the Transform as a component",
     R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: components[0]: Transform is set with position, rotation and scale"},
    {"unknown field",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"rnage": 3}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.rnage: unknown field"},
    {"wrong value type",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"range": "far"}}]}]})",
     {},
     R"({dir}/scenes/Bad.json: /A: ContentTurret.range: expected float, found "far")"},
    {"wrong list item",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"waypoints": ["/A", 3]}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.waypoints: item 1: expected object path (string), found 3"},
    {"wrong enabled",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "enabled": "yes"}]}]})",
     {},
     R"({dir}/scenes/Bad.json: /A: ContentTurret.enabled: expected true or false, found "yes")"},
    {"dangling reference",
     R"({"objects": [{"name": "Canvas", "children": [
        {"name": "PlayButton", "components": [{"type": "ContentTurret", "fields": {"target": "/Canvas/Nope"}}]}]}]})",
     {},
     "{dir}/scenes/Bad.json: /Canvas/PlayButton: ContentTurret.target: reference '/Canvas/Nope' names no "
     "object"},
    {"reference through a shared name",
     R"({"objects": [
        {"name": "World", "children": [{"name": "Spawn"}, {"name": "Spawn"}]},
        {"name": "A", "components": [{"type": "ContentTurret", "fields": {"target": "/World/Spawn"}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.target: reference '/World/Spawn' is ambiguous: more than one "
     "object "
     "there is named 'Spawn'"},
    {"component reference to an object without it",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"lamp": "/A"}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.lamp: object 'A' has no component of the referenced type"},
    {"climbing above the roots",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"target": ".."}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.target: reference '..' climbs above the file's roots"},
    {"dots inside a path",
     R"({"objects": [{"name": "A", "components": [{"type": "ContentTurret", "fields": {"target": "/A/./B"}}]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: ContentTurret.target: reference '/A/./B': '.' and '..' may only begin a "
     "path"},
    {"unknown object key",
     R"({"objects": [{"name": "A", "colour": [1, 0, 0]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: unknown key 'colour'"},
    {"layer out of range",
     R"({"objects": [{"name": "W", "children": [{"name": "A", "layer": 32}]}]})",
     {},
     "{dir}/scenes/Bad.json: /W/A: layer: 32 is out of range 0 to 31"},
    {"bad position",
     R"({"objects": [{"name": "A", "position": [1, 2]}]})",
     {},
     "{dir}/scenes/Bad.json: /A: position: expected [x, y, z], found [1,2]"},
    {"missing name",
     R"({"objects": [{"name": "A"}, {"tag": "Player"}]})",
     {},
     "{dir}/scenes/Bad.json: objects[1]: name: required"},
    {"missing template",
     R"({"objects": [{"name": "World", "children": [{"template": "Ghost", "name": "G"}]}]})",
     {},
     "{dir}/scenes/Bad.json: /World/G: template: no template 'Ghost' ({dir}/templates/Ghost.json)"},
    {"templates nested too deep",
     R"({"objects": [{"template": "T0"}]})",
     templateChain(40),
     "{dir}/templates/T15.json: /T15/children[0]: template: 'T16' would nest templates more than 16 deep"},
    {"template cycle",
     R"({"objects": [{"template": "Loop"}]})",
     {{"Loop", R"({"name": "Loop", "children": [{"template": "Knot", "name": "K"}]})"},
      {"Knot", R"({"name": "Knot", "children": [{"template": "Loop", "name": "L"}]})"}},
     "{dir}/templates/Knot.json: /Knot/L: template: 'Loop' includes itself (Loop -> Knot -> Loop)"},
    {"bad field in a template",
     R"({"objects": [{"template": "Grunt", "name": "G"}]})",
     {{"Grunt",
       R"({"name": "Grunt", "components": [{"type": "ContentTurret", "fields": {"range": true}}]})"}},
     "{dir}/templates/Grunt.json: /Grunt: ContentTurret.range: expected float, found true"},
    {"template reference leading out of it",
     R"({"objects": [{"name": "Other"}, {"name": "W", "children": [{"template": "T"}]}]})",
     {{"T", R"({"name": "T", "components": [{"type": "ContentTurret", "fields": {"target": "../Other"}}]})"}},
     "{dir}/templates/T.json: /T: ContentTurret.target: reference '../Other' leads out of its template"},
};

// Runs the whole table in one test. The checks in the loop are EXPECT, so one failing row does not
// hide the rows after it, and SCOPED_TRACE tells which row failed.
TEST_F(SceneFileTest, RefusedFileGivesOneMessageAndLeavesTheSceneEmpty) {
    int index = 0;
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        // A folder per case, so that no case sees another's files.
        const std::string folder = std::to_string(index++);
        // With a null scene no file is written, which is what the "unreadable file" row needs.
        if (r.scene) content.write(folder + "/scenes/Bad.json", r.scene);
        for (const auto& [name, text] : r.templates)
            content.write(folder + "/templates/" + name + ".json", text);
        std::string expected = r.message;
        // Loops because a message may hold the mark more than once: the missing template row names
        // both the scene file and the template file. The 5 is the length of "{dir}".
        for (std::size_t at; (at = expected.find("{dir}")) != std::string::npos;) {
            expected.replace(at, 5, content.shown(folder));
        }

        // Each row gets its own source, scene and error string, so nothing loaded for one row can
        // change the result of the next.
        JsonSceneSource source(content.path() / folder);
        Staging staging;
        std::string error;
        EXPECT_FALSE(source.build("Bad", staging.scene, error));
        // Used where the rest of the text is the JSON parser's own wording, as in the bad JSON
        // row. The long value row ends in "..." because the excerpt itself does, so it is compared
        // as a prefix too.
        if (expected.ends_with("...")) {
            EXPECT_THAT(error, testing::StartsWith(expected.substr(0, expected.size() - 3)));
        } else {
            EXPECT_EQ(error, expected);
        }
        // Some rows fail late: a dangling reference is found only when objects have already been
        // made. The scene must be empty even then, so a failed build has to undo its own work.
        EXPECT_TRUE(staging.scene.objects().empty());
        // Checked while `staging` is still alive, so its destructor cannot be what removed the
        // components.
        EXPECT_EQ(ContentTurret::alive, 0) << "components of a refused file must not survive";
        // gMoments is cleared only once for the whole test, so a moment recorded by one row makes
        // the later rows fail as well; look at the first failing row.
        EXPECT_TRUE(gMoments.empty());
    }
}

}  // namespace
}  // namespace eng::content_test
