/*
 * Runs one set of services at a time through a file-level pointer that the constructor sets and
 * the destructor clears.
 */
#include "engine/services/services.h"

#include <cassert>

namespace eng {
namespace {

Services* gCurrent = nullptr;

}  // namespace

Services::Services(const std::filesystem::path& dataFolder, const DeviceInfo& device)
    : device_(device), screen_(device) {
    assert(!gCurrent && "one set of Services at a time");
    gCurrent = this;
    application_.setDataFolder(dataFolder);
    prefs_.open(dataFolder);
}

Services::~Services() {
    prefs_.close();
    gCurrent = nullptr;
}

Services& Services::current() {
    assert(gCurrent && "no Services are running");
    return *gCurrent;
}

bool Services::exists() { return gCurrent != nullptr; }

void Services::setDevice(const DeviceInfo& device) {
    device_ = device;
    // A new Screen replaces the old one, so refresh rates and sleep timeout return to their
    // defaults; quality settings are kept.
    screen_ = Screen(device);
}

}  // namespace eng
