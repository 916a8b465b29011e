#include "game/profile/save_state.h"

#include <cmath>

#include "engine/services/screen.h"
#include "game/profile/xml_helper.h"

namespace game {
namespace {

// The highest shop weapon a profile can name: weaponOwned has a bit for each of 32.
constexpr std::int32_t kLastWeapon = 31;
// The modes of the mode screen: two story modes, the wave mode and the death match.
constexpr std::int32_t kLastMode = 3;

class Corrections {
public:
    void integer(const char* field, std::int32_t& value, std::int32_t lowest, std::int32_t highest) {
        const std::int32_t sound = std::clamp(value, lowest, highest);
        if (sound != value) note(field, std::to_string(value), std::to_string(sound));
        value = sound;
    }
    // Not a number becomes the creation value; anything else the nearest end of the range.
    void real(const char* field, float& value, float lowest, float highest, float creation) {
        const float sound = std::isnan(value) ? creation : std::clamp(value, lowest, highest);
        if (!(sound == value)) note(field, xmltext::formatFloat(value), xmltext::formatFloat(sound));
        value = sound;
    }
    void finite(const char* field, float& value, float creation) {
        if (std::isfinite(value)) return;
        note(field, xmltext::formatFloat(value), xmltext::formatFloat(creation));
        value = creation;
    }
    std::string text() && { return std::move(text_); }

private:
    void note(const char* field, const std::string& from, const std::string& to) {
        text_ += (text_.empty() ? "" : ", ") + std::string(field) + " " + from + " -> " + to;
    }
    std::string text_;
};

}  // namespace

std::string correctImpossibleValues(SaveState& state) {
    const SaveState fresh{};
    Corrections c;
    c.integer("gold", state.gold, 0, std::numeric_limits<std::int32_t>::max());
    c.integer("currentWeapon", state.currentWeapon, 0, kLastWeapon);
    c.integer("currentMission", state.currentMission, 0, kLastMode);
    c.finite("mouseSensitivity", state.mouseSensitivity, fresh.mouseSensitivity);
    c.real("music", state.music, 0, 1, fresh.music);
    c.real("sound", state.sound, 0, 1, fresh.sound);
    c.real("quality", state.quality, 0, static_cast<float>(eng::Quality::levelCount() - 1), fresh.quality);
    return std::move(c).text();
}

}  // namespace game
