/*
 * Turns the wave number, the enemies left and the warm-up seconds into HUD strings. Each setter
 * compares with the stored value first and rewrites the text widget on the same object only when
 * it has changed.
 */
#include "game/waves/wave_texts.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"

namespace game {

namespace {
void writeText(eng::Component& owner, std::string text) {
    // An object without a Text widget is skipped silently, while the caller's stored value still
    // changes.
    if (auto* widget = owner.gameObject().getComponent<eng::Text>()) widget->text = std::move(text);
}
}  // namespace

void WaveNumberText::setWaveGui(int wave) {
    if (wave == waveGui) return;
    waveGui = wave;
    refresh();
}

void WaveNumberText::setWaveGui2(int enemiesLeft) {
    if (enemiesLeft == waveGui2) return;
    waveGui2 = enemiesLeft;
    refresh();
}

void WaveNumberText::refresh() {
    // With waveGui 1 and waveGui2 5 this reads "Wave 1 - Enemies : 5".
    writeText(*this, "Wave " + std::to_string(waveGui) + " - Enemies : " + std::to_string(waveGui2));
}

void WaveNumberText::reflect(eng::Reflection<WaveNumberText>& r) {
    r.field("waveGui", &WaveNumberText::waveGui)
        .field("waveGui2", &WaveNumberText::waveGui2)
        .method("setWaveGui", &WaveNumberText::setWaveGui)
        .method("setWaveGui2", &WaveNumberText::setWaveGui2);
}

ENGINE_COMPONENT(WaveNumberText);

void WarmupCountdownText::setWarmupGui(float secondsLeft) {
    // The flags alone trigger no rewrite; set waveBegins and waveComplete before passing a new
    // time.
    if (secondsLeft == warmupGui) return;
    warmupGui = secondsLeft;
    writeText(*this, textFor(warmupGui, waveBegins, waveComplete));
}

std::string WarmupCountdownText::textFor(float secondsLeft, bool waveBegins, bool waveComplete) {
    // Completion is tested first, so it wins when both flags are set.
    if (waveComplete) return "WAVE COMPLETE";
    if (waveBegins) return "INCOMING WAVE";
    // nearbyint keeps the default rounding mode: halves go to the even neighbour.
    const long seconds = std::lround(std::nearbyint(secondsLeft));
    return "Warmup Time : " + std::to_string(seconds);
}

void WarmupCountdownText::reflect(eng::Reflection<WarmupCountdownText>& r) {
    r.field("warmupGui", &WarmupCountdownText::warmupGui)
        .field("waveBegins", &WarmupCountdownText::waveBegins)
        .field("waveComplete", &WarmupCountdownText::waveComplete)
        .field("textColor", &WarmupCountdownText::textColor)
        .method("setWarmupGui", &WarmupCountdownText::setWarmupGui);
}

ENGINE_COMPONENT(WarmupCountdownText);

}  // namespace game
