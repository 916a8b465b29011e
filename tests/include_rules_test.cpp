// The layers, under test: which folder may include which. kRules below is the one place to
// edit when a folder is made or a folder needs another; every failure names the file, the
// line and the include that breaks a rule.
//
// Layers point down only: app -> game -> kits -> engine. app/ may include any layer below it
// (and the window build under app/window, SDL and OpenGL); a folder of engine/, kits/ or
// game/ includes itself and what its row names. A row entry of a layer alone ("engine")
// means every folder of that layer. Test code (a file whose name holds "test") may also
// include tests/support.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/source_tree.h"

namespace {

struct FolderRule {
    std::string_view folder;
    std::vector<std::string_view> mayInclude;
};

// clang-format off
const FolderRule kRules[] = {
    // engine/: the runtime. core and routine are one runtime split in two for reading (a
    // component owns its routines, a routine stops with its component, the engine runs both
    // schedulers), so they include each other; so do services and content (device profiles
    // are JSON files, the content loaders log).
    {"engine/math",           {}},
    {"engine/services",       {"engine/content"}},
    {"engine/core",           {"engine/math", "engine/routine", "engine/services"}},
    {"engine/routine",        {"engine/core", "engine/services"}},
    {"engine/content",        {"engine/audio", "engine/core", "engine/services"}},
    {"engine/audio",          {"engine/core", "engine/services"}},
    {"engine/input",          {"engine/core", "engine/math", "engine/services"}},
    {"engine/nav",            {"engine/core", "engine/math", "engine/services"}},
    {"engine/physics",        {"engine/core", "engine/math", "engine/services"}},
    {"engine/ui",             {"engine/content", "engine/core", "engine/math", "engine/routine", "engine/services"}},
    {"engine/render",         {"engine/content", "engine/core", "engine/math", "engine/physics", "engine/services"}},
    {"engine/anim",           {"engine/content", "engine/core", "engine/math", "engine/services", "engine/ui"}},

    // kits/: stand-ins for the kits and SDKs, over the engine only.
    {"kits/sim",              {"engine"}},
    {"kits/ads",              {"engine", "kits/sim"}},
    {"kits/analytics",        {"engine", "kits/sim"}},
    {"kits/daily_rewards",    {"engine"}},
    {"kits/slideshow",        {"engine"}},
    {"kits/loading_screen",   {"engine"}},
    {"kits/adaptive_performance",   {"engine"}},
    {"kits/main_thread_dispatcher", {"engine", "kits/sim"}},
    {"kits/minimap",          {"engine"}},

    // game/: one folder per subsystem; no two include each other.
    {"game/kestrel",          {"engine"}},
    {"game/profile",          {"engine", "game/kestrel"}},
    {"game/analytics",        {"engine", "kits", "game/kestrel", "game/profile"}},
    {"game/ads",              {"engine", "kits", "game/kestrel", "game/profile", "game/analytics"}},
    {"game/frontend",         {"engine", "kits", "game/kestrel", "game/profile", "game/analytics", "game/ads"}},
    {"game/perf",             {"engine", "kits", "game/kestrel", "game/profile"}},
    // The mission's records, below everything that feeds them.
    {"game/level",            {"engine", "kits", "game/kestrel", "game/profile"}},
    {"game/player",           {"engine", "kits", "game/kestrel", "game/profile", "game/analytics", "game/ads",
                               "game/level"}},
    {"game/squad",            {"engine", "kits", "game/kestrel", "game/profile", "game/analytics", "game/ads",
                               "game/level", "game/player"}},
    {"game/camera",           {"engine", "kits", "game/kestrel", "game/profile", "game/analytics", "game/ads",
                               "game/level", "game/player"}},
    {"game/npc",              {"engine", "kits", "game/kestrel", "game/profile", "game/analytics", "game/ads",
                               "game/level", "game/player", "game/squad", "game/camera"}},
    {"game/props",            {"engine", "kits", "game/kestrel", "game/profile", "game/level", "game/player",
                               "game/camera"}},
    {"game/mission",          {"engine", "kits", "game/kestrel", "game/profile", "game/analytics", "game/ads",
                               "game/level", "game/player", "game/squad", "game/camera", "game/npc", "game/props",
                               "game/perf"}},
    {"game/waves",            {"engine", "kits", "game/kestrel", "game/profile", "game/analytics", "game/ads",
                               "game/level", "game/player", "game/squad", "game/camera", "game/npc", "game/props",
                               "game/mission"}},
};
// clang-format on

// Headers of the window build: nothing under engine/, kits/ or game/ may include them, so
// the game stays headless-buildable and the window lives under app/window alone.
const std::regex kWindowHeader(R"(^(SDL|GL/|epoxy/|imgui|backends/imgui|stb_))");

// From the top down; a file may include its own layer or one further down.
const std::vector<std::string_view> kLayers = {"app", "game", "kits", "engine"};

int layerRank(std::string_view layer) {
    auto found = std::find(kLayers.begin(), kLayers.end(), layer);
    return found == kLayers.end() ? -1 : static_cast<int>(found - kLayers.begin());
}

std::string_view firstPart(std::string_view path) {
    return path.substr(0, path.find('/'));
}

// "engine/core/x.h" -> "engine/core"; a file straight under its layer is its layer's.
std::string_view folderOf(std::string_view path) {
    const std::size_t first = path.find('/');
    const std::size_t second = first == std::string_view::npos ? first : path.find('/', first + 1);
    return second == std::string_view::npos ? firstPart(path) : path.substr(0, second);
}

const FolderRule* ruleFor(std::string_view folder) {
    for (const FolderRule& rule : kRules)
        if (rule.folder == folder) return &rule;
    return nullptr;
}

bool rowAllows(const FolderRule& rule, std::string_view target) {
    const std::string_view targetFolder = folderOf(target);
    if (targetFolder == rule.folder) return true;
    return std::any_of(rule.mayInclude.begin(), rule.mayInclude.end(), [&](std::string_view entry) {
        return entry == targetFolder || entry == firstPart(target);
    });
}

// What is wrong with one include of the file at `path` (relative to the source tree), or
// nothing. `quoted` tells "x" from <x>.
std::string brokenRule(std::string_view path, std::string_view include, bool quoted) {
    const std::string_view layer = firstPart(path);
    if (layer != "app" && std::regex_search(include.begin(), include.end(), kWindowHeader))
        return "only app/window may include window-system headers";
    if (!quoted) return {};
    const std::string_view targetLayer = firstPart(include);
    if (targetLayer == "tests") {
        if (folderOf(include) == "tests/support" && path.find("test") != std::string_view::npos) return {};
        return "only test code may include tests/support";
    }
    if (layerRank(targetLayer) < 0) return {};  // not one of ours
    if (layerRank(targetLayer) < layerRank(layer)) return "an upward include: layers point down only";
    if (layer == "app") return {};
    const FolderRule* rule = ruleFor(folderOf(path));
    if (!rule)
        return "no row for " + std::string(folderOf(path)) + " in kRules (tests/include_rules_test.cpp)";
    if (!rowAllows(*rule, include))
        return std::string(rule->folder) + " may not include " + std::string(folderOf(include));
    return {};
}

// Every broken rule in one file's text, as "path:line: #include ...: why".
std::vector<std::string> brokenRules(std::string_view path, std::istream& text) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> broken;
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, includeLine)) continue;
        const std::string why = brokenRule(path, match[2].str(), match[1] == "\"");
        if (!why.empty())
            broken.push_back(std::string(path) + ":" + std::to_string(number) + ": " + line + ": " + why);
    }
    return broken;
}

