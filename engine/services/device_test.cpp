/*
 * Checks that presets and files load into a DeviceInfo and that a refused profile leaves it alone.
 * The caller's object starts from a sentinel value where a test must see whether it was replaced.
 * Bad files form one parameterised suite: each row gives the file's contents and a fragment the
 * message must hold, and a single body checks the result, the untouched output and the message.
 */
#include "engine/services/device.h"

#include <gtest/gtest.h>

#include "engine/services/scratch_folder_for_tests.h"

namespace eng {
namespace {

// Every field differs from every preset, so any change to `out` shows.
DeviceInfo sentinel() {
    return {1, "sentinel model", "sentinel name", DeviceType::Console, "sentinel id", 3, 4};
}

TEST(DeviceProfileTest, EveryPresetLoadsByName) {
    for (const std::string& name : deviceProfilePresetNames()) {
        DeviceInfo device = sentinel();
        std::string error;
        EXPECT_TRUE(loadDeviceProfile(name, device, error)) << name << ": " << error;
        EXPECT_NE(device, sentinel()) << name;
    }
}

// The same `device` is reused across the loads, which works because a preset replaces it whole.
TEST(DeviceProfileTest, LowEndPresetsAreUnderOneGigabyteAndRedmiIsNamedSo) {
    DeviceInfo device;
    std::string error;
    ASSERT_TRUE(loadDeviceProfile("redmi", device, error));
    EXPECT_LT(device.systemMemorySizeMB, 1024);
    EXPECT_NE(device.deviceModel.find("Redmi"), std::string::npos);
    EXPECT_EQ(device.deviceType, DeviceType::Handheld);
    ASSERT_TRUE(loadDeviceProfile("low-memory", device, error));
    EXPECT_LT(device.systemMemorySizeMB, 1024);
    ASSERT_TRUE(loadDeviceProfile("desktop", device, error));
    EXPECT_EQ(device.deviceType, DeviceType::Desktop);
}

TEST(DeviceProfileTest, FileSetsItsFieldsAndTheRestKeepTheDefaultPreset) {
    ScratchFolder folder;
    const std::string file = (folder / "tablet.json").string();
    writeFile(file, R"({"systemMemorySizeMB": 3072, "deviceName": "Tab", "deviceType": "Unknown",
                        "screenWidth": 1600, "adaptivePerformance": true})");
    // Starting from the sentinel shows that fields missing from the file take DeviceInfo's
    // defaults and do not keep what `device` held: screenHeight must end as 2400, not 4.
    DeviceInfo device = sentinel();
    std::string error;
    ASSERT_TRUE(loadDeviceProfile(file, device, error)) << error;
    DeviceInfo expected;
    expected.systemMemorySizeMB = 3072;
    expected.deviceName = "Tab";
    expected.deviceType = DeviceType::Unknown;
    expected.screenWidth = 1600;
    expected.adaptivePerformance = true;
    EXPECT_EQ(device, expected);
}

struct BadProfile {
    // Becomes part of the test's name, so it must hold no spaces or punctuation.
    const char* name;
    const char* contents;  // nullptr: no file at all
    const char* mustMention;
};

// The object is level 1, so the 256th bracket opens level 257 and stops the parser; the missing
// closing brackets never matter. It is a named string because BadProfile keeps only the pointer
// from c_str(), which must stay valid while the tests run.
const std::string kDeepProfile = R"({"deviceName": )" + std::string(60000, '[') + "}";

class BadDeviceProfileTest : public testing::TestWithParam<BadProfile> {};

TEST_P(BadDeviceProfileTest, IsRefusedWithOneMessageNamingFileAndFieldAndChangesNothing) {
    ScratchFolder folder;
    const std::string file = (folder / "phone.json").string();
    // With null contents nothing is written, so the path names a missing file.
    if (GetParam().contents != nullptr) writeFile(file, GetParam().contents);
    DeviceInfo device = sentinel();
    std::string error;
    EXPECT_FALSE(loadDeviceProfile(file, device, error));
    EXPECT_EQ(device, sentinel());
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().mustMention), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDeviceProfileTest,
    testing::Values(
        BadProfile{"Missing", nullptr, "redmi"},
        BadProfile{"Truncated", "{\"deviceName\": \"A\",\n \"deviceModel\": ", "line 2"},
        BadProfile{"NotAnObject", "[1023]", "array"},
        BadProfile{"NumberTooLarge", R"({"screenWidth": 1e400})", "field 'screenWidth': number overflow"},
        BadProfile{"NestedTooDeep", kDeepProfile.c_str(), "nested more than"},
        BadProfile{"UnknownField", R"({"deviceName": "A", "systemMemory": 1023})", "'systemMemory'"},
        BadProfile{"MemoryAsText", R"({"systemMemorySizeMB": "1023"})", "'systemMemorySizeMB'"},
        BadProfile{"MemoryFractional", R"({"systemMemorySizeMB": 1023.5})", "'systemMemorySizeMB'"},
        BadProfile{"MemoryZero", R"({"systemMemorySizeMB": 0})", "'systemMemorySizeMB'"},
        BadProfile{"WidthNegative", R"({"screenWidth": -720})", "'screenWidth'"},
        BadProfile{"HeightTooLarge", R"({"screenHeight": 4294967296})", "'screenHeight'"},
        BadProfile{"NameAsNumber", R"({"deviceName": 7})", "'deviceName'"},
        BadProfile{"UnknownType", R"({"deviceType": "Phone"})", "'deviceType'"},
        BadProfile{"AdaptiveAsNumber", R"({"adaptivePerformance": 1})", "'adaptivePerformance'"},
        BadProfile{"LaterFieldBad", R"({"deviceName": "A", "deviceModel": null})", "'deviceModel'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory fails the regular-file check before any reading, so the message is the one that
// quotes the path and lists the presets.
TEST(DeviceProfileTest, DirectoryIsNotAProfile) {
    ScratchFolder folder;
    DeviceInfo device = sentinel();
    std::string error;
    EXPECT_FALSE(loadDeviceProfile(folder.path().string(), device, error));
    EXPECT_EQ(device, sentinel());
    EXPECT_NE(error.find(folder.path().string()), std::string::npos);
}

}  // namespace
}  // namespace eng
