/*
 * Turns a strip by activating one child of the content object and deactivating its siblings. Every
 * turn goes through show(), which also records the index. Calls that turn a page by hand then
 * restart the timed routine, while the routine itself loops and calls show() directly.
 */
#include "kits/slideshow/slideshow.h"

#include <algorithm>

namespace slideshow {

void Slideshow::awake() {
    if (!Instance) Instance = this;
}

void Slideshow::onEnable() {
    // Deactivating the object stopped the turning; coming back resumes it.
    if (started_) restartAutoAdvance();
}

void Slideshow::onDisable() {
    stopRoutine(autoAdvance_);
    autoAdvance_ = {};
}

int Slideshow::slideCount() const {
    return content ? content->transform().childCount() : 0;
}

int Slideshow::currentSlide() const {
    int count = slideCount();
    // Slides may have gone since the last turn, so the stored index is capped: 4 with three slides
    // left reads as 2.
    return started_ && count > 0 ? std::min(current_, count - 1) : -1;
}

void Slideshow::show(int index) {
    int count = slideCount();
    // std::clamp needs an upper bound no lower than its lower one, and count - 1 would be -1 here.
    if (count == 0) return;
    current_ = std::clamp(index, 0, count - 1);
    for (int i = 0; i < count; ++i) content->transform().child(i).gameObject().setActive(i == current_);
}

void Slideshow::InitialStartSlide() {
    started_ = true;
    show(0);
    restartAutoAdvance();
}

void Slideshow::NextSlide() {
    if (!started_ || slideCount() == 0) return;
    show((currentSlide() + 1) % slideCount());
    restartAutoAdvance();
}

void Slideshow::PreviousSlide() {
    if (!started_ || slideCount() == 0) return;
    // Adding the count first keeps the left side of % from going negative: from slide 0 of 3, (0 +
    // 3 - 1) % 3 is 2.
    show((currentSlide() + slideCount() - 1) % slideCount());
    restartAutoAdvance();
}

void Slideshow::ShowSlide(int index) {
    if (!started_) return;
    show(index);
    restartAutoAdvance();
}

void Slideshow::restartAutoAdvance() {
    stopRoutine(autoAdvance_);
    autoAdvance_ = {};
    if (autoAdvanceSeconds > 0 && isActiveAndEnabled()) autoAdvance_ = startRoutine(turnPages());
}

eng::Routine Slideshow::turnPages() {
    while (true) {
        co_await eng::seconds(autoAdvanceSeconds);
        int count = slideCount();
        // NextSlide() would stop the very routine running here.
        if (count > 0) show((currentSlide() + 1) % count);
    }
}

void Slideshow::reflect(eng::Reflection<Slideshow>& r) {
    r.field("content", &Slideshow::content)
        .field("autoAdvanceSeconds", &Slideshow::autoAdvanceSeconds)
        .method("InitialStartSlide", &Slideshow::InitialStartSlide)
        .method("NextSlide", &Slideshow::NextSlide)
        .method("PreviousSlide", &Slideshow::PreviousSlide)
        .method("ShowSlide", &Slideshow::ShowSlide);
}

ENGINE_COMPONENT(Slideshow);

}  // namespace slideshow
