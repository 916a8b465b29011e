// Sound: the engine's mixer heard through the desktop's audio device. There are no recorded
// clips, so each clip gets a short generated stand-in shaped by its name: a click for the
// clicks, a noise burst for shots and bombs, a soft loop for music, a two-note chime for
// every other cue, each as long as the clip table says. Volume, pitch, pausing, looping and
// the listener's pause and volume follow the mixer's voices every frame.
#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

namespace window {

inline constexpr int kSampleRate = 44100;

enum class StandIn { Click, Burst, Music, Chime };
StandIn standInFor(std::string_view clipName);

// Mono samples in [-1, 1], the clip's length long; the same every time for the same clip.
std::vector<float> standInSamples(const eng::AudioClip& clip, int sampleRate = kSampleRate);

class SoundDevice {
public:
    // Opens the desktop's default output; without one the game plays on silent.
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool isOpen() const { return device_ != 0; }
    // Once a frame, on the main thread: what the mixer sounds now.
    void update(const eng::AudioMixer& mixer);

private:
    struct Playing {
        const eng::AudioClip* clip;
        double startedRealTime;
        bool oneShot;
        const std::vector<float>* samples;
        double position;  // in samples
        float volume;
        float pitch;
        bool loop;
        bool held;
        bool seen;
    };
    static void fill(void* self, Uint8* stream, int bytes);
    void mix(float* out, int count);
    const std::vector<float>& samplesOf(const eng::AudioClip& clip);

    SDL_AudioDeviceID device_ = 0;
    // Node-based, so the audio thread's pointers stay valid as clips are added.
    std::unordered_map<const eng::AudioClip*, std::vector<float>> samples_;
    std::vector<Playing> playing_;  // shared with the audio thread under SDL's device lock
};

}  // namespace window