std::vector<std::string> brokenRules(std::string_view path, const std::string& text) {
    std::istringstream stream(text);
    return brokenRules(path, stream);
}

TEST(IncludeRules, EverySourceFileKeepsToItsFoldersRow) {
    namespace fs = std::filesystem;
    const fs::path root = testsupport::sourceTree();
    std::vector<std::string> broken;
    for (const char* layer : {"app", "game", "kits", "engine"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / layer)) {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp"))
                continue;
            std::ifstream text(file);
            for (std::string& line : brokenRules(fs::relative(file, root).generic_string(), text))
                broken.push_back(std::move(line));
        }
    }
    std::string report;
    for (const std::string& line : broken) report += line + "\n";
    EXPECT_TRUE(broken.empty()) << report;
}

TEST(IncludeRules, TheCheckNamesEachKindOfBrokenRule) {
    struct Case {
        const char* path;
        const char* text;
        const char* why;  // empty: allowed
    };
    const Case cases[] = {
        {"game/profile/a.cpp", "#include \"game/profile/b.h\"", ""},
        {"game/profile/a.cpp", "#include \"engine/core/engine.h\"", ""},
        {"game/frontend/a.cpp", "  #  include \"game/ads/ads_calling_helper.h\"", ""},
        {"game/profile/a.cpp", "#include \"game/frontend/main_menu_manager.h\"",
         "game/profile may not include game/frontend"},
        {"game/profile/a.cpp", "#include \"kits/ads/ad_network.h\"", "game/profile may not include kits/ads"},
        {"kits/ads/a.cpp", "#include \"game/ads/ads_controller.h\"", "an upward include"},
        {"engine/math/a.cpp", "#include \"engine/core/object.h\"", "engine/math may not include engine/core"},
        {"game/newfolder/a.cpp", "#include \"engine/core/object.h\"", "no row for game/newfolder"},
        {"engine/render/a.cpp", "#include <GL/gl.h>", "only app/window may include window-system headers"},
        {"game/frontend/a.cpp", "#include <SDL2/SDL.h>", "only app/window"},
        {"kits/sim/a.cpp", "#include \"imgui.h\"", "only app/window"},
        {"engine/render/a.cpp", "#include <stb_image_write.h>", "only app/window"},
        {"app/window/window.cpp", "#include <SDL2/SDL.h>", ""},
        {"game/ads/a_test.cpp", "#include \"tests/support/source_tree.h\"", ""},
        {"game/ads/a.cpp", "#include \"tests/support/source_tree.h\"", "only test code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.text);
        const std::vector<std::string> broken = brokenRules(c.path, c.text);
        if (*c.why == '\0') {
            EXPECT_TRUE(broken.empty()) << broken.front();
        } else {
            ASSERT_EQ(broken.size(), 1u);
            EXPECT_NE(broken[0].find(std::string(c.path) + ":1: "), std::string::npos) << broken[0];
            EXPECT_NE(broken[0].find(c.why), std::string::npos) << broken[0];
        }
    }
}

// The rows of game/ and kits/ allow no loop, however many folders a later row adds.
TEST(IncludeRules, NoTwoGameOrKitFoldersMayReachEachOther) {
    std::map<std::string_view, std::vector<std::string_view>> edges;
    for (const FolderRule& rule : kRules) {
        if (firstPart(rule.folder) == "engine") continue;
        for (std::string_view entry : rule.mayInclude)
            if (entry != firstPart(entry) && firstPart(entry) != "engine")
                edges[rule.folder].push_back(entry);
    }
    // Depth-first search from each folder; meeting a folder on the current path is a loop.
    std::set<std::string_view> done;
    std::vector<std::string_view> path;
    std::function<void(std::string_view)> visit = [&](std::string_view folder) {
        if (std::find(path.begin(), path.end(), folder) != path.end()) {
            ADD_FAILURE() << "a loop of rows through " << folder;
            return;
        }
        if (!done.insert(folder).second) return;
        path.push_back(folder);
        for (std::string_view next : edges[folder]) visit(next);
        path.pop_back();
    };
    for (const FolderRule& rule : kRules) visit(rule.folder);
}

}  // namespace
