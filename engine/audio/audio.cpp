/*
 * Tracks what is playing as a list of voices, each a clip, a position in seconds and perhaps a
 * source, and moves them on once a frame by unscaled time. Sources keep settings but no playback
 * state: their methods add, flag, search or remove voices in the running engine's mixer, matched
 * by source. Voices enter the list through AudioMixer::start, which also records history, and
 * leave when stopped, replaced by a restart, finished or orphaned. Clips come from JSON that is
 * checked as a whole before the table changes, and voices and components then point at the table's
 * clips.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/services/json_file.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/log.h"

namespace eng {
namespace {

// NaN is tested first because std::clamp would hand it straight back, and it would then spread
// through every volume product. It counts as silence here.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

double realNow() {
    return Time::unscaledTime();
}

// Holds checked entries until the whole document has passed, so that a bad later entry cannot
// leave the table half loaded.
struct ParsedClip {
    std::string name;
    float lengthSeconds;
};

// Throws FieldError naming the clip's index and the field.
std::vector<ParsedClip> parseClips(const Json& document) {
    if (!document.is_object() || !document.contains("clips")) {
        throw FieldError("expected an object with a \"clips\" list");
    }
    // An unknown field is an error rather than ignored, so a misspelt name is reported.
    for (const auto& [key, value] : document.items()) {
        if (key != "clips") throw FieldError("unknown field '" + key + "'");
    }
    const Json& clips = document["clips"];
    if (!clips.is_array()) throw FieldError("field 'clips': expected a list, found " + jsonExcerpt(clips));
    std::vector<ParsedClip> out;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Json& c = clips[i];
        std::string where = "clips[" + std::to_string(i) + "]";
        if (!c.is_object()) throw FieldError(where + ": expected {\"name\": ..., \"length\": ...}");
        for (const auto& [key, value] : c.items()) {
            if (key != "name" && key != "length") throw FieldError(where + ": unknown field '" + key + "'");
        }
        // Presence is checked before the lookups below, since operator[] on a const object cannot
        // insert a missing key.
        if (!c.contains("name")) throw FieldError(where + ": field 'name' is missing");
        if (!c.contains("length")) throw FieldError(where + ": field 'length' is missing");
        const Json& name = c["name"];
        // The range test below reads the length as a double, so 1e300 can be compared with the
        // float maximum before it is narrowed. Its comparisons are negated so that NaN fails them
        // as well.
        const Json& length = c["length"];
        if (!name.is_string() || name.get<std::string>().empty()) {
            throw FieldError(where + ": field 'name': expected a non-empty string, found " + jsonExcerpt(name));
        }
        // A length a float cannot hold would read as infinity.
        if (!length.is_number() || !(length.get<double>() >= 0) ||
            !(length.get<double>() <= std::numeric_limits<float>::max())) {
            throw FieldError(where + ": field 'length': expected seconds (0 or more), found " +
                             jsonExcerpt(length));
        }
        std::string n = name.get<std::string>();
        // A repeat within one document is refused here, whereas a name already in the table from
        // an earlier load is an update, handled by add().
        for (const ParsedClip& earlier : out) {
            if (earlier.name == n) throw FieldError(where + ": field 'name': '" + n + "' is listed twice");
        }
        // The name is moved only now, after the last message that needs it.
        out.push_back({std::move(n), length.get<float>()});
    }
    return out;
}

}  // namespace

// ---- Clips ----------------------------------------------------------------------------

AudioClipTable& AudioClipTable::current() {
    // One table for the whole process, made on the first call. It outlives any single Engine, so
    // clip pointers stay good from one run to the next.
    static AudioClipTable table;
    return table;
}

bool AudioClipTable::loadFile(const std::filesystem::path& file, std::string& error) {
    // A document that could not be read stops at the &&, leaving the error as readJsonFile set it.
    std::optional<Json> document = readJsonFile(file, error);
    return document && loadJson(*document, file.string(), error);
}

bool AudioClipTable::loadJson(const Json& document, const std::string& source, std::string& error) {
    std::vector<ParsedClip> parsed;
    try {
        parsed = parseClips(document);
    } catch (const FieldError& e) {
        // The source goes in front of the parser's message, as in "audio.json: clips[1]: field
        // 'name' is missing".
        error = source + ": " + e.what();
        return false;
    }
    // Parsing has succeeded by this point, so entries can go in one by one. The source name
    // changes only on success, so a refused load keeps the earlier one.
    for (ParsedClip& c : parsed) add(std::move(c.name), c.lengthSeconds);
    source_ = source;
    return true;
}

const AudioClip& AudioClipTable::add(std::string name, float lengthSeconds) {
    for (auto& c : clips_) {
        if (c->name == name) {
            // Updated in place: components and voices already pointing at this clip see the new
            // length at once.
            c->lengthSeconds = lengthSeconds;
            return *c;
        }
    }
    // Each clip has its own allocation, so growing the vector moves the owning pointers and not
    // the clips.
    clips_.push_back(std::make_unique<AudioClip>(AudioClip{std::move(name), lengthSeconds}));
    return *clips_.back();
}

const AudioClip* AudioClipTable::find(std::string_view name) const {
    for (const auto& c : clips_) {
        if (c->name == name) return c.get();
    }
    return nullptr;
}

void FieldCodec<const AudioClip*>::read(const AudioClip*& out, const Json& v, const FieldContext&) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) detail::wrongType(kName, v);
    const AudioClipTable& table = AudioClipTable::current();
    const AudioClip* clip = table.find(v.get<std::string>());
    // The output is assigned only after the lookup succeeds, so an unknown name leaves the field's
    // former value.
    if (!clip)
        throw FieldError("no audio clip named '" + v.get<std::string>() + "' in " + table.sourceName());
    out = clip;
}

// The inverse of read: no clip becomes JSON null, which reads back as no clip.
Json FieldCodec<const AudioClip*>::write(const AudioClip* clip) {
    return clip ? Json(clip->name) : Json();
}

// ---- Sources ------------------------------------------------------------------------------

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("Can not play a disabled audio source: " + gameObject().path());
        return;
    }
    AudioMixer& mixer = AudioMixer::instance();
    // Keeps at most one main voice per source, which time() relies on when it returns the first
    // match. This runs before the clip check, so play() with the clip cleared still ends the old
    // sound.
    std::erase_if(mixer.voices_, [this](const Voice& v) { return !v.oneShot && v.source == this; });
    if (!clip) return;
    mixer.start(
        Voice{.clip = clip, .source = this, .sourcePath = gameObject().path(), .startedRealTime = realNow()});
}

// Takes one-shots too, but not playClipAtPoint voices, whose source is null. The history keeps its
// records.
void AudioSource::stop() {
    std::erase_if(AudioMixer::instance().voices_, [this](const Voice& v) { return v.source == this; });
}

// Flags only the voices present now. A one-shot started afterwards is not paused, so isPlaying()
// and isPaused() can both be true.
void AudioSource::pause() {
    for (Voice& v : AudioMixer::instance().voices_) {
        if (v.source == this) v.paused = true;
    }
}

void AudioSource::unPause() {
    for (Voice& v : AudioMixer::instance().voices_) {
        if (v.source == this) v.paused = false;
    }
}

bool AudioSource::isPlaying() const {
    const auto& voices = AudioMixer::instance().voices_;
    return std::any_of(voices.begin(), voices.end(),
                       [this](const Voice& v) { return v.source == this && !v.paused; });
}

bool AudioSource::isPaused() const {
    const auto& voices = AudioMixer::instance().voices_;
    return std::any_of(voices.begin(), voices.end(),
                       [this](const Voice& v) { return v.source == this && v.paused; });
}

void AudioSource::playOneShot(const AudioClip* oneShot, float volumeScale) {
    // Checked before the enabled test, so a null clip on a disabled source gives no warning.
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        Log::warning("Can not play a disabled audio source: " + gameObject().path());
        return;
    }
    // The voice keeps its own clip pointer, so changing the source's clip later does not affect
    // it.
    AudioMixer::instance().start(Voice{.clip = oneShot,
                                       .source = this,
                                       .sourcePath = gameObject().path(),
                                       .oneShot = true,
                                       .volumeScale = volumeScale,
                                       .startedRealTime = realNow()});
}

float AudioSource::time() const {
    for (const Voice& v : AudioMixer::instance().voices_) {
        if (!v.oneShot && v.source == this) return v.positionSeconds;
    }
    return 0;
}

// Has no effect without a main voice. Past the end is clamped: 9 on a 1 s clip gives 1, and a
// voice that neither loops nor is held then ends at the next advance.
void AudioSource::setTime(float seconds) {
    for (Voice& v : AudioMixer::instance().voices_) {
        if (!v.oneShot && v.source == this)
            v.positionSeconds = std::clamp(seconds, 0.0f, v.clip->lengthSeconds);
    }
}

void AudioSource::playClipAtPoint(const AudioClip* clip, const Vec3& /*position*/, float volume) {
    if (!clip) return;
    Voice voice;
    voice.clip = clip;
    // Tells advance() that the null source is intended and does not mean a destroyed one.
    voice.atPoint = true;
    voice.oneShot = true;
    voice.volumeScale = volume;
    voice.startedRealTime = realNow();
    AudioMixer::instance().start(std::move(voice));
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

// Voices are dropped, not paused, so enabling again can only start the clip from its beginning.
void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

void AudioSource::reflect(Reflection<AudioSource>& r) {
    r.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("rolloffMode", &AudioSource::rolloffMode)
        .field("dopplerLevel", &AudioSource::dopplerLevel)
        .field("bypassEffects", &AudioSource::bypassEffects)
        .field("bypassListenerEffects", &AudioSource::bypassListenerEffects)
        .field("bypassReverbZones", &AudioSource::bypassReverbZones)
        .field("priority", &AudioSource::priority)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause);
}
ENGINE_COMPONENT(AudioSource);

