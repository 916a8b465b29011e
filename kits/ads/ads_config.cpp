/*
 * Turns a preset name or a JSON file into a NetworkConfig, all or nothing. loadNetworkConfig
 * starts from a default config, applies a matching preset or else passes the text to
 * readConfigFile as a path, and moves the result to the caller only on success. Files are read
 * through tables: readObject finds each JSON key in a list of Key entries, whose function checks
 * the value and stores it. A value that does not fit throws KeyError, which readConfigFile turns
 * into the error line. Formats and consent statuses are parsed by comparing text with their own
 * printed names.
 */
#include "kits/ads/ads_config.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/services/json_file.h"

namespace ads {
namespace {

using Json = nlohmann::json;
using eng::jsonExcerpt;

// parseFormat searches only this list, so a format left out of it would have a name that cannot be
// read back.
constexpr Format kAllFormats[] = {Format::Banner,   Format::MediumRectangle,      Format::Interstitial,
                                  Format::Rewarded, Format::RewardedInterstitial, Format::AppOpen};
constexpr ConsentStatus kAllConsentStatuses[] = {ConsentStatus::Unknown, ConsentStatus::NotRequired,
                                                 ConsentStatus::Required, ConsentStatus::Obtained};

constexpr double kSlowLoadSeconds = 3;

struct Preset {
    const char* name;
    std::function<void(NetworkConfig&)> apply;  // on top of the defaults
};

// Built on the first call and kept, so the returned reference stays valid. The order is visible
// outside: networkPresetNames and the error text list the presets in it.
const std::vector<Preset>& presets() {
    static const std::vector<Preset> kPresets = {
        {"default", [](NetworkConfig&) {}},
        {"no-fill",
         [](NetworkConfig& c) {
             for (FormatBehaviour& f : c.formats) f.fill = false;
         }},
        // The player accepts the form, so the game's re-show while required comes to an end.
        {"consent-required",
         [](NetworkConfig& c) {
             c.consentStatus = ConsentStatus::Required;
             c.consentFormAvailable = true;
             c.consentStatusAfterDismiss = ConsentStatus::Obtained;
         }},
        {"slow", [](NetworkConfig& c) { c.loadSeconds = kSlowLoadSeconds; }},
        {"close-early", [](NetworkConfig& c) { c.watchToEnd = false; }},
    };
    return kPresets;
}

std::string presetList() {
    std::string list;
    for (const Preset& preset : presets()) list += (list.empty() ? "" : ", ") + std::string(preset.name);
    return list;
}

// Thrown only inside this file and turned into the loader's one message.
struct KeyError {
    // Full dotted path from the root of the file, such as formats.banner.fill.
    std::string key;
    // Worded to follow the quoted key, so that both join into one sentence.
    std::string problem;
};

bool readBool(const std::string& key, const Json& value) {
    if (!value.is_boolean()) throw KeyError{key, "must be true or false, not " + jsonExcerpt(value)};
    return value.get<bool>();
}

double readSeconds(const std::string& key, const Json& value) {
    // Written as a negated >= so that NaN, which compares false with everything, is refused as
    // well. Zero passes.
    if (!value.is_number() || !(value.get<double>() >= 0) || !std::isfinite(value.get<double>())) {
        throw KeyError{key, "must be a number of seconds, 0 or more, not " + jsonExcerpt(value)};
    }
    return value.get<double>();
}

// Checks the type only, so zero and negative numbers pass.
double readNumber(const std::string& key, const Json& value) {
    if (!value.is_number()) throw KeyError{key, "must be a number, not " + jsonExcerpt(value)};
    return value.get<double>();
}

// A number written with a fraction or exponent is held as floating point, so 1.5 and even 2.0 are
// refused. One just past the signed 64-bit range is held unsigned, turns negative when read here
// and fails the same check.
std::int64_t readMicros(const std::string& key, const Json& value) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0) {
        throw KeyError{key, "must be a whole number of micro-units, 0 or more, not " + jsonExcerpt(value)};
    }
    return value.get<std::int64_t>();
}

int readPrecision(const std::string& key, const Json& value) {
    // The range is checked on the 64-bit value before it is narrowed to int; otherwise 4294967297
    // could pass as 1.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 3) {
        throw KeyError{key, "must be an integer from 0 to 3, not " + jsonExcerpt(value)};
    }
    return value.get<int>();
}

