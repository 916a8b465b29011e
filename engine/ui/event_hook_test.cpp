/*
 * Exercises event hooks against a running Engine, from single bindings up to a scene file with a
 * button. HookTarget writes each call it receives into a list of strings, and the tests compare
 * that list with the calls they expect. The fixture builds a Canvas object with a child Menu that
 * carries the target, and SceneContext resolves file paths against that scene. The last test does
 * without the fixture and loads its own scenes from a temporary folder.
 */
#include "engine/ui/event_hook.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/json_scene_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"

namespace eng {
namespace {

// What a scene binds to: one method per argument kind, each recording its call.
class HookTarget : public Component {
public:
    // Kept in call order, so a test can check the sequence as well as the values.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void SetCount(int n) { calls.push_back("SetCount " + std::to_string(n)); }
    // std::to_string prints a float with six decimals, so 0.5 is recorded as "SetLevel 0.500000".
    void SetLevel(float v) { calls.push_back("SetLevel " + std::to_string(v)); }
    void SetName(std::string s) { calls.push_back("SetName " + s); }
    void SetFlag(bool b) { calls.push_back(std::string("SetFlag ") + (b ? "true" : "false")); }
    // Two parameters make this ArgKind::Several, which gives the codec test a method that no
    // binding may name.
    void Aim(float, int) { calls.push_back("Aim"); }
    // The strings here are the names bindings use; a method left out could not be found by
    // findMethod.
    static void reflect(Reflection<HookTarget>& r) {
        r.method("Ping", &HookTarget::Ping)
            .method("SetCount", &HookTarget::SetCount)
            .method("SetLevel", &HookTarget::SetLevel)
            .method("SetName", &HookTarget::SetName)
            .method("SetFlag", &HookTarget::SetFlag)
            .method("Aim", &HookTarget::Aim);
    }
};
ENGINE_COMPONENT(HookTarget);

// Resolves paths in the active scene, as the scene loader's context does in its file.
struct SceneContext : FieldContext {
    // Looks the scene up on each call, so an Engine must be running whenever a path is resolved.
    SceneObject* resolveObject(const std::string& path) const override {
        return Engine::current().scenes().activeScene().findByPath(path);
    }
};

class EventHookTest : public testing::Test {
protected:
    // Leaves the target at the path Canvas/Menu, which the codec tests and the expected log text
    // rely on.
    EventHookTest() {
        SceneObject& canvas = SceneObject::create("Canvas");
        SceneObject& menu = SceneObject::create("Menu");
        menu.transform().setParent(&canvas.transform());
        target = &menu.addComponent<HookTarget>();
    }
    // Without a second argument the binding holds null, meaning that it has no fixed argument.
    HookBinding bind(std::string method, Json arg = Json()) {
        return HookBinding{&target->gameObject(), "HookTarget", std::move(method), std::move(arg)};
    }

    // Members are built before the constructor's body runs, so the engine already exists when the
    // body creates scene objects.
    Engine engine;
    // Belongs to the Menu object; the fixture only points at it.
    HookTarget* target;
    SceneContext context;
};

TEST_F(EventHookTest, BindingPassesItsFixedArgumentOfEachKind) {
    struct Case {
        const char* method;
        Json arg;
        const char* call;
    } cases[] = {
        {"Ping", Json(), "Ping"},
        {"SetCount", 3, "SetCount 3"},
        {"SetLevel", 0.5, "SetLevel 0.500000"},
        {"SetLevel", 2, "SetLevel 2.000000"},  // a whole number fits a float
        {"SetName", "easy", "SetName easy"},
        {"SetFlag", false, "SetFlag false"},
    };
    for (const Case& c : cases) {
        target->calls.clear();
        // A plain hook has no value of its own, so whatever the method receives must come from the
        // binding.
        EventHook hook;
        hook.bindings.push_back(bind(c.method, c.arg));
        hook.invoke();
        EXPECT_EQ(target->calls, std::vector<std::string>{c.call}) << c.method;
    }
}

TEST_F(EventHookTest, TypedHookPassesItsValueOnlyToMethodsOfThatType) {
    EventHookOf<float> hook;
    // Covers three outcomes for the value 0.25: SetLevel receives it, Ping takes nothing and runs
    // without it, and the fixed 9 replaces it.
    hook.bindings = {bind("SetLevel"), bind("Ping"), bind("SetLevel", 9)};
    hook.invoke(0.25f);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"SetLevel 0.250000", "Ping", "SetLevel 9.000000"}));

    target->calls.clear();
    EventHookOf<bool> toggled;
    toggled.bindings = {bind("SetFlag")};
    toggled.invoke(true);
    EXPECT_EQ(target->calls, std::vector<std::string>{"SetFlag true"});
}

