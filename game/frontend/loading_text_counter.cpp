#include "game/frontend/loading_text_counter.h"

#include <algorithm>
#include <charconv>

#include "game/frontend/main_menu_manager.h"
#include "game/profile/selection.h"

namespace game {
namespace {

// The general number form of a single float: up to 7 significant digits, no trailing zeros,
// and an upper-case exponent mark (1E-05, 1E+07) where the exponent form is used.
constexpr int kGeneralDigits = 7;

}  // namespace

std::string loadingTextCounter::percentText(float value) {
    char digits[32];
    auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, kGeneralDigits);
    std::string text(digits, error == std::errc() ? end : digits);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text + "%";
}

void loadingTextCounter::update() {
    if (!LoadingSlider || !loadingText) return;
    // Formats only when the value moved, so a still bar costs nothing.
    float value = LoadingSlider->value();
    if (shown_ && value == shownValue_) return;
    loadingText->text = percentText(value);
    shownValue_ = value;
    shown_ = true;
}

void loadingTextCounter::onDisable() {
    // A screen torn down with its scene is not a loading screen closing.
    if (gameObject().destroyPending()) return;
    // Only the wave mode goes on from its loading screen to the shop.
    if (!isSelected(GameMode::Waves)) return;
    if (MainMenuManager::Instance) {
        MainMenuManager::Instance->EnablePanel(MainMenuManager::Instance->weaponSelectionPanel.get());
    }
}

void loadingTextCounter::reflect(eng::Reflection<loadingTextCounter>& r) {
    r.field("LoadingSlider", &loadingTextCounter::LoadingSlider)
        .field("loadingText", &loadingTextCounter::loadingText);
}

ENGINE_COMPONENT(loadingTextCounter);

}  // namespace game
