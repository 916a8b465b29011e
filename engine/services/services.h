// Services: the running game's preference store, application, device, screen and quality
// settings, in one place. Owned by whoever starts the game (the app, or a test fixture);
// one set exists at a time and game code reaches it through Services::current().
#pragma once

#include <filesystem>

#include "engine/services/application.h"
#include "engine/services/device.h"
#include "engine/services/preference_store.h"
#include "engine/services/screen.h"

namespace eng {

class Services {
public:
    // Opens the preference store in `dataFolder` (created when missing) and sizes the
    // screen from the device profile.
    explicit Services(const std::filesystem::path& dataFolder, const DeviceInfo& device = DeviceInfo{});
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    static Services& current();
    static bool exists();

    PreferenceStore& prefs() { return prefs_; }
    Application& application() { return application_; }
    const DeviceInfo& device() const { return device_; }
    // A new device profile mid-run (the runner's `device` command); the screen follows it.
    void setDevice(const DeviceInfo& device);
    Screen& screen() { return screen_; }
    Quality& quality() { return quality_; }

private:
    PreferenceStore prefs_;
    Application application_;
    DeviceInfo device_;
    Screen screen_;
    Quality quality_;
};

}  // namespace eng
