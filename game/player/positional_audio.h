// PositionalAudio: a sound played once at a point in the world on a source of its own,
// removed when the sound ends.
#pragma once

#include "engine/audio/audio.h"
#include "engine/math/math.h"

namespace game {

class PositionalAudio {
public:
    // Plays `clip` at `position` (world) with the given volume (0 to 1), spatial blend
    // (0 flat to 1 positional), pitch, and minimum and maximum distances (metres). Returns
    // the playing source; null for a null clip. The source's object goes when the clip ends.
    static eng::AudioSource* PlayClipAt(const eng::AudioClip* clip, const eng::Vec3& position,
                                        float volume = 1, float blend = 1, float pitch = 1,
                                        float minDistance = 1, float maxDistance = 500);
};

}  // namespace game
