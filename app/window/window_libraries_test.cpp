// Only app/window may include the window, graphics and sound libraries: the headless game
// must build and run without them ever being touched.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/support/source_tree.h"

namespace window {
namespace {

TEST(WindowLibraries, AreIncludedNowhereBelowApp) {
    const std::regex windowInclude(
        R"(^\s*#\s*include\s*[<"](SDL|epoxy/|GL/|imgui|backends/imgui|stb_)[^>"]*[>"])");
    std::vector<std::string> offenders;
    for (const char* layer : {"engine", "kits", "game"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::sourceTree() / layer)) {
            const auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                if (line.find("include") != std::string::npos && std::regex_search(line, windowInclude))
                    offenders.push_back(entry.path().string() + ": " + line);
            }
        }
    }
    EXPECT_TRUE(offenders.empty()) << testing::PrintToString(offenders);
}

}  // namespace
}  // namespace window