// ---- Listener -----------------------------------------------------------------------------

bool AudioListener::paused() {
    return AudioMixer::instance().listenerPaused_;
}
// Voices' own paused flags are untouched, so lifting the listener pause leaves individually paused
// sources paused.
void AudioListener::setPause(bool pause) {
    AudioMixer::instance().listenerPaused_ = pause;
}
float AudioListener::volume() {
    return AudioMixer::instance().listenerVolume_;
}
void AudioListener::setVolume(float volume) {
    // Clamped when stored, because effectiveVolume() multiplies by it unchecked.
    AudioMixer::instance().listenerVolume_ = clamp01(volume);
}
void AudioListener::reflect(Reflection<AudioListener>&) {}
ENGINE_COMPONENT(AudioListener);

// ---- Mixer --------------------------------------------------------------------------------

AudioMixer& AudioMixer::instance() {
    return Engine::current().system<AudioSystem>().mixer();
}

// A voice without a source has no ignore flag to consult, so the listener pause holds it.
bool AudioMixer::held(const Voice& v) const {
    if (v.paused) return true;
    AudioSource* s = v.source.get();
    return listenerPaused_ && !(s && s->ignoreListenerPause);
}

std::vector<std::string> AudioMixer::soundingClips() const {
    std::vector<std::string> out;
    for (const Voice& v : voices_) {
        // Only holding and muting exclude a voice; one with volume 0 is still listed. isSounding()
        // repeats this test, so the two must change together.
        if (!held(v) && !(v.source && v.source->mute)) out.push_back(v.clip->name);
    }
    return out;
}