// The first four bindings each fail for a different reason: lost target, missing component,
// unknown method and an argument of the wrong kind. The fifth must still run.
TEST_F(EventHookTest, BrokenBindingsAreLoggedAndTheRestStillRun) {
    SceneObject& gone = SceneObject::create("Gone");
    SceneObject& bare = SceneObject::create("Bare");
    EventHook hook;
    hook.bindings = {
        HookBinding{&gone, "HookTarget", "Ping", Json()},
        HookBinding{&bare, "HookTarget", "Ping", Json()},
        bind("Nope"),
        bind("SetCount", "three"),
        bind("Ping"),
    };
    // The binding has to meet a target that is really gone, so a frame runs between destroying the
    // object and invoking the hook.
    destroy(&gone);
    engine.frame();

    // Starts after the frame, so that the count below covers only what invoke logs.
    LogCapture log;
    hook.invoke();
    EXPECT_EQ(target->calls, std::vector<std::string>{"Ping"});
    EXPECT_TRUE(log.contains("HookTarget.Ping: the target object is missing"));
    EXPECT_TRUE(log.contains("Bare HookTarget.Ping: the object has no HookTarget"));
    EXPECT_TRUE(log.contains("HookTarget has no method 'Nope'"));
    EXPECT_TRUE(log.contains("Canvas/Menu HookTarget.SetCount"));
    EXPECT_EQ(log.count(""), 4);
}

TEST_F(EventHookTest, ListenersRunAfterBindingsAndMayChangeTheListWhileRunning) {
    EventHookOf<int> hook;
    hook.bindings = {bind("SetCount")};
    std::vector<int> seen;
    // The ids are declared ahead of the listener because it captures them by reference; both are
    // filled in before invoke runs it.
    int first = 0;
    int third = 0;
    first = hook.addListener([&](int v) {
        target->calls.push_back("listener");
        seen.push_back(v);
        // Removal during an invoke only sets the entry's id to 0. The entry is erased once the
        // invoke has finished, so the running function is not destroyed under itself.
        hook.removeListener(first);
        hook.removeListener(third);
        // Many, so the list must grow while this listener runs.
        for (int i = 0; i < 40; ++i) hook.addListener([&](int w) { seen.push_back(-w); });
    });
    hook.addListener([&](int v) { seen.push_back(v * 10); });
    third = hook.addListener([&](int v) { seen.push_back(v * 100); });
    // The binding records "SetCount 2", then the first listener adds 2 and the second adds 20. The
    // third was marked as removed and is skipped, and the 40 new ones lie past the count taken
    // before the loop.
    hook.invoke(2);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"SetCount 2", "listener"}));
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
    // Three listeners less the two removed, plus the 40 added, leaves 41.
    EXPECT_EQ(hook.listenerCount(), 41);

    seen.clear();
    hook.invoke(3);
    // The surviving second listener comes first and adds 30, then each of the 40 later ones adds
    // -3.
    EXPECT_EQ(seen.size(), 41u);
    EXPECT_EQ(seen.front(), 30);
    EXPECT_EQ(seen.back(), -3);
}

// With no fixed argument, the hook's own bool decides the state. The second invoke reaches an
// object that is already inactive, which shows that a binding does not need an active target.
TEST_F(EventHookTest, ObjectBindingSetsTheObjectActive) {
    EventHookOf<bool> hook;
    hook.bindings = {HookBinding{&target->gameObject(), kGameObjectBindingType, "SetActive", Json()}};
    hook.invoke(false);
    EXPECT_FALSE(target->gameObject().activeSelf());
    hook.invoke(true);
    EXPECT_TRUE(target->gameObject().activeSelf());
}

TEST_F(EventHookTest, CodecReadsBindingsFromAFileAndWritesThemBack) {
    Json file = Json::parse(R"([
        {"target": "/Canvas/Menu", "component": "HookTarget", "method": "SetCount", "arg": 3},
        {"target": "Canvas/Menu", "component": "HookTarget", "method": "SetLevel"}
    ])");
    // The hook must be of float: the second binding has no 'arg', so it is valid only because the
    // hook's value is a float.
    EventHookOf<float> hook;
    FieldCodec<EventHookOf<float>>::read(hook, file, context);
    ASSERT_EQ(hook.bindings.size(), 2u);
    // The file gives this path with a leading slash, while the written form below has none; both
    // name the same object.
    EXPECT_EQ(hook.bindings[0].target.get(), &target->gameObject());
    hook.invoke(0.5f);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"SetCount 3", "SetLevel 0.500000"}));

    Json written = FieldCodec<EventHookOf<float>>::write(hook);
    EXPECT_EQ(written[0], Json::parse(R"({"target": "Canvas/Menu", "component": "HookTarget",
                                          "method": "SetCount", "arg": 3})"));
    // A binding read without an argument must not gain a null one when written.
    EXPECT_FALSE(written[1].contains("arg"));
}

