#include "game/player/positional_audio.h"

namespace game {

eng::AudioSource* PositionalAudio::PlayClipAt(const eng::AudioClip*, const eng::Vec3&, float, float, float, float,
                                              float) {
    return nullptr;
}

}  // namespace game
