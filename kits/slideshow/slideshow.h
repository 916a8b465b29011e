// Slideshow: a paged strip of slides, the children of `content`, one shown at a time. The
// strip starts at InitialStartSlide, which whoever fills it calls once the slides are in
// place; before that, paging does nothing. Paging wraps around both ways. With
// autoAdvanceSeconds above 0 the strip turns to the next slide on its own, and a page
// turned by hand starts that wait again. Headless, "shown" means active: the other slides
// are deactivated. Not a scroll view: it does not lay slides out or follow a drag.
#pragma once

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"

namespace slideshow {

class Slideshow : public eng::Component {
public:
    // The shared strip: the first one awake while none lives; absent once it is gone.
    static inline eng::Ref<Slideshow> Instance;

    // Parent of the slides, in strip order; read at every page turn, so slides added after
    // the start join the strip.
    eng::Ref<eng::SceneObject> content;
    // Scaled seconds a slide stays before the strip turns on its own; 0 or less: by hand only.
    float autoAdvanceSeconds = 0;

    // Shows the first slide and starts the automatic turning.
    void InitialStartSlide();
    void NextSlide();
    void PreviousSlide();
    // Shows slide `index`, clamped to the strip.
    void ShowSlide(int index);

    bool started() const { return started_; }
    // -1 before the start or while the strip is empty.
    int currentSlide() const;
    int slideCount() const;

    static void reflect(eng::Reflection<Slideshow>& r);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void show(int index);
    void restartAutoAdvance();
    eng::Routine turnPages();

    bool started_ = false;
    int current_ = 0;
    eng::RoutineHandle autoAdvance_;
};

}  // namespace slideshow
