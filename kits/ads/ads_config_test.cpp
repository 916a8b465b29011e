/*
 * Tests the configuration loader through its public functions: names read back, presets, a full
 * JSON file and refused files. The load tests put a value in the config beforehand, to tell
 * whether a load replaced the whole config or, on failure, left it alone. File tests write their
 * JSON into a scratch folder and pass its path.
 */
#include "kits/ads/ads_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/services/scratch_folder_for_tests.h"

namespace ads {
namespace {

// Reading each name back also catches two values sharing a name, because the parser returns the
// first match and the second value would come back wrong.
TEST(AdsConfigTest, NamesOfFormatsAndConsentStatusesReadBack) {
    for (Format format : {Format::Banner, Format::MediumRectangle, Format::Interstitial, Format::Rewarded,
                          Format::RewardedInterstitial, Format::AppOpen}) {
        EXPECT_EQ(parseFormat(formatName(format)), format);
    }
    EXPECT_STREQ(formatName(Format::RewardedInterstitial), "rewarded-interstitial");
    EXPECT_STREQ(formatName(Format::MediumRectangle), "medium-rectangle");
    for (ConsentStatus status : {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required,
                                 ConsentStatus::Obtained}) {
        EXPECT_EQ(parseConsentStatus(consentStatusName(status)), status);
    }
    // Differs from the real name only in its capital, which shows that matching is case-sensitive.
    EXPECT_EQ(parseFormat("Banner"), std::nullopt);
    EXPECT_EQ(parseConsentStatus("required"), std::nullopt);
}

struct PresetCase {
    const char* name;
    // Checks the fields the preset is meant to set.
    std::function<bool(const NetworkConfig&)> holds;
};

// The cases stand in the loader's own preset order, which the last check relies on.
TEST(AdsConfigTest, PresetsSetWhatTheirNamesSay) {
    const std::vector<PresetCase> cases = {
        {"default", [](const NetworkConfig& c) { return c.of(Format::Rewarded).fill && c.watchToEnd; }},
        {"no-fill",
         [](const NetworkConfig& c) {
             for (const FormatBehaviour& f : c.formats) {
                 if (f.fill) return false;
             }
             return true;
         }},
        {"consent-required",
         [](const NetworkConfig& c) {
             return c.consentStatus == ConsentStatus::Required && c.consentFormAvailable &&
                    c.consentStatusAfterDismiss == ConsentStatus::Obtained;
         }},
        {"slow", [](const NetworkConfig& c) { return c.loadSeconds == 3; }},
        {"close-early", [](const NetworkConfig& c) { return !c.watchToEnd; }},
    };
    std::vector<std::string> names;
    for (const PresetCase& c : cases) {
        NetworkConfig config;
        config.loadSeconds = 99;  // a preset starts from the defaults, not from what was there
        std::string error;
        ASSERT_TRUE(loadNetworkConfig(c.name, config, error)) << error;
        EXPECT_TRUE(c.holds(config)) << c.name;
        // "slow" is the one preset that sets loadSeconds itself. For the others, 99 must have
        // given way to the default.
        if (std::string(c.name) != "slow") {
            EXPECT_EQ(config.loadSeconds, NetworkConfig{}.loadSeconds) << c.name;
        }
        names.emplace_back(c.name);
    }
    // Compares the whole list, so a preset added to the loader without a case here fails the test.
    EXPECT_EQ(networkPresetNames(), names);
}

// Names every top-level key once with a value other than its default, so a key wired to the wrong
// field shows up.
TEST(AdsConfigTest, FileSetsTheKeysItNamesOverTheDefaults) {
    eng::ScratchFolder folder;
    const auto file = folder / "ads.json";
    eng::writeFile(file, R"({
        "formats": {"rewarded": {"fill": false}, "app-open": {"failToShow": true, "revenueMicros": 9}},
        "initializeSeconds": 0, "initializeCompletes": false, "loadSeconds": 1.5,
        "watchToEnd": false, "adSeconds": 8, "closeEarlySeconds": 1, "rewardAmount": 2.5,
        "rewardType": "gems", "currencyCode": "EUR", "precision": 3,
        "mediationAdapters": ["A", "B"], "consentStatus": "Required", "consentFormAvailable": true,
        "consentFormSeconds": 4, "consentStatusAfterDismiss": "Obtained"
    })");
    NetworkConfig config;
    std::string error;
    ASSERT_TRUE(loadNetworkConfig(file.string(), config, error)) << error;
    EXPECT_FALSE(config.of(Format::Rewarded).fill);
    // Interstitial is not in the file and must keep its default, although "formats" is.
    EXPECT_TRUE(config.of(Format::Interstitial).fill);
    EXPECT_TRUE(config.of(Format::AppOpen).failToShow);
    EXPECT_EQ(config.of(Format::AppOpen).revenueMicros, 9);
    // The revenue set for app-open must not reach another format.
    EXPECT_EQ(config.of(Format::Banner).revenueMicros, FormatBehaviour{}.revenueMicros);
    // Zero is the lowest number of seconds accepted.
    EXPECT_EQ(config.initializeSeconds, 0);
    EXPECT_FALSE(config.initializeCompletes);
    // 1.5 and 2.5 are exact in binary, so comparing doubles for equality works here.
    EXPECT_EQ(config.loadSeconds, 1.5);
    EXPECT_FALSE(config.watchToEnd);
    EXPECT_EQ(config.adSeconds, 8);
    EXPECT_EQ(config.closeEarlySeconds, 1);
    EXPECT_EQ(config.rewardAmount, 2.5);
    EXPECT_EQ(config.rewardType, "gems");
    EXPECT_EQ(config.currencyCode, "EUR");
    EXPECT_EQ(config.precision, 3);
    EXPECT_EQ(config.mediationAdapters, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(config.consentStatus, ConsentStatus::Required);
    EXPECT_TRUE(config.consentFormAvailable);
    EXPECT_EQ(config.consentFormSeconds, 4);
    EXPECT_EQ(config.consentStatusAfterDismiss, ConsentStatus::Obtained);

    // `config` still holds Obtained from the first load, so an empty value now shows that null is
    // accepted and the old status did not survive.
    eng::writeFile(file, R"({"consentStatusAfterDismiss": null})");
    ASSERT_TRUE(loadNetworkConfig(file.string(), config, error)) << error;
    EXPECT_EQ(config.consentStatusAfterDismiss, std::nullopt);
}

struct BadFile {
    const char* text;  // nullptr: no file at all
    // Matched as a substring, so a row can leave out the end of the message, where the offending
    // value is quoted.
    const char* says;  // part of the one-line message, besides the file's name
};

TEST(AdsConfigTest, BadFileIsRefusedWithOneLineNamingFileAndKeyAndChangesNothing) {
    // The first rows fail before any key is looked at: no file, broken JSON, a number too big for
    // a double, a root that is not an object. The rest fail in the key tables, from unknown keys
    // to wrong types and ranges, then inside "formats", where the dotted path must name the exact
    // level. The bad list item gets the message for a single string, since items are checked one
    // by one.
    const std::vector<BadFile> cases = {
        {nullptr,
         "neither a preset (default, no-fill, consent-required, slow, close-early) nor a readable file"},
        {R"({"loadSeconds": 1,)", "not valid JSON"},
        {R"({"loadSeconds": 1e400})", "field 'loadSeconds': number overflow parsing '1e400'"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"loadSecs": 1})", "key 'loadSecs' is not an ad configuration key"},
        {R"({"loadSeconds": "fast"})", "key 'loadSeconds' must be a number of seconds"},
        {R"({"adSeconds": -1})", "key 'adSeconds' must be a number of seconds, 0 or more"},
        {R"({"watchToEnd": 1})", "key 'watchToEnd' must be true or false"},
        {R"({"precision": 4})", "key 'precision' must be an integer from 0 to 3"},
        {R"({"consentStatus": "Maybe"})", "key 'consentStatus' must be one of"},
        {R"({"mediationAdapters": ["A", 2]})", "key 'mediationAdapters' must be a string"},
        {R"({"formats": {"video": {}}})", "key 'formats.video' is not a format name"},
        {R"({"formats": {"banner": {"fill": "yes"}}})", "key 'formats.banner.fill' must be true or false"},
        {R"({"formats": {"banner": {"refill": true}}})", "key 'formats.banner.refill' is not a format's key"},
        {R"({"formats": {"banner": {"revenueMicros": 1.5}}})", "key 'formats.banner.revenueMicros' must be"},
    };
    eng::ScratchFolder folder;
    for (const BadFile& c : cases) {
        const auto file = folder / "ads.json";
        // All rows share one path, so the previous row's file has to go or a row without text
        // would read it. Removing a file that does not exist is not an error.
        std::filesystem::remove(file);
        if (c.text) eng::writeFile(file, c.text);
        NetworkConfig config;
        // Neither the default nor a value from any row, so finding 42 afterwards proves the config
        // was not written.
        config.loadSeconds = 42;
        std::string error;
        EXPECT_FALSE(loadNetworkConfig(file.string(), config, error)) << c.says;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The parser's own messages must come through as one line too.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(config.loadSeconds, 42);
    }
}

}  // namespace
}  // namespace ads