bool AudioMixer::isSounding(std::string_view clip) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.clip->name == clip && !held(v) && !(v.source && v.source->mute);
    });
}

// Source volume 2 clamps to 1; with scale 0.5 and listener volume 0.5 the result is 0.25. The
// scale itself is not clamped, so the result can exceed 1.
float AudioMixer::effectiveVolume(const Voice& v) const {
    AudioSource* s = v.source.get();
    if (held(v) || (s && s->mute)) return 0;
    float volume = (s ? clamp01(s->volume) : 1.0f) * v.volumeScale;
    if (!(s && s->ignoreListenerVolume)) volume *= listenerVolume_;
    return volume;
}

// Counts starts, including sounds that have since ended, back to the last clearHistory().
int AudioMixer::playCount(std::string_view clip) const {
    return static_cast<int>(std::count_if(history_.begin(), history_.end(),
                                          [&](const PlayedSound& p) { return p.clip == clip; }));
}

void AudioMixer::setFloat(const std::string& name, float value) {
    for (auto& [n, v] : parameters_) {
        if (n == name) {
            v = value;
            return;
        }
    }
    parameters_.emplace_back(name, value);
}

std::optional<float> AudioMixer::getFloat(std::string_view name) const {
    for (const auto& [n, v] : parameters_) {
        if (n == name) return v;
    }
    // Sets a parameter that was never set apart from one set to 0.
    return std::nullopt;
}

void AudioMixer::start(Voice voice) {
    assert(voice.clip);
    // Recorded before the voice is moved from below. Name and path are copied, so the record
    // outlives both voice and source.
    history_.push_back(PlayedSound{voice.clip->name, voice.sourcePath, voice.startedRealTime, Time::time(),
                                   Time::frameCount(), voice.oneShot});
    voices_.push_back(std::move(voice));
}

void AudioMixer::advance(float realDeltaSeconds) {
    std::erase_if(voices_, [&](Voice& v) {
        AudioSource* s = v.source.get();
        // Tested before held(), otherwise an orphaned voice would stay in the list for as long as
        // it was paused.
        if (!v.atPoint && !s) return true;
        if (held(v)) return false;
        // The absolute value keeps the position rising for a negative pitch; pitch 0 leaves it
        // where it is.
        v.positionSeconds += realDeltaSeconds * std::abs(s ? s->pitch : 1.0f);
        float length = v.clip->lengthSeconds;
        // Looping applies to the main clip only, so one-shots on a looping source still end.
        // Wrapping keeps the overshoot: 1.02 s into a 1 s clip becomes 0.02.
        if (!v.oneShot && s && s->loop) {
            if (length > 0) v.positionSeconds = std::fmod(v.positionSeconds, length);
            return false;
        }
        return v.positionSeconds >= length;
    });
}

// ---- System -------------------------------------------------------------------------------

void AudioSystem::readInput() {
    // Runs ahead of the frame's updates, so a sound started in an update first moves on in the
    // next frame.
    mixer_.advance(Engine::current().time().unscaledDeltaTime);
}

}  // namespace eng
