/*
 * Starts the program inside the test process through runShooter() and judges it as a shell would,
 * by exit status and standard error. The fixture lays out a one-scene content folder and a short
 * script under a temporary root. The tests then spoil an input or hold the data folder's lock, and
 * start the program through launch(). Status 2 is a refusal, 0 a script that ran through.
 */
#include "app/runner/launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/services/folder_lock.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A launch as the command line starts it, with a tiny content folder and a fresh root.
class LaunchTest : public testing::Test {
protected:
    LaunchTest() {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("launch-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "content/scenes");
        write("content/scenes/Tiny.json", R"({"objects": [{"name": "A"}]})");
        write("content/scenes/index.json", R"({"scenes": ["Tiny"]})");
        write("ok.scn", "run 0.1\n");
    }
    ~LaunchTest() override { fs::remove_all(root_); }

    void write(const std::string& file, const std::string& text) { std::ofstream(root_ / file) << text; }
    std::string at(const std::string& file) const { return (root_ / file).string(); }

    // The exit status; the one line on standard error in `said`.
    int launch(std::vector<std::string> args, std::string& said) {
        // The capture must be ended by GetCapturedStderr() before another one starts, so nothing
        // may return between the two.
        testing::internal::CaptureStderr();
        const int status = runShooter(args, at("content"));
        said = testing::internal::GetCapturedStderr();
        return status;
    }

    fs::path root_;
};

TEST_F(LaunchTest, WhatCannotBeUsedIsRefusedWithOneLineAndExit2) {
    write("a-file", "");
    fs::create_directories(root_ / "scripts");
    write("too-long.scn", "run 1e308\n");
    // 2 << 20 is 2097152 bytes, twice the 1048576 that the message names.
    write("big.scn", std::string(2 << 20, '#'));
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // 300 letters exceed the 255 bytes that common file systems allow for one name. A folder and
    // /dev/zero can both be opened but are not regular files, and reading the device would never
    // end.
    const Case cases[] = {
        {{"--data-dir", at("a-file"), "--script", at("ok.scn")}, "cannot create the data folder"},
        {{"--data-dir", at("a-file/data"), "--script", at("ok.scn")}, "cannot create the data folder"},
        {{"--data-dir", at(std::string(300, 'd')), "--script", at("ok.scn")}, "File name too long"},
        {{"--data-dir", at("data"), "--script", at("scripts")}, "scripts: cannot be read: not a regular file"},
        {{"--data-dir", at("data"), "--script", "/dev/zero"}, "/dev/zero: cannot be read: not a regular file"},
        {{"--data-dir", at("data"), "--script", at("big.scn")}, "more than the 1048576 allowed"},
        {{"--data-dir", at("data"), "--script", at("too-long.scn")},
         "too-long.scn:1: seconds must be at most 86400 (a day), not '1e308'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string said;
        EXPECT_EQ(launch(c.args, said), 2);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // A first newline at the very end means exactly one line. Empty text would match too,
        // since both sides are then npos; the search for the phrase above rules that out.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

TEST_F(LaunchTest, ABrokenSceneIndexRefusesToStart) {
    // 1e400 is beyond the largest double, about 1.8e308, so the number fails while the JSON is
    // parsed.
    write("content/scenes/index.json", R"({"scenes": ["Tiny", 1e400]})");
    std::string said;
    EXPECT_EQ(launch({"--data-dir", at("data"), "--script", at("ok.scn")}, said), 2);
    EXPECT_NE(said.find("index.json: field 'scenes': number overflow parsing '1e400'"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST_F(LaunchTest, ASecondLaunchOnALiveDataFolderRefusesAndTheFolderIsFreeAfterwards) {
    fs::create_directories(root_ / "data");
    std::string said;
    {
        // The holder is this same process, so the lock has to refuse a second one even there. The
        // block ends its life before the launch that expects 0.
        eng::FolderLock running;
        std::string error;
        ASSERT_EQ(running.acquire(root_ / "data", error), eng::FolderLock::Result::Held) << error;
        EXPECT_EQ(launch({"--data-dir", at("data"), "--script", at("ok.scn")}, said), 2);
        EXPECT_EQ(said, "shooter: another shooter is running on this data folder: " + at("data") + "\n");
    }
    EXPECT_EQ(launch({"--data-dir", at("data"), "--script", at("ok.scn")}, said), 0) << said;
}

}  // namespace
}  // namespace app
