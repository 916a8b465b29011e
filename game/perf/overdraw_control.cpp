/*
 * Builds a stack of copies from a template on the first frame, then switches them on and off from
 * the top. The list of copies and the active count work as a stack: copies below the count are on,
 * those from it upward are off. Both button operations keep that rule, then refresh the text and
 * write to the log.
 */
#include "game/perf/overdraw_control.h"

#include <algorithm>

#include "engine/content/json_scene_source.h"
#include "engine/services/log.h"

namespace game {

void OverdrawControl::start() {
    if (objectCount < 0) {
        eng::Log::error("OverdrawControl: " + gameObject().path() + " has objectCount " +
                        std::to_string(objectCount) + "; no copies are made");
    }
    // A negative count becomes 0, so it is reported once above and does not also raise the
    // template error below.
    const int count = std::max(objectCount, 0);
    instances.clear();
    eng::JsonSceneSource* content = eng::JsonSceneSource::installed();
    // A missing content source and an unknown template both give null here and end in the same
    // error.
    const eng::ObjectTemplate* copied = content && count > 0 ? content->loadTemplate(objectTemplate) : nullptr;
    if (count > 0 && !copied) {
        eng::Log::error("OverdrawControl: " + gameObject().path() + " has no template '" + objectTemplate +
                        "' to copy");
    }
    if (copied) {
        instances.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Copy 0 stands at the origin itself; copy 3 is three offsets away.
            const eng::Vec3 at = origin + static_cast<float>(i) * offset;
            instances.emplace_back(content->instantiate(*copied, at, eng::math::kIdentity));
        }
    }
    activeCount = static_cast<int>(instances.size());
    showCount();
}

// The count is also the index of the lowest copy that is off, so that copy is switched on before
// the count rises. The limit is the number of copies made, which is 0 when the template was
// missing, whatever objectCount says.
void OverdrawControl::Increase() {
    if (activeCount >= static_cast<int>(instances.size())) return;
    eng::setActive(instances[static_cast<std::size_t>(activeCount)], true);
    ++activeCount;
    showCount();
    eng::Log::info("Increase");
}

// Lowers the count first, since the top copy sits one below it: with 10 on, index 9 goes off.
void OverdrawControl::Decrease() {
    if (activeCount <= 0) return;
    --activeCount;
    eng::setActive(instances[static_cast<std::size_t>(activeCount)], false);
    showCount();
    eng::Log::info("Decrease");
}

void OverdrawControl::showCount() {
    if (overdrawText) overdrawText->text = kTextPrefix + std::to_string(activeCount);
}

void OverdrawControl::reflect(eng::Reflection<OverdrawControl>& r) {
    r.field("objectCount", &OverdrawControl::objectCount)
        .field("origin", &OverdrawControl::origin)
        .field("offset", &OverdrawControl::offset)
        .field("objectTemplate", &OverdrawControl::objectTemplate)
        .field("overdrawText", &OverdrawControl::overdrawText)
        .field("activeCount", &OverdrawControl::activeCount)
        .field("instances", &OverdrawControl::instances)
        .method("Increase", &OverdrawControl::Increase)
        .method("Decrease", &OverdrawControl::Decrease);
}

ENGINE_COMPONENT(OverdrawControl);

}  // namespace game
