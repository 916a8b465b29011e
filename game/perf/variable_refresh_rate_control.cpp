/*
 * Sets a starting target frame rate, lets a slider change it, shows the current target in a label
 * and asks the application to quit once timeOut seconds of game time have passed. start fills the
 * countdown that update runs down, and onDestroy takes back the slider listener.
 */
#include "game/perf/variable_refresh_rate_control.h"

#include "engine/core/time.h"
#include "engine/services/services.h"

namespace game {

void VariableRefreshRateControl::start() {
    timeOuttimer = timeOut;
    eng::Quality& quality = eng::Services::current().quality();
    quality.setTargetFrameRate(kStartFrameRate);
    eng::setActive(notSupportedPanel, true);
    if (targetRefreshRate) {
        targetRefreshRate->setValueWithoutNotify(static_cast<float>(kStartFrameRate));
        // The listener captures nothing and looks the service up at each call, so it holds no
        // pointer to this component. The cast drops the fraction: 59.9 sets 59.
        sliderListener_ = targetRefreshRate->onValueChanged.addListener([](float value) {
            eng::Services::current().quality().setTargetFrameRate(static_cast<int>(value));
        });
    }
    if (supportedRefreshRates) {
        supportedRefreshRates->clearOptions();
        supportedRefreshRates->setValueWithoutNotify(-1);
    }
}

void VariableRefreshRateControl::update() {
    showTarget(eng::Services::current().quality().targetFrameRate());
    timeOuttimer -= eng::Time::deltaTime();
    // The timer goes on falling after it passes zero, so quitAsked_ keeps the request to a single
    // one.
    if (timeOuttimer < 0 && !quitAsked_) {
        quitAsked_ = true;
        eng::Services::current().application().quit();
    }
}

// Formats only when the rate changes.
void VariableRefreshRateControl::showTarget(int framesPerSecond) {
    // labelShown_ forces the first write even if the rate happens to equal the starting value of
    // shownRate_.
    if (!targetRefreshRateLabel || (labelShown_ && framesPerSecond == shownRate_)) return;
    targetRefreshRateLabel->text = "Target Refresh Rate: " + std::to_string(framesPerSecond) + " Hz";
    shownRate_ = framesPerSecond;
    labelShown_ = true;
}

void VariableRefreshRateControl::onDestroy() {
    // The slider may already be gone, or may outlive this component; left in place, the listener
    // would go on changing the target rate.
    if (targetRefreshRate && sliderListener_) targetRefreshRate->onValueChanged.removeListener(sliderListener_);
}

void VariableRefreshRateControl::reflect(eng::Reflection<VariableRefreshRateControl>& r) {
    r.field("supportedRefreshRates", &VariableRefreshRateControl::supportedRefreshRates)
        .field("targetRefreshRate", &VariableRefreshRateControl::targetRefreshRate)
        .field("targetRefreshRateLabel", &VariableRefreshRateControl::targetRefreshRateLabel)
        .field("notSupportedPanel", &VariableRefreshRateControl::notSupportedPanel)
        .field("timeOut", &VariableRefreshRateControl::timeOut)
        .field("timeOuttimer", &VariableRefreshRateControl::timeOuttimer);
}

ENGINE_COMPONENT(VariableRefreshRateControl);

}  // namespace game
