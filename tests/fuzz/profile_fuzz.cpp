// The profile reader: any stored text either reads as a profile or is refused, and a
// profile that reads is written and read back to the very same record.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "game/profile/save_state.h"
#include "game/profile/xml_helper.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool same(const game::SaveState& a, const game::SaveState& b) {
    return a.gold == b.gold && a.weaponOwned == b.weaponOwned && a.currentWeapon == b.currentWeapon &&
           a.currentMode == b.currentMode && a.currentMission == b.currentMission &&
           same(a.mouseSensitivity, b.mouseSensitivity) && same(a.music, b.music) && same(a.sound, b.sound) &&
           same(a.quality, b.quality) && a.isRated == b.isRated && a.isTutorialWatched == b.isTutorialWatched;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<game::SaveState> read =
        game::Helper::Deserialize<game::SaveState>(fuzzsupport::asText(data, size), error);
    if (!read) return 0;
    std::optional<game::SaveState> again =
        game::Helper::Deserialize<game::SaveState>(game::Helper::Serialize(*read), error);
    if (!again || !same(*read, *again)) std::abort();
    return 0;
}