std::string readString(const std::string& key, const Json& value) {
    if (!value.is_string()) throw KeyError{key, "must be a string, not " + jsonExcerpt(value)};
    return value.get<std::string>();
}

// An empty list passes. A bad item is reported under the list's key, without its index.
std::vector<std::string> readStrings(const std::string& key, const Json& value) {
    if (!value.is_array()) throw KeyError{key, "must be a list of strings, not " + jsonExcerpt(value)};
    std::vector<std::string> strings;
    for (const Json& item : value) strings.push_back(readString(key, item));
    return strings;
}

// A value of the wrong type and an unknown name both fall through to the same message. Names are
// case-sensitive.
ConsentStatus readConsentStatus(const std::string& key, const Json& value) {
    if (value.is_string()) {
        if (auto status = parseConsentStatus(value.get<std::string>())) return *status;
    }
    throw KeyError{
        key, "must be one of \"Unknown\", \"NotRequired\", \"Required\", \"Obtained\", not " + jsonExcerpt(value)};
}

// One accepted key of a JSON object that fills a Field. To add a setting to the file format, add
// an entry to the matching table; readObject needs no change.
template <class Field>
struct Key {
    const char* name;
    // A plain function pointer, so the table lambdas must not capture. Each gets the full key for
    // its error text and writes straight into `out`.
    void (*read)(const std::string& key, const Json& value, Field& out);
};

// The one list of a format's keys.
const Key<FormatBehaviour> kFormatKeys[] = {
    {"fill", [](auto& k, auto& v, FormatBehaviour& f) { f.fill = readBool(k, v); }},
    {"failToShow", [](auto& k, auto& v, FormatBehaviour& f) { f.failToShow = readBool(k, v); }},
    {"revenueMicros", [](auto& k, auto& v, FormatBehaviour& f) { f.revenueMicros = readMicros(k, v); }},
};

// Declared early because the table below points to it.
void readFormats(const std::string& key, const Json& value, NetworkConfig& config);

// The one list of the configuration's keys.
const Key<NetworkConfig> kKeys[] = {
    {"formats", readFormats},
    {"initializeSeconds",
     [](auto& k, auto& v, NetworkConfig& c) { c.initializeSeconds = readSeconds(k, v); }},
    {"initializeCompletes",
     [](auto& k, auto& v, NetworkConfig& c) { c.initializeCompletes = readBool(k, v); }},
    {"loadSeconds", [](auto& k, auto& v, NetworkConfig& c) { c.loadSeconds = readSeconds(k, v); }},
    {"watchToEnd", [](auto& k, auto& v, NetworkConfig& c) { c.watchToEnd = readBool(k, v); }},
    {"adSeconds", [](auto& k, auto& v, NetworkConfig& c) { c.adSeconds = readSeconds(k, v); }},
    {"closeEarlySeconds",
     [](auto& k, auto& v, NetworkConfig& c) { c.closeEarlySeconds = readSeconds(k, v); }},
    {"rewardAmount", [](auto& k, auto& v, NetworkConfig& c) { c.rewardAmount = readNumber(k, v); }},
    {"rewardType", [](auto& k, auto& v, NetworkConfig& c) { c.rewardType = readString(k, v); }},
    {"currencyCode", [](auto& k, auto& v, NetworkConfig& c) { c.currencyCode = readString(k, v); }},
    {"precision", [](auto& k, auto& v, NetworkConfig& c) { c.precision = readPrecision(k, v); }},
    {"mediationAdapters",
     [](auto& k, auto& v, NetworkConfig& c) { c.mediationAdapters = readStrings(k, v); }},
    {"consentStatus", [](auto& k, auto& v, NetworkConfig& c) { c.consentStatus = readConsentStatus(k, v); }},
    {"consentFormAvailable",
     [](auto& k, auto& v, NetworkConfig& c) { c.consentFormAvailable = readBool(k, v); }},
    {"consentFormSeconds",
     [](auto& k, auto& v, NetworkConfig& c) { c.consentFormSeconds = readSeconds(k, v); }},
    {"consentStatusAfterDismiss",
     [](auto& k, auto& v, NetworkConfig& c) {
         // null says "leave the status unchanged after the form", the same as leaving the key out,
         // since loading starts from the defaults.
         if (v.is_null()) {
             c.consentStatusAfterDismiss.reset();
         } else {
             c.consentStatusAfterDismiss = readConsentStatus(k, v);
         }
     }},
};

