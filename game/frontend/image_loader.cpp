#include "game/frontend/image_loader.h"

#include "engine/content/json_scene_source.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"
#include "kits/slideshow/slideshow.h"

namespace game {

void ImageLoader::start() {
    startRoutine(loadSlides());
}

eng::Routine ImageLoader::loadSlides() {
    // A frame first, so that every object of the scene has had its first frame before the
    // strip is filled and started.
    co_await eng::nextFrame();
    for (const std::string& picture : slideImageCollection) {
        // The template is missing or broken: the loader has said why, once is enough.
        if (!addSlide(picture)) break;
    }
    if (slideshow::Slideshow::Instance) slideshow::Slideshow::Instance->InitialStartSlide();
}

bool ImageLoader::addSlide(const std::string& picture) {
    eng::JsonSceneSource* content = eng::JsonSceneSource::installed();
    if (!slideSource || !content) {
        eng::Log::error("ImageLoader: no " +
                        std::string(slideSource ? "content to make slides from" : "slideSource"));
        return false;
    }
    eng::SceneObject* slide = content->instantiate(imageTemplate, &slideSource->transform());
    if (!slide) return false;
    slide->transform().setLocalPosition(eng::Vec3(0));
    if (auto* image = slide->getComponentInChildren<eng::Image>(true)) image->sprite = picture;
    return true;
}

void ImageLoader::reflect(eng::Reflection<ImageLoader>& r) {
    r.field("imageTemplate", &ImageLoader::imageTemplate)
        .field("slideSource", &ImageLoader::slideSource)
        .field("slideImageCollection", &ImageLoader::slideImageCollection);
}

ENGINE_COMPONENT(ImageLoader);

}  // namespace game
