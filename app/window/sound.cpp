/*
 * Builds a waveform for a clip from its name and length, then plays the mixer's voices from those
 * waveforms through SDL. Once a frame update() makes the samples still needed, then under the
 * device lock pairs voices with entries of playing_, refreshes their settings and drops entries
 * whose voice has gone. SDL calls fill() from its own thread, and mix() moves each entry's
 * position on there, so update() sets a position just once, when the entry starts.
 */
#include "app/window/sound.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/services/log.h"

namespace window {
namespace {

constexpr float kTwoPi = 2 * eng::math::kPi;

bool hasWord(std::string_view name, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return name.find(w) != name.npos; });
}

// A repeatable noise source: the same clip sounds the same on every run.
struct Noise {
    std::uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^23 run from 0 to just under 2, so the result lies in [-1, 1).
        return float(state >> 8) / float(1u << 23) - 1;
    }
};

}  // namespace

// The first matching group wins, so the order counts: "fire_loop" is a Burst, not Music.
StandIn standInFor(std::string_view name) {
    if (hasWord(name, {"click", "tap"})) return StandIn::Click;
    if (hasWord(name, {"shot", "fire", "bomb", "explo", "gun", "blast"})) return StandIn::Burst;
    if (hasWord(name, {"music", "theme", "loop", "ambien"})) return StandIn::Music;
    return StandIn::Chime;
}

std::vector<float> standInSamples(const eng::AudioClip& clip, int sampleRate) {
    // At least one sample, so even a clip of zero length gives mix() a buffer to read.
    const int count = std::max(1, int(std::lround(clip.lengthSeconds * sampleRate)));
    std::vector<float> out(std::size_t(count), 0.0f);
    const float rate = float(sampleRate);
    // A pitch of its own for each cue, from its name, so two cues are told apart by ear.
    const auto hash = std::uint32_t(std::hash<std::string_view>{}(clip.name));
    switch (standInFor(clip.name)) {
        case StandIn::Click: {
            const int length = std::min(count, int(0.03f * rate));
            for (int i = 0; i < length; ++i)
                out[i] = 0.6f * std::sin(kTwoPi * 1800 * i / rate) * std::exp(-i / (0.006f * rate));
            break;
        }
        case StandIn::Burst: {
            Noise noise{hash | 1u};
            for (int i = 0; i < count; ++i) out[i] = 0.7f * noise.next() * std::exp(-i / (0.08f * rate));
            break;
        }
        case StandIn::Music: {
            // A slow arpeggio of a major chord, a note every half second.
            const float notes[] = {261.6f, 329.6f, 392.0f, 523.3f};
            const int noteLength = int(0.5f * rate);
            for (int i = 0; i < count; ++i) {
                float f = notes[(i / noteLength) % 4];
                // Time since this note began, so the fade restarts with each note while the sine
                // runs on from i.
                float t = float(i % noteLength) / rate;
                out[i] = 0.25f * std::sin(kTwoPi * f * i / rate) * std::exp(-t * 3);
            }
            break;
        }
        case StandIn::Chime: {
            // One of twelve semitone steps up from 440 Hz: a remainder of 3 gives about 523 Hz,
            // then 785 Hz for the second note.
            const float first = 440.0f * std::pow(2.0f, float(hash % 12) / 12.0f);
            const int half = count / 2;
            for (int i = 0; i < count; ++i) {
                float f = i < half ? first : first * 1.5f;
                float t = float(i < half ? i : i - half) / rate;
                out[i] = 0.4f * std::sin(kTwoPi * f * i / rate) * std::exp(-t * 4);
            }
            break;
        }
    }
    return out;
}

SoundDevice::SoundDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::Log::warning(std::string("Sound: no audio device (") + SDL_GetError() + "); playing on silent");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SoundDevice::fill;
    want.userdata = this;
    // With no changes allowed, SDL converts for the hardware itself, so mix() can count on mono
    // floats at kSampleRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) {
        eng::Log::warning(std::string("Sound: no audio device (") + SDL_GetError() + "); playing on silent");
        // The destructor returns early when device_ is 0, so the subsystem has to be released
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SoundDevice::~SoundDevice() {
    if (!device_) return;
    // Closing ends the callback, which reads samples_ and playing_, before those members are
    // destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const std::vector<float>& SoundDevice::samplesOf(const eng::AudioClip& clip) {
    auto it = samples_.find(&clip);
    if (it == samples_.end()) it = samples_.emplace(&clip, standInSamples(clip)).first;
    return it->second;
}

void SoundDevice::update(const eng::AudioMixer& mixer) {
    if (!device_) return;
    // Samples are made here, outside the lock, the first time a clip sounds.
    for (const eng::Voice& v : mixer.voices()) {
        if (v.clip) samplesOf(*v.clip);
    }
    SDL_LockAudioDevice(device_);
    for (Playing& p : playing_) p.seen = false;
    for (const eng::Voice& v : mixer.voices()) {
        if (!v.clip) continue;
        auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) {
            // Passing over entries already seen gives two identical voices started at the same
            // moment an entry each.
            return !p.seen && p.clip == v.clip && p.startedRealTime == v.startedRealTime && p.oneShot == v.oneShot;
        });
        if (it == playing_.end()) {
            // A voice first met part-way starts there: 0.5 s in is sample 22050. The volume and
            // pitch given here are replaced below, before the lock is released.
            playing_.push_back({v.clip, v.startedRealTime, v.oneShot, &samples_.at(v.clip),
                                double(v.positionSeconds) * kSampleRate, 0, 1, false, false, false});
            it = playing_.end() - 1;
        }
        const eng::AudioSource* source = v.source.get();
        it->volume = mixer.effectiveVolume(v);
        // Held at zero or above, so the position cannot run back past the start of the buffer.
        it->pitch = source ? std::max(source->pitch, 0.0f) : 1.0f;
        it->loop = source && source->loop && !v.oneShot;
        it->held = v.paused;
        it->seen = true;
    }
    std::erase_if(playing_, [](const Playing& p) { return !p.seen; });
    SDL_UnlockAudioDevice(device_);
}

void SoundDevice::fill(void* self, Uint8* stream, int bytes) {
    static_cast<SoundDevice*>(self)->mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

void SoundDevice::mix(float* out, int count) {
    std::fill(out, out + count, 0.0f);
    for (Playing& p : playing_) {
        const std::vector<float>& s = *p.samples;
        const double size = double(s.size());
        // Pitch is the step through the buffer and the fraction is cut off: at 1.5, samples 0, 1,
        // 3 and 4 are read.
        for (int i = 0; i < count && !p.held && p.position < size; ++i) {
            out[i] += s[std::size_t(p.position)] * p.volume;
            p.position += p.pitch;
            // Taking off the size, not resetting to 0, keeps the fraction: 100.5 in 100 samples
            // goes on at 0.5.
            if (p.position >= size && p.loop) p.position -= size;
        }
    }
    // Voices add up, so two at 0.7 and 0.6 would pass full scale; 1.3 becomes 1.
    for (int i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace window
