// ImageLoader: fills the slideshow strip with one slide per picture of a list, made from a
// slide template, then starts the shared slideshow at its first slide.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/routine/routine.h"

namespace game {

class ImageLoader : public eng::Component {
public:
    // Name of the object template (content/templates/<name>.json) of one slide, which holds
    // an Image on its root or below it.
    std::string imageTemplate;
    // Parent of the slides: the slideshow's content.
    eng::Ref<eng::SceneObject> slideSource;
    // Picture asset names, in slide order.
    std::vector<std::string> slideImageCollection;

    static void reflect(eng::Reflection<ImageLoader>& r);

protected:
    void start() override;

private:
    eng::Routine loadSlides();
    bool addSlide(const std::string& picture);
};

}  // namespace game
