#include "game/player/positional_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

eng::AudioSource* PositionalAudio::PlayClipAt(const eng::AudioClip* clip, const eng::Vec3& position,
                                              float volume, float blend, float pitch, float minDistance,
                                              float maxDistance) {
    if (!clip) return nullptr;
    eng::SceneObject& holder = eng::SceneObject::create("One shot audio");
    holder.transform().setPosition(position);
    auto& source = holder.addComponent<eng::AudioSource>();
    source.playOnAwake = false;
    source.clip = clip;
    source.volume = volume;
    source.spatialBlend = blend;
    source.pitch = pitch;
    source.minDistance = minDistance;
    source.maxDistance = maxDistance;
    source.play();
    // Sounds run in real seconds and the removal waits scaled ones, so at a slowed time
    // scale the holder outlives its sound, never the other way round.
    const float seconds = clip->lengthSeconds / std::max(0.01f, std::abs(pitch));
    eng::destroy(&holder, std::max(seconds, 0.0f) + 0.1f);
    return &source;
}

}  // namespace game
