// Conditions on what the player hears and on the engine state the game sets for them: the
// sounds started in this launch and those sounding now, the music, the quality level, the
// pointer's lock and visibility, the screen's sleep and the audio listener's pause.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/services/services.h"

namespace app {
namespace {

// ---- Sounds -------------------------------------------------------------------------------

std::string timesText(int count) {
    // Only a count of exactly 1 takes the singular. sound-count can pass 0 for a known clip, which
    // reads "0 times".
    return std::to_string(count) + (count == 1 ? " time" : " times");
}

// What started in this launch, for a message: the names in starting order, once each.
std::string startedClips(const eng::AudioMixer& mixer) {
    // A search through the names kept so far, rather than a set, preserves the order of first
    // starts: a history of a, b, a gives a, b.
    std::vector<std::string> names;
    for (const eng::PlayedSound& played : mixer.history()) {
        if (std::find(names.begin(), names.end(), played.clip) == names.end()) names.push_back(played.clip);
    }
    if (names.empty()) return "no sound started in this launch";
    std::string text = "started in this launch:";
    for (const std::string& name : names) text += " " + inQuotes(name);
    return text;
}

// A clip the content does not know can never sound: say so rather than "not played".
bool knownClip(const std::string& clip, Check& unknown) {
    // The lookup runs each time a condition is checked, against the table current at that moment,
    // not when the script line is read. `unknown` is written only when the result is false, so
    // callers use it only then.
    if (eng::AudioClipTable::current().find(clip)) return true;
    unknown = {false,
               "no clip named " + inQuotes(clip) + " in " + eng::AudioClipTable::current().sourceName()};
    return false;
}

// Refuses an empty name while the line is being read. The music condition depends on this: there
// an empty string stands for "any clip", so without the throw `music playing ""` would quietly
// mean any music.
std::string readClipName(const Args& args, std::size_t at, const char* usage) {
    std::string clip = args.text(at);
    if (clip.empty()) throw ScriptError(std::string("a clip name must not be empty; usage: ") + usage);
    return clip;
}

// The outer lambda validates the words and throws ScriptError on bad ones; the lambda it returns
// asks the mixer when the condition is checked. The returned lambdas capture the clip name by
// value, since `args` is only a reference to something the caller holds.
const ConditionRegistrar kSound(
    "sound", "sound played|playing \"CLIP\"",
    "CLIP started in this launch (a one-shot or a source's clip), or is heard now",
    [](const Args& args, const ParseContext&) -> Condition {
        constexpr const char* usage = "sound played|playing \"CLIP\"";
        args.expectCount(2, usage);
        const std::string& what = args.text(0);
        // The first word is a keyword, so it must be bare: `sound "played" "X"` is refused even
        // though its text matches.
        if (args[0].quoted || (what != "played" && what != "playing"))
            throw ScriptError("sound takes played or playing, not '" + what + "'");
        std::string clip = readClipName(args, 1, usage);
        // The two words give separate checks. "played" looks back over the whole launch and still
        // holds after the sound has ended, while "playing" looks only at the present moment.
        if (what == "played") {
            return [clip](Session&) -> Check {
                if (Check unknown; !knownClip(clip, unknown)) return unknown;
                const eng::AudioMixer& mixer = eng::AudioMixer::instance();
                // The failure message lists what did start, so that a script naming the wrong clip
                // can be corrected from the message alone.
                int count = mixer.playCount(clip);
                if (count == 0) return {false, inQuotes(clip) + " never started; " + startedClips(mixer)};
                return {true, inQuotes(clip) + " started " + timesText(count)};
            };
        }
        return [clip](Session&) -> Check {
            if (Check unknown; !knownClip(clip, unknown)) return unknown;
            // One snapshot serves both the verdict and the message, so the text describes the same
            // list the search was made in.
            std::vector<std::string> sounding = eng::AudioMixer::instance().soundingClips();
            bool heard = std::find(sounding.begin(), sounding.end(), clip) != sounding.end();
            // The list is reported whether the check holds or not. Names appear as the mixer gives
            // them, without the removal of repeats that startedClips does.
            std::string found = sounding.empty() ? "nothing sounding" : "sounding:";
            for (const std::string& name : sounding) found += " " + inQuotes(name);
            return {heard, found};
        };
    });

// A clip missing from the table fails whatever the comparison is. A misspelt name in `sound-count
// "X" == 0` therefore does not pass merely because nothing of that name ever started.
const ConditionRegistrar kSoundCount(
    "sound-count", "sound-count \"CLIP\" OP N", "how many times CLIP started in this launch",
    [](const Args& args, const ParseContext&) -> Condition {
        constexpr const char* usage = "sound-count \"CLIP\" OP N";
        args.expectCount(3, usage);
        std::string clip = readClipName(args, 0, usage);
        // The operator and the number are parsed together into one test, so a bad one is reported
        // while the line is read and the check only has to apply it.
        CountTest test = parseCountTest(args[1], args[2]);
        return [clip, test](Session&) -> Check {
            if (Check unknown; !knownClip(clip, unknown)) return unknown;
            int count = eng::AudioMixer::instance().playCount(clip);
            return {test.holds(count), inQuotes(clip) + " started " + timesText(count)};
        };
    });

// Music is a source's own looping clip (not a one-shot), heard: not held by a pause or
// the listener's pause, not muted, above volume 0.
bool isMusic(const eng::Voice& voice) {
    // Decides the kind of voice only; whether it is heard is left to the caller, which looks at
    // the effective volume. The source pointer is tested before `loop` is read, so a voice without
    // a source counts as not music.
    return !voice.oneShot && voice.source && voice.source->loop;
}

const ConditionRegistrar kMusic(
    "music", "music playing [\"CLIP\"]", "a source's looping clip (CLIP, when named) is heard now",
    [](const Args& args, const ParseContext&) -> Condition {
        constexpr const char* usage = "music playing [\"CLIP\"]";
        args.expectCount(1, 2, usage);
        if (args[0].quoted || args.text(0) != "playing")
            throw ScriptError("music takes playing, not '" + args.text(0) + "'");
        // An empty string marks the form without a clip. It cannot be confused with a name from
        // the script, because readClipName throws on an empty one.
        std::string clip = args.size() == 2 ? readClipName(args, 1, usage) : std::string();
        return [clip](Session&) -> Check {
            // The table lookup is skipped when no clip was named, since the empty marker is not a
            // name to look up.
            if (Check unknown; !clip.empty() && !knownClip(clip, unknown)) return unknown;
            const eng::AudioMixer& mixer = eng::AudioMixer::instance();
            bool heard = false;
            std::string found;
            for (const eng::Voice& voice : mixer.voices()) {
                if (!isMusic(voice)) continue;
                float volume = mixer.effectiveVolume(voice);
                // The loop does not stop at the first match, because `found` is to list every
                // music voice, silent ones included. With "A" at volume 0 and "B" at 0.8, `music
                // playing` holds, `music playing "A"` fails, and both messages show the two
                // voices.
                heard = heard || ((clip.empty() || voice.clip->name == clip) && volume > 0);
                found += (found.empty() ? "music: " : ", ") + inQuotes(voice.clip->name) + " on '" +
                         voice.sourcePath + "' at volume " + formatNumber(volume);
            }
            return {heard, found.empty() ? "no music playing" : found};
        };
    });

// ---- Engine state ---------------------------------------------------------------------------

const ConditionRegistrar kQuality("quality", "quality OP N",
                                  "the engine's quality level (0 Very Low to 5 Ultra)",
                                  [](const Args& args, const ParseContext&) -> Condition {
                                      args.expectCount(2, "quality OP N");
                                      CountTest test = parseCountTest(args[0], args[1]);
                                      // The level is read from the session at each check, so a
                                      // change the game makes during the scenario is seen.
                                      return [test](Session& s) -> Check {
                                          int level = s.game().services().quality().qualityLevel();
                                          // The level also serves as the index into levelNames, so
                                          // the names must cover every level the engine can
                                          // report.
                                          return {test.holds(level),
                                                  "quality level " + std::to_string(level) + " (" +
                                                      eng::Quality::levelNames()[std::size_t(level)] + ")"};
                                      };
                                  });

std::string cursorText() {
    // "free" is the starting value, so any lock state other than Locked or Confined reads as free.
    const char* lock = "free";
    if (eng::Cursor::lockState() == eng::CursorLockMode::Locked) lock = "locked";
    if (eng::Cursor::lockState() == eng::CursorLockMode::Confined) lock = "confined";
    return std::string("cursor ") + lock + " and " + (eng::Cursor::visible() ? "visible" : "hidden");
}

const ConditionRegistrar kCursor(
    "cursor", "cursor locked|confined|free|visible|hidden",
    "the pointer's lock or visibility as the game set it",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(1, "cursor locked|confined|free|visible|hidden");
        const std::string& word = args.text(0);
        // Stays empty unless one of the words below matches, and an empty std::function converts
        // to false. That is how an unknown word is recognised, so a new word needs a line here and
        // a mention in the usage and error texts.
        std::function<bool()> test;
        if (word == "locked") test = [] { return eng::Cursor::lockState() == eng::CursorLockMode::Locked; };
        if (word == "confined")
            test = [] { return eng::Cursor::lockState() == eng::CursorLockMode::Confined; };
        if (word == "free") test = [] { return eng::Cursor::lockState() == eng::CursorLockMode::None; };
        if (word == "visible") test = [] { return eng::Cursor::visible(); };
        if (word == "hidden") test = [] { return !eng::Cursor::visible(); };
        // The quoted test is needed as well: a quoted "locked" has already set `test` above, yet
        // must be refused as a keyword.
        if (args[0].quoted || !test)
            throw ScriptError("cursor takes locked, confined, free, visible or hidden, not '" + word + "'");
        // The message gives both lock and visibility whichever was asked about, so a failed
        // `cursor locked` also shows whether the pointer was hidden.
        return [test](Session&) { return Check{test(), cursorText()}; };
    });

std::string sleepText(int timeout) {
    // The two special values are compared first; otherwise they would be printed as a number of
    // seconds.
    if (timeout == eng::Screen::kNeverSleep) return "screen never sleeps";
    if (timeout == eng::Screen::kSystemSetting) return "screen sleeps as the system sets";
    return "screen sleeps after " + std::to_string(timeout) + " s";
}

const ConditionRegistrar kScreenSleep(
    "screen-sleep", "screen-sleep never|system|SECONDS",
    "the screen's sleep timeout: never, the system's setting, or seconds idle",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(1, "screen-sleep never|system|SECONDS");
        const std::string& word = args.text(0);
        int expected = 0;
        // Only the bare words select the special values. A quoted "never" falls through to the
        // number branch and is judged there by parseNumber.
        if (!args[0].quoted && word == "never") {
            expected = eng::Screen::kNeverSleep;
        } else if (!args[0].quoted && word == "system") {
            expected = eng::Screen::kSystemSetting;
        } else {
            double seconds = parseNumber(args[0], "screen-sleep's SECONDS (or never, system)");
            // Refuses 0, negatives and fractions: 0.5 fails the first test, and 2.5 fails the
            // second because its floor is 2. What passes is whole, so the conversion to int below
            // drops no fraction.
            if (seconds < 1 || seconds != std::floor(seconds))
                throw ScriptError(
                    "screen-sleep takes never, system or a whole number of seconds from 1, not '" + word +
                    "'");
            expected = int(seconds);
        }
        return [expected](Session& s) {
            // The comparison is exact, with no tolerance: a script expecting 30 fails on a timeout
            // of 31, and the message then reads "screen sleeps after 31 s".
            int timeout = s.game().services().screen().sleepTimeout();
            return Check{timeout == expected, sleepText(timeout)};
        };
    });

const ConditionRegistrar kListener(
    "listener", "listener paused|unpaused",
    "the audio listener's pause, which holds every source that heeds it",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(1, "listener paused|unpaused");
        const std::string& word = args.text(0);
        if (args[0].quoted || (word != "paused" && word != "unpaused"))
            throw ScriptError("listener takes paused or unpaused, not '" + word + "'");
        // Both words share one check that compares the state with this flag, so neither needs a
        // lambda of its own.
        bool wantPaused = word == "paused";
        return [wantPaused](Session&) {
            // Read once, so that the verdict and the text cannot disagree.
            bool paused = eng::AudioListener::paused();
            return Check{paused == wantPaused, paused ? "listener paused" : "listener unpaused"};
        };
    });

}  // namespace
}  // namespace app
