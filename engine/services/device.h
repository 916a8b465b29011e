// DeviceInfo: the facts of the device the game runs on (memory, model, name, type,
// identifier, screen size, whether it offers an adaptive-performance service), read from a
// device profile: a JSON file or a named preset, so
// a test can be a 1023 MB phone without a phone. It reads no real hardware.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class DeviceType { Handheld, Console, Desktop, Unknown };

// The enumerator's own name ("Handheld", ...), as profile files spell it.
const char* deviceTypeName(DeviceType type);

// Defaults are those of the "default" preset: a mid-range phone.
struct DeviceInfo {
    int systemMemorySizeMB = 4096;
    std::string deviceModel = "Generic Phone";
    std::string deviceName = "Phone";
    DeviceType deviceType = DeviceType::Handheld;
    std::string deviceUniqueIdentifier = "0a1b2c3d4e5f60718293a4b5c6d7e8f900000001";
    int screenWidth = 1080;  // pixels, portrait as the device reports it
    int screenHeight = 2400;
    // Whether the device's maker offers a service that reports frame timings and scales
    // detail to hold the frame rate (most phones do not).
    bool adaptivePerformance = false;

    bool operator==(const DeviceInfo&) const = default;
};

// "default", "low-memory", "redmi", "desktop", "adaptive": for --help and error messages.
const std::vector<std::string>& deviceProfilePresetNames();

// A preset name, or else the path of a JSON file whose object sets any of DeviceInfo's
// fields by their names above (the rest keep the "default" preset's values), e.g.
//   {"systemMemorySizeMB": 1023, "deviceModel": "Redmi Note", "deviceType": "Handheld"}
// Memory and screen sizes are positive integers. On failure returns false with one
// message naming the file and the field, and leaves `out` as it was.
bool loadDeviceProfile(const std::string& fileOrPreset, DeviceInfo& out, std::string& error);

}  // namespace eng
