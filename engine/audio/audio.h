// Audio models: clips named in an asset table, sources that play them (main clip and
// overlapping one-shots), the listener's pause and volume, and a mixer that knows what is
// sounding and what has started. Headless nothing is heard; a window build plays the
// mixer's voices. Not a DSP: there are no samples, only clip lengths and positions.
//
// Timing: sounds advance in real (unscaled) seconds times the source's pitch, so a time
// scale of 0 does not stop them; AudioListener::setPause(true) holds every source that
// does not ignore the listener pause. AudioSystem advances the voices at the start of each
// frame (the engine's input step), so during a frame's updates a sound started at
// real time t0 is at position (Time::unscaledTime() - t0) * pitch. The mixer belongs to
// the running Engine (Engine::system<AudioSystem>(), made on first use), so each run
// starts silent with an empty history.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"

namespace eng {

// ---- Clips ----------------------------------------------------------------------------

struct AudioClip {
    std::string name;
    float lengthSeconds = 0;  // at pitch 1
};

// The clips a run knows, by name. A clip once added keeps its address for the rest of
// the process (loading again updates lengths and adds names, never removes), so a
// `const AudioClip*` held by a component never dangles.
class AudioClipTable {
public:
    // The table scene files resolve clip names through.
    static AudioClipTable& current();

    // Reads {"clips": [{"name": "click", "length": 0.25}, ...]}. On a bad file returns
    // false with one message naming the file, the clip's index and the field, and changes
    // nothing.
    bool loadFile(const std::filesystem::path& file, std::string& error);
    // The same from text already read; `source` names it in messages.
    bool loadJson(const Json& document, const std::string& source, std::string& error);
    // Adds or updates one clip (tests, generated content).
    const AudioClip& add(std::string name, float lengthSeconds);

    const AudioClip* find(std::string_view name) const;
    std::size_t size() const { return clips_.size(); }
    // The file most recently loaded, for messages.
    const std::string& sourceName() const { return source_; }

private:
    std::vector<std::unique_ptr<AudioClip>> clips_;
    std::string source_ = "the audio clip table";
};

// Scene files write a clip's name, or null for none. An unknown name is refused.
template <>
struct FieldCodec<const AudioClip*> {
    static constexpr const char* kName = "audio clip (name)";
    static void read(const AudioClip*& out, const Json& v, const FieldContext& context);
    static Json write(const AudioClip* clip);
};

// ---- Sources and the listener --------------------------------------------------------------

// How a positional source fades between minDistance and maxDistance.
enum class AudioRolloff : std::uint8_t { Logarithmic, Linear };

class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;  // 0 to 1 (clamped where it is used)
    float pitch = 1;   // playback speed; 0 holds position
    bool loop = false;
    bool playOnAwake = true;  // plays each time it is enabled, as engines do
    bool mute = false;        // still plays (and advances), heard at 0
    float spatialBlend = 0;   // 0 two-dimensional to 1 fully positional
    float minDistance = 1;    // metres
    float maxDistance = 500;  // metres
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;
    float dopplerLevel = 1;   // 0 no pitch shift with motion
    // Leave out the effects on the source, the listener's effects and reverb zones.
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    int priority = 128;       // 0 (highest) to 256
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;

    // Starts `clip` from the beginning (restarting it if playing); one-shots carry on.
    void play();
    // Stops the clip and this source's one-shots.
    void stop();
    // Holds the clip and one-shots where they are; unPause resumes them.
    void pause();
    void unPause();
    // The clip or a one-shot is playing and not paused by pause(). The listener's pause
    // does not change it.
    bool isPlaying() const;
    bool isPaused() const;
    // Plays `oneShot` over whatever this source plays, at volume × volumeScale, ending
    // after its length (in pitch-scaled real seconds). A null clip is ignored.
    void playOneShot(const AudioClip* oneShot, float volumeScale = 1);
    // Seconds into the clip; 0 when not playing.
    float time() const;
    void setTime(float seconds);

    // A one-shot with no source, at a world position.
    static void playClipAtPoint(const AudioClip* clip, const Vec3& position, float volume = 1);

    static void reflect(Reflection<AudioSource>& r);

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

// The ears in the scene (one, on the camera). Pause and volume are engine-wide.
class AudioListener : public Component {
public:
    static bool paused();
    // Holds every source that does not ignore the listener pause.
    static void setPause(bool pause);
    // 0 to 1, multiplies every source that does not ignore the listener volume.
    static float volume();
    static void setVolume(float volume);
    static void reflect(Reflection<AudioListener>& r);
};

// ---- The mixer: what is sounding --------------------------------------------------------

struct Voice {
    const AudioClip* clip = nullptr;
    Ref<AudioSource> source;  // null for playClipAtPoint (and once the source is gone)
    std::string sourcePath;   // object path when started, "" for playClipAtPoint
    bool atPoint = false;     // started by playClipAtPoint
    bool oneShot = false;
    bool paused = false;  // by the source's pause()
    float volumeScale = 1;
    float positionSeconds = 0;
    double startedRealTime = 0;
};

// A record of one sound starting, kept for the whole run (until clearHistory).
struct PlayedSound {
    std::string clip;
    std::string sourcePath;
    double realTime = 0;    // Time::unscaledTime() when it started
    double scaledTime = 0;  // Time::time()
    std::int64_t frame = 0;
    bool oneShot = false;
};

class AudioMixer {
public:
    // The running engine's mixer.
    static AudioMixer& instance();

    // Voices that are playing now, paused ones included; valid until the next frame.
    const std::vector<Voice>& voices() const { return voices_; }
    // Names of clips heard now: voices not paused (by source or listener) whose source is
    // not muted. One name per voice, in starting order.
    std::vector<std::string> soundingClips() const;
    bool isSounding(std::string_view clip) const;
    // The voice's effective volume: clamped source volume × scale × listener volume, 0 when
    // muted or held.
    float effectiveVolume(const Voice& voice) const;

    const std::vector<PlayedSound>& history() const { return history_; }
    int playCount(std::string_view clip) const;
    void clearHistory() { history_.clear(); }

    // Exposed parameters (volume settings in decibels, say), kept for the window build.
    void setFloat(const std::string& name, float value);
    std::optional<float> getFloat(std::string_view name) const;

    // Moves every voice on by `realDeltaSeconds` (the listener pause applies) and drops
    // ended ones and those whose source is gone.
    void advance(float realDeltaSeconds);

private:
    friend class AudioSource;
    friend class AudioListener;
    void start(Voice voice);
    bool held(const Voice& voice) const;

    std::vector<Voice> voices_;
    std::vector<PlayedSound> history_;
    std::vector<std::pair<std::string, float>> parameters_;
    bool listenerPaused_ = false;
    float listenerVolume_ = 1;
};

// Owns the mixer and advances it once per frame. Reached through
// Engine::system<AudioSystem>() (AudioMixer::instance() does that); not made by hand.
class AudioSystem : public EngineSystem {
public:
    AudioMixer& mixer() { return mixer_; }
    void readInput() override;

private:
    AudioMixer mixer_;
};

}  // namespace eng
