// The ad network configuration reader: any file is read or refused with one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kits/ads/ads_config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzzsupport::scratchFolder() / "ads.json";
    fuzzsupport::writeBytes(file, fuzzsupport::asText(data, size));
    ads::NetworkConfig config;
    std::string error;
    ads::loadNetworkConfig(file.string(), config, error);
    return 0;
}
