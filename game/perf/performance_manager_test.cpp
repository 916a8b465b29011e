/*
 * Follows the manager's status text through time, frame by frame, as the network call and the
 * worker's task report to it. The fixture gives the manager its text before the first frame, and
 * the tests then step to moments on either side of the two delays. Two of them take away a
 * condition for showing the worker's number between its start and its hand-over.
 */
#include "game/perf/performance_manager.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "kits/main_thread_dispatcher/main_thread_dispatcher.h"

namespace game {
namespace {

class PerformanceManagerTest : public testing::Test {
protected:
    // Runs after all members are made but before any frame, in time for the manager's start, which
    // copies the text reference for the worker.
    PerformanceManagerTest() {
        manager.statusText = &eng::SceneObject::create("Status").addComponent<eng::Text>();
    }
    std::string status() const { return manager.statusText ? manager.statusText->text : "(gone)"; }

    eng::ScratchFolder data;
    eng::Services services{data.path()};
    // An eighth is exact in binary floating point, so eight frames add up to one second with no
    // rounding to blur the boundary.
    eng::Engine engine{{.framesPerSecond = 8}};  // frames of exactly 1/8 s
    PerformanceManager& manager = eng::SceneObject::create("PerformanceManager").addComponent<PerformanceManager>();
};

TEST_F(PerformanceManagerTest, StatusReadsFetchingThenTheNetworkResponseThenTheHeavyTasksNumber) {
    engine.frame();
    // Both routines write to the same text; the network call starts second, so its message is the
    // one left.
    EXPECT_EQ(status(), "Fetching data...");
    engine.runFrames(8);  // one second after the first frame
    EXPECT_EQ(status(), "Network Response: Success!");
    engine.runFrames(7);  // 1.875 s after it: the worker still sleeps
    EXPECT_EQ(status(), "Network Response: Success!");
    // The sixteenth frame after the first reaches 2 s.
    engine.runFrames(1);
    const std::string done = status();
    std::smatch number;
    ASSERT_TRUE(std::regex_match(done, number, std::regex("Heavy task completed: ([0-9]+)"))) << done;
    EXPECT_GE(std::stoi(number[1]), 1);
    EXPECT_LE(std::stoi(number[1]), 99);
    EXPECT_EQ(&manager.gameObject().scene(), &engine.scenes().persistentScene()) << "it survives scene loads";
}

TEST_F(PerformanceManagerTest, TheWorkersNumberIsDroppedWhenTheTextIsGoneOrTheGameIsQuitting) {
    // Nine frames after the first is 1.125 s: the network has answered and the worker has not. Ten
    // more pass the 2 s mark.
    engine.runFrames(10);
    services.application().quit();
    engine.runFrames(10);
    EXPECT_EQ(status(), "Network Response: Success!");
}

TEST_F(PerformanceManagerTest, TheWorkersNumberFindsNoTextOnceItIsDestroyed) {
    engine.runFrames(10);
    eng::destroy(&manager.statusText->gameObject());
    engine.runFrames(10);  // the hand-over runs and must not touch the gone text
    // Shows that the worker's task is no longer waiting, so the wait was long enough.
    EXPECT_EQ(dispatch::WorkerTasks::get().pendingCount(), 0u);
}

}  // namespace
}  // namespace game
