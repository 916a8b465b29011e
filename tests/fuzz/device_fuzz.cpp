// The device profile reader: any file is read or refused with one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/device.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzzsupport::scratchFolder() / "device.json";
    fuzzsupport::writeBytes(file, fuzzsupport::asText(data, size));
    eng::DeviceInfo device;
    std::string error;
    eng::loadDeviceProfile(file.string(), device, error);
    return 0;
}
