/*
 * Turns a preset name or the path of a JSON file into a DeviceInfo. The name is looked up among
 * the built-in presets first; what matches none is taken as a path, read as one JSON object and
 * applied key by key through a table that pairs field names with readers. A reader refuses a bad
 * value by throwing, and the file loader catches that and builds the error text. Values gather in
 * a local DeviceInfo, so the caller's object changes on success alone.
 */
#include "engine/services/device.h"

#include <climits>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/services/json_file.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// One built-in profile. The entries fill `device` by position, so they depend on the order of
// DeviceInfo's members; a value left off the end, as adaptivePerformance is for "redmi", keeps its
// default of false.
struct Preset {
    const char* name;
    DeviceInfo device;
};

// "low-memory" and "redmi" sit just under 1 GB, where the game's low-end settings start.
const std::vector<Preset>& presets() {
    static const std::vector<Preset> kPresets = {
        {"default", DeviceInfo{}},
        {"low-memory",
         {1023, "Generic Phone", "Phone", DeviceType::Handheld, "0a1b2c3d4e5f60718293a4b5c6d7e8f900000002",
          720, 1600}},
        {"redmi",
         {1023, "Redmi Note", "Redmi", DeviceType::Handheld, "0a1b2c3d4e5f60718293a4b5c6d7e8f900000003", 720,
          1520}},
        {"desktop",
         {16384, "Desktop PC", "Desktop", DeviceType::Desktop, "0a1b2c3d4e5f60718293a4b5c6d7e8f900000004",
          1920, 1080}},
        {"adaptive",
         {4096, "Generic Phone", "Phone", DeviceType::Handheld, "0a1b2c3d4e5f60718293a4b5c6d7e8f900000005",
          1080, 2400, true}},
    };
    return kPresets;
}

// A new enumerator needs an entry here and a case in deviceTypeName before a profile can use it;
// readDeviceType's message spells the names out separately.
constexpr DeviceType kAllDeviceTypes[] = {DeviceType::Handheld, DeviceType::Console, DeviceType::Desktop,
                                          DeviceType::Unknown};

// Thrown only inside this file and turned into the loader's one message.
struct FieldError {
    std::string field;
    // Continues the sentence after the field name: -720 for screenWidth gives "field 'screenWidth'
    // must be a positive integer, not -720".
    std::string problem;
};

int readPositiveInt(const std::string& field, const Json& value) {
    // The parser stores a non-negative whole number as unsigned, so -720, 1023.5 and "1023" fail
    // the first test. The range is checked at full width before narrowing to int: 4294967296
    // exceeds INT_MAX (2147483647) and is refused instead of wrapping to 0.
    bool fits = value.is_number_unsigned() && value.get<unsigned long long>() >= 1 &&
                value.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
    if (!fits) throw FieldError{field, "must be a positive integer, not " + jsonExcerpt(value)};
    return value.get<int>();
}

bool readBool(const std::string& field, const Json& value) {
    if (!value.is_boolean()) throw FieldError{field, "must be true or false, not " + value.dump()};
    return value.get<bool>();
}

std::string readString(const std::string& field, const Json& value) {
    if (!value.is_string()) throw FieldError{field, "must be a string, not " + jsonExcerpt(value)};
    return value.get<std::string>();
}

DeviceType readDeviceType(const std::string& field, const Json& value) {
    if (value.is_string()) {
        for (DeviceType type : kAllDeviceTypes) {
            if (value.get<std::string>() == deviceTypeName(type)) return type;
        }
    }
    throw FieldError{
        field, "must be one of \"Handheld\", \"Console\", \"Desktop\", \"Unknown\", not " + jsonExcerpt(value)};
}

using FieldReader = void (*)(const std::string& field, const Json& value, DeviceInfo& device);

struct Field {
    const char* name;
    FieldReader read;
};

// The one list of the profile's field names.
constexpr Field kFields[] = {
    {"systemMemorySizeMB",
     [](auto& f, auto& v, DeviceInfo& d) { d.systemMemorySizeMB = readPositiveInt(f, v); }},
    {"deviceModel", [](auto& f, auto& v, DeviceInfo& d) { d.deviceModel = readString(f, v); }},
    {"deviceName", [](auto& f, auto& v, DeviceInfo& d) { d.deviceName = readString(f, v); }},
    {"deviceType", [](auto& f, auto& v, DeviceInfo& d) { d.deviceType = readDeviceType(f, v); }},
    {"deviceUniqueIdentifier",
     [](auto& f, auto& v, DeviceInfo& d) { d.deviceUniqueIdentifier = readString(f, v); }},
    {"screenWidth", [](auto& f, auto& v, DeviceInfo& d) { d.screenWidth = readPositiveInt(f, v); }},
    {"screenHeight", [](auto& f, auto& v, DeviceInfo& d) { d.screenHeight = readPositiveInt(f, v); }},
    {"adaptivePerformance", [](auto& f, auto& v, DeviceInfo& d) { d.adaptivePerformance = readBool(f, v); }},
};

std::string presetList() {
    std::string list;
    for (const Preset& preset : presets()) list += (list.empty() ? "" : ", ") + std::string(preset.name);
    return list;
}

bool readProfileFile(const std::string& file, DeviceInfo& device, std::string& error) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a missing path and a directory
    // both end here. The text lists the presets too, since a mistyped preset name also arrives as
    // a path.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error =
            "device profile '" + file + "' is neither a preset (" + presetList() + ") nor a readable file";
        return false;
    }
    std::optional<Json> root = readJsonObjectFile(file, "a device profile", error);
    if (!root) return false;
    try {
        // nlohmann's default object keeps its keys sorted, so of two bad fields the alphabetically
        // first is reported, whatever their order in the file.
        for (const auto& [key, value] : root->items()) {
            const Field* field = nullptr;
            // Names in kFields are unique, so at most one candidate matches; null afterwards means
            // an unknown key, and a misspelt name is refused, not ignored.
            for (const Field& candidate : kFields) {
                if (key == candidate.name) field = &candidate;
            }
            if (field == nullptr) throw FieldError{key, "is not a device profile field"};
            field->read(key, value, device);
        }
    } catch (const FieldError& e) {
        error = file + ": field '" + e.field + "' " + e.problem;
        return false;
    }
    return true;
}

}  // namespace

const char* deviceTypeName(DeviceType type) {
    switch (type) {
        case DeviceType::Handheld:
            return "Handheld";
        case DeviceType::Console:
            return "Console";
        case DeviceType::Desktop:
            return "Desktop";
        case DeviceType::Unknown:
            return "Unknown";
    }
    return "?";
}

const std::vector<std::string>& deviceProfilePresetNames() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names;
        for (const Preset& preset : presets()) names.emplace_back(preset.name);
        return names;
    }();
    return kNames;
}

bool loadDeviceProfile(const std::string& fileOrPreset, DeviceInfo& out, std::string& error) {
    // Presets win over files: a file called redmi in the working directory has to be given as
    // ./redmi.
    for (const Preset& preset : presets()) {
        if (fileOrPreset == preset.name) {
            out = preset.device;
            return true;
        }
    }
    DeviceInfo device;
    if (!readProfileFile(fileOrPreset, device, error)) return false;
    out = std::move(device);
    return true;
}

}  // namespace eng
