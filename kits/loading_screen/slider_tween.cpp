/*
 * Keeps one clock, restarted on enable and advanced in update; place() turns it into a slider
 * position, at once on enabling and then once per running frame.
 */
#include "kits/loading_screen/slider_tween.h"

#include <algorithm>

#include "engine/core/time.h"

namespace loading_screen {

void SliderTween::onEnable() {
    elapsed_ = 0;
    running_ = true;
    place();
}

void SliderTween::update() {
    if (!running_) return;
    elapsed_ += ignoreTimeScale ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
    place();
    if (elapsed_ < seconds + holdSeconds) return;
    // Cleared before the listeners run, so one that re-enables this component keeps its restart.
    running_ = false;
    completed.invoke();
}

void SliderTween::place() {
    if (!slider) return;
    // Zero seconds puts the slider at `to` without dividing; the cap keeps it there during the
    // hold.
    float share = seconds > 0 ? std::min(elapsed_ / seconds, 1.0f) : 1.0f;
    slider->setValue(from + (to - from) * share);
}

void SliderTween::reflect(eng::Reflection<SliderTween>& r) {
    r.field("slider", &SliderTween::slider)
        .field("from", &SliderTween::from)
        .field("to", &SliderTween::to)
        .field("seconds", &SliderTween::seconds)
        .field("holdSeconds", &SliderTween::holdSeconds)
        .field("ignoreTimeScale", &SliderTween::ignoreTimeScale)
        .field("completed", &SliderTween::completed);
}

ENGINE_COMPONENT(SliderTween);

}  // namespace loading_screen
