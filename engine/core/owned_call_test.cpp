/*
 * Checks that calls tied to a component run while it lives, do nothing after it is destroyed, and
 * reach the main thread when made from another one. Worker threads are joined before each check,
 * so the results do not depend on timing.
 */
#include "engine/core/owned_call.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

class Owner : public Component {
public:
    std::vector<std::string> heard;
};

class OwnedCallTest : public testing::Test {
protected:
    Engine engine;
    // Declared after the engine because members are built in order, and creating an object needs a
    // current engine.
    Owner& owner = SceneObject::create("Owner").addComponent<Owner>();
};

TEST_F(OwnedCallTest, WhileAliveCallsWithItsArgumentsUntilTheOwnerIsGone) {
    auto call = whileAlive(owner, [](Owner& o, const std::string& word, int times) {
        for (int i = 0; i < times; ++i) o.heard.push_back(word);
    });
    call(std::string("hi"), 2);
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"hi", "hi"}));
    destroy(&owner.gameObject());
    engine.frame();
    call(std::string("late"), 1);  // would touch a freed owner if it ran
}

TEST_F(OwnedCallTest, OnMainThreadRunsAtOnceOnTheMainThreadAndAtTheNextFrameFromAnother) {
    auto call = onMainThread(owner, [](Owner& o, std::string word) { o.heard.push_back(word); });
    call(std::string("main"));
    EXPECT_EQ(owner.heard, std::vector<std::string>{"main"});

    std::thread worker([&] { call(std::string("worker")); });
    worker.join();
    EXPECT_EQ(owner.heard.size(), 1u);  // waits for the frame's dispatch point
    engine.frame();
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"main", "worker"}));
}

TEST_F(OwnedCallTest, OnMainThreadDropsACallThatArrivesAfterItsOwnerIsGone) {
    int runs = 0;
    auto call = onMainThread(owner, [&runs](Owner&) { ++runs; });
    destroy(&owner.gameObject());
    engine.frame();
    // The worker only posts the call. The next frame runs it on the main thread, where the weak
    // reference reads null and the handler is skipped.
    std::thread worker([&] { call(); });
    worker.join();
    engine.frame();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace eng