// Reads every key of `object` through the table and leaves fields it does not name as they were.
// `prefix` is empty at the root and ends in a dot below it; `what` completes the "is not ..."
// message. The first bad key throws, with the keys before it already stored, so `out` must be a
// config the caller can discard.
template <class Field, std::size_t N>
void readObject(const std::string& prefix, const Json& object, const Key<Field> (&keys)[N], Field& out,
                const char* what) {
    for (const auto& [name, value] : object.items()) {
        std::string key = prefix + name;
        const Key<Field>* found = nullptr;
        for (const Key<Field>& candidate : keys) {
            if (name == candidate.name) found = &candidate;
        }
        if (found == nullptr) throw KeyError{key, std::string("is not ") + what};
        found->read(key, value, out);
    }
}

// Extends the path one level: "formats" and "banner" give "formats.banner", and readObject adds
// ".fill". A format that is not named keeps its defaults.
void readFormats(const std::string& key, const Json& value, NetworkConfig& config) {
    if (!value.is_object())
        throw KeyError{key, "must be an object keyed by format name, not " + jsonExcerpt(value)};
    for (const auto& [name, behaviour] : value.items()) {
        std::string formatKey = key + "." + name;
        std::optional<Format> format = parseFormat(name);
        if (!format) throw KeyError{formatKey, "is not a format name"};
        if (!behaviour.is_object()) throw KeyError{formatKey, "must be an object, not " + jsonExcerpt(behaviour)};
        // Passes the existing entry by reference, so {"fill": false} changes fill and keeps the
        // format's revenueMicros.
        readObject(formatKey + ".", behaviour, kFormatKeys, config.of(*format), "a format's key");
    }
}

// On failure `config` may be partly filled; loadNetworkConfig gives it a local one and drops it.
bool readConfigFile(const std::string& file, NetworkConfig& config, std::string& error) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing for a path that cannot be
    // examined. Mistyped preset names end up here too, which is why the message lists the presets.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error =
            "ad configuration '" + file + "' is neither a preset (" + presetList() + ") nor a readable file";
        return false;
    }
    std::optional<Json> root = eng::readJsonObjectFile(file, "an ad configuration", error);
    if (!root) return false;
    try {
        readObject("", *root, kKeys, config, "an ad configuration key");
    } catch (const KeyError& e) {
        error = file + ": key '" + e.key + "' " + e.problem;
        return false;
    }
    return true;
}

}  // namespace

// These strings are also the keys under "formats" in a configuration file, so changing one changes
// what files are accepted.
const char* formatName(Format format) {
    switch (format) {
        case Format::Banner:
            return "banner";
        case Format::MediumRectangle:
            return "medium-rectangle";
        case Format::Interstitial:
            return "interstitial";
        case Format::Rewarded:
            return "rewarded";
        case Format::RewardedInterstitial:
            return "rewarded-interstitial";
        case Format::AppOpen:
            return "app-open";
    }
    // Reached only by a value cast from outside the enum; parseFormat never accepts "?".
    return "?";
}

// Goes through formatName, so printing and parsing share one set of names. The match is exact,
// case included.
std::optional<Format> parseFormat(std::string_view name) {
    for (Format format : kAllFormats) {
        if (name == formatName(format)) return format;
    }
    return std::nullopt;
}

const char* consentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::Obtained:
            return "Obtained";
    }
    return "?";
}

std::optional<ConsentStatus> parseConsentStatus(std::string_view name) {
    for (ConsentStatus status : kAllConsentStatuses) {
        if (name == consentStatusName(status)) return status;
    }
    return std::nullopt;
}

std::vector<std::string> networkPresetNames() {
    std::vector<std::string> names;
    for (const Preset& preset : presets()) names.emplace_back(preset.name);
    return names;
}

// Preset names win over files: "slow" is always the preset, while "./slow" is taken as a path. On
// failure `out` keeps its old contents.
bool loadNetworkConfig(const std::string& fileOrPreset, NetworkConfig& out, std::string& error) {
    // A fresh config, so nothing from an earlier load in `out` carries over.
    NetworkConfig config;
    bool isPreset = false;
    for (const Preset& preset : presets()) {
        if (fileOrPreset == preset.name) {
            preset.apply(config);
            isPreset = true;
        }
    }
    if (!isPreset && !readConfigFile(fileOrPreset, config, error)) return false;
    out = std::move(config);
    return true;
}

}  // namespace ads
