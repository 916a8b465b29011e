/*
 * Pins the error texts of the JSON reader, from malformed text given straight to parseJson to
 * paths that readJsonFile and readWholeFile must refuse. Messages are compared whole where their
 * text is fixed, and in part where they hold a scratch path or a long library text.
 */
#include "engine/services/json_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/services/scratch_folder_for_tests.h"

namespace eng {
namespace {

TEST(JsonFileTest, HostileTextIsRefusedWithOneShortLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    // In the last row the stray ] is the 13th character of the text, hence column 13.
    const Case cases[] = {
        {R"({"a": {"speed": 1e400}})", "f.json: field 'speed': number overflow parsing '1e400'"},
        {"[-1e400]", "f.json: number overflow parsing '-1e400'"},
        {std::string(60000, '[') + std::string(60000, ']'), "f.json: not valid JSON: nested more than 256 levels deep"},
        {std::string(257, '[') + std::string(257, ']'), "f.json: not valid JSON: nested more than 256 levels deep"},
        {R"({"a": [1, 2,]})", "f.json: not valid JSON: parse error at line 1, column 13: syntax error while parsing "
                               "value - unexpected ']'; expected '[', '{', or a literal"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseJson(c.text, "f.json", error));
        EXPECT_EQ(error, c.message);
    }
    std::string error;
    // Exactly 256 levels are still accepted, the other side of the 257 row above.
    EXPECT_TRUE(parseJson(std::string(256, '[') + std::string(256, ']'), "f.json", error)) << error;
}

TEST(JsonFileTest, MessageAboutAHugeTokenStaysShort) {
    std::string error;
    // An unclosed string of 1048576 characters, which the library may quote in its message; the
    // reader cuts the library's part to 200, so the whole line stays under 300.
    EXPECT_FALSE(parseJson("{\"a\": \"" + std::string(1 << 20, 'x'), "f.json", error));
    EXPECT_LT(error.size(), 300u) << error;
    EXPECT_EQ(error.rfind("f.json: not valid JSON: parse error at line 1", 0), 0u) << error;
}

TEST(JsonFileTest, WhatIsNotAReadableFileIsOneLineNamingIt) {
    ScratchFolder folder;
    writeFile(folder / "big.json", "[" + std::string(100, ' ') + "]");
    std::filesystem::create_directories(folder / "dir.json");
    // A link that points to itself, so resolving it never ends in a file.
    std::filesystem::create_directory_symlink(folder / "loop.json", folder / "loop.json");
    const std::string tooLong = (folder.path() / std::string(5000, 'n')).string();
    struct Case {
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {(folder / "missing.json").string(), "missing.json: cannot be read: No such file or directory"},
        {(folder / "dir.json").string(), "dir.json: cannot be read: not a regular file"},
        {(folder / "loop.json").string(), "loop.json: cannot be read: Too many levels of symbolic links"},
        {tooLong, "nnn: cannot be read: File name too long"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readJsonFile(c.file, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(readWholeFile(folder / "big.json", 50, error));
    EXPECT_NE(error.find("big.json: cannot be read: 102 bytes, more than the 50 allowed"), std::string::npos)
        << error;
    // The limit is inclusive: 1 + 100 + 1 = 102 bytes pass at 102. value_or("") turns a failure
    // into size 0, which fails the check without touching an empty optional.
    EXPECT_EQ(readWholeFile(folder / "big.json", 102, error).value_or("").size(), 102u);
}

}  // namespace
}  // namespace eng
