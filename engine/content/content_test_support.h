// Test helpers for engine/content only: small reflected components with a field of each
// kind the loader handles, a scratch content folder, and the bundled fixture folder.
// The components are registered in scene_file_test.cpp. Engine code never includes this.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "tests/support/source_tree.h"

namespace eng::content_test {

// Moments as "<object>.<moment>", with what the component held at that moment.
inline std::vector<std::string> gMoments;

class ContentLamp : public Component {
public:
    float intensity = 1;
    static void reflect(Reflection<ContentLamp>& r) { r.field("intensity", &ContentLamp::intensity); }
};

class ContentTurret : public Component {
public:
    float range = 0;
    int ammo = 0;
    std::string label;
    bool armed = false;
    Vec3 aim{0, 0, 0};
    Ref<SceneObject> target;
    Ref<ContentLamp> lamp;
    std::vector<Ref<SceneObject>> waypoints;

    // Live instances: a refused file must leave none behind.
    static inline int alive = 0;
    ContentTurret() { ++alive; }
    ~ContentTurret() override { --alive; }

    void awake() override {
        gMoments.push_back(name() + ".awake target=" + (target ? target->path() : std::string("none")));
    }
    void onEnable() override { gMoments.push_back(name() + ".enable"); }
    void start() override { gMoments.push_back(name() + ".start"); }
    void update() override { ++updates; }
    int updates = 0;

    static void reflect(Reflection<ContentTurret>& r) {
        r.field("range", &ContentTurret::range)
            .field("ammo", &ContentTurret::ammo)
            .field("label", &ContentTurret::label)
            .field("armed", &ContentTurret::armed)
            .field("aim", &ContentTurret::aim)
            .field("target", &ContentTurret::target)
            .field("lamp", &ContentTurret::lamp)
            .field("waypoints", &ContentTurret::waypoints);
    }
};

// engine/content/testdata/content: a small scene set that also shows the format.
inline std::filesystem::path fixtureFolder() {
    return testsupport::sourceTree() / "engine" / "content" / "testdata" / "content";
}

// A fresh content folder per test, removed when the test ends.
class ScratchContent {
public:
    enum class Start { Empty, WithFixture };

    // WithFixture starts from a copy of the fixture folder.
    explicit ScratchContent(Start start = Start::Empty) {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) || c == '.' ? c : '_';
        path_ = std::filesystem::temp_directory_path() / ("content-" + std::to_string(getpid())) / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "scenes");
        std::filesystem::create_directories(path_ / "templates");
        if (start == Start::WithFixture) {
            std::filesystem::copy(
                fixtureFolder(), path_,
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        }
    }
    ~ScratchContent() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::remove(path_.parent_path(), ec);  // only once it is empty
    }
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The name as messages show it.
    std::string shown(const std::string& relative) const { return (path_ / relative).generic_string(); }
    void write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary | std::ios::trunc) << text;
    }

private:
    std::filesystem::path path_;
};

}  // namespace eng::content_test
