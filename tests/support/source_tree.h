// Where the tests find the source tree and its shipped content. From a definition the build
// gives, not from __FILE__, which a compiler cache may make relative to the build folder.
#pragma once

#include <filesystem>

namespace testsupport {

inline std::filesystem::path sourceTree() {
    return SHOOTER_SOURCE_DIR;
}

inline std::filesystem::path shippedContent() {
    return sourceTree() / "content";
}

}  // namespace testsupport
