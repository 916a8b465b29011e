// The preference store's own file handling: whatever bytes lie in prefs.db, the store opens
// (moving a bad file aside) or refuses, and then reads and writes without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/preference_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = fuzzsupport::scratchFolder() / "prefs";
    // Emptied file by file: what a bad file was moved aside to, and the store's log and index.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        std::filesystem::remove_all(it->path(), ec);
    fuzzsupport::writeBytes(folder / eng::PreferenceStore::kFileName, fuzzsupport::asText(data, size));

    eng::PreferenceStore store;
    if (!store.open(folder)) return 0;
    store.getString("save");
    store.getInt("currentlevel_DeadZone");
    store.typeOf("save");
    store.copyValue("save", "save.unreadable");
    // Closing checkpoints the log into the file, as a flush would.
    store.setInt("UserConsent", 1);
    return 0;
}
