// Shared by the fuzz targets: a scratch folder of the process's own for the readers that
// take files, and quiet logging. Fuzz targets only.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/services/log.h"

namespace fuzzsupport {

// Removed when the process exits normally; /dev/shm when there is one, so that the file
// written for every input costs no disk.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::filesystem::path made = base / ("shooter-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(made, ec);
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Refusals are logged as errors: millions of them would only slow the run down.
inline void quietLog() {
    eng::Log::setStandardErrorEnabled(false);
}

}  // namespace fuzzsupport