TEST_F(EventHookTest, CodecRefusesBindingsTheReflectionTableCannotCall) {
    struct Case {
        const char* binding;
        const char* message;
    } cases[] = {
        {R"({"target": "/Canvas/Menu", "component": "MenuManager", "method": "Ping"})",
         "binding 0: unknown component type 'MenuManager'"},
        {R"({"target": "/Canvas/Menu", "component": "HookTarget", "method": "OnPlay"})",
         "binding 0: HookTarget has no method 'OnPlay'"},
        {R"({"target": "/Canvas/Menu", "component": "HookTarget", "method": "Ping", "arg": 1})",
         "HookTarget.Ping takes no argument"},
        {R"({"target": "/Canvas/Menu", "component": "HookTarget", "method": "SetCount", "arg": "x"})",
         "HookTarget.SetCount takes int, but 'arg' is \"x\""},
        // A plain hook has no value to pass on.
        {R"({"target": "/Canvas/Menu", "component": "HookTarget", "method": "SetFlag"})",
         "HookTarget.SetFlag takes bool: set 'arg'"},
        {R"({"target": "/Canvas/Menu", "component": "HookTarget", "method": "Aim", "arg": 1})",
         "HookTarget.Aim takes several arguments; a binding passes one at most"},
        {R"({"target": "/Canvas/Nowhere", "component": "HookTarget", "method": "Ping"})",
         "field 'target': reference '/Canvas/Nowhere' names no object"},
        {R"({"component": "HookTarget", "method": "Ping"})", "field 'target' is missing"},
        {R"({"target": "/Canvas/Menu", "component": "HookTarget", "method": "Ping", "args": 1})",
         "unknown field 'args'"},
        {R"({"target": "/Canvas/Menu", "component": "GameObject", "method": "Destroy"})",
         "an object binding can only call SetActive"},
    };
    for (const Case& c : cases) {
        EventHook hook;
        try {
            // Each case is wrapped in a list of one, which is why the reported position is 0.
            FieldCodec<EventHook>::read(hook, Json::array({Json::parse(c.binding)}), context);
            // Reached only when read did not throw, that is, when a bad binding was accepted.
            ADD_FAILURE() << "accepted " << c.binding;
        } catch (const FieldError& e) {
            // Looks for the text anywhere in the message, so a case may leave out the "binding 0:
            // " prefix.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The whole path a scene file takes: the loader reads the hook through its codec,
// resolving the target within the file and checking the method against the table.
TEST(EventHookSceneTest, SceneFileBindsAButtonAndABadMethodRefusesTheFile) {
    // The process id keeps test runs that overlap from sharing a folder.
    auto folder = std::filesystem::temp_directory_path() / ("hook-scene-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "scenes");
    // Both scenes come from the same text and differ only in the method name, so that name alone
    // must decide whether a file loads.
    auto scene = [](const char* method) {
        return std::string(
                   R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Menu", "components": [{"type": "HookTarget"}]},
            {"name": "Play", "components": [{"type": "Button", "fields": {"onClick": [
                {"target": "/Canvas/Menu", "component": "HookTarget", "method": ")") +
               method + R"(", "arg": 3}]}}]}]}]})";
    };
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // loader opens it.
    std::ofstream(folder / "scenes" / "Menu.json") << scene("SetCount");
    std::ofstream(folder / "scenes" / "Broken.json") << scene("OnPlay");
    {
        // The inner block ends the engine's life before the folder it reads from is deleted.
        Engine engine{{.contentFolder = folder}};
        auto source = installJsonSceneSource(engine);
        ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
        SceneObject* play = SceneObject::find("/Canvas/Play");
        ASSERT_NE(play, nullptr);
        // The click runs the onClick hook, whose binding calls SetCount on Menu with the 3 from
        // the file.
        EXPECT_TRUE(play->getComponent<Button>()->click());
        auto* menu = SceneObject::find("/Canvas/Menu")->getComponent<HookTarget>();
        EXPECT_EQ(menu->calls, std::vector<std::string>{"SetCount 3"});

        LogCapture log;
        // The JSON itself is well formed; the load fails because validateBinding finds no OnPlay
        // on HookTarget. The log must name both the field and the method.
        EXPECT_FALSE(engine.scenes().loadSceneNow("Broken"));
        EXPECT_TRUE(log.contains("Button.onClick")) << (log.lines().empty() ? "" : log.lines()[0].text);
        EXPECT_TRUE(log.contains("HookTarget has no method 'OnPlay'"));
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace eng
