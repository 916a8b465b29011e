/*
 * Builds an Options value from command-line words, and words from an Options value. One table has
 * a row for each option; parsing, the checks on a script's launch line and the help text go
 * through it. The launch-line overload of parseOptions() puts the script's words before the
 * command line's and hands the merged list to the plain one, so both meet the same checks. A
 * refusal is an empty optional with the message in `error`. formatOptions() does not read the
 * table, so a new option needs a row there and a line in formatOptions().
 */
#include "app/runner/options.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/services/device.h"
#include "kits/ads/ads_config.h"

namespace app {
namespace {

// The refusal messages in the table spell out this limit and the two below as plain numbers, so a
// change here needs a change there.
constexpr double kMaxFramesPerSecond = 1000;
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;

// Values are checked here so that every bad command line fails before anything starts.
using ValueReader = std::function<bool(const std::string& value, Options& out, std::string& problem)>;

// How a value names a file, so that a scenario's launch line can name one beside it.
enum class FileValue {
    None,
    FileOrPreset,  // a preset's name, else a file
    KeyAndFile,    // KEY=FILE
};

// One row of the option table. The rows are filled by position, so new members belong at the end
// with a default. `read` stores the value in the Options; to refuse it, it returns false with the
// reason in `problem`.
struct OptionInfo {
    const char* name;
    const char* valueName;  // null: a flag without value
    const char* help;
    ValueReader read;  // for flags, called with an empty value
    bool hidden = false;
    bool repeatable = false;
    FileValue file = FileValue::None;
    // Must be set wherever `file` is FileOrPreset: besideScript() calls it without a null check.
    bool (*isPreset)(const std::string& value) = nullptr;  // for FileOrPreset
};

bool isDevicePreset(const std::string& value) {
    const std::vector<std::string>& presets = eng::deviceProfilePresetNames();
    return std::find(presets.begin(), presets.end(), value) != presets.end();
}

bool isNetworkPreset(const std::string& value) {
    // Fetched once into a local, since begin and end must come from the same vector.
    const std::vector<std::string> presets = ads::networkPresetNames();
    return std::find(presets.begin(), presets.end(), value) != presets.end();
}

// The whole of a small text file, for a stored value.
bool readFile(const std::string& path, std::string& out, std::string& problem) {
    // Opened as binary so that the bytes are stored as they are. An empty file is accepted and
    // gives an empty text.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The member pointer lets the plain text options share one check. An empty value is refused
// because an empty string in Options stands for an option that was not given.
bool readText(std::string Options::*member, const std::string& value, Options& out, std::string& problem) {
    if (value.empty()) {
        problem = "must not be empty";
        return false;
    }
    out.*member = value;
    return true;
}

template <class Int>
bool readInteger(const std::string& value, Int& out) {
    // The whole value must be the number: `12x` stops before the end and is refused, as are a
    // leading space and a plus sign. `out` may already have been written when the result is false,
    // so callers must drop it then.
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, out);
    return ec == std::errc() && ptr == end && !value.empty();
}

const std::vector<OptionInfo>& optionTable() {
    // Built on the first call and kept, so the pointers that findOption() returns stay valid. A
    // flag's reader returns its own assignment, which is true and so means success.
    static const std::vector<OptionInfo> kTable = {
        {"--headless", nullptr, "run without a window, even with a display",
         [](const std::string&, Options& o, std::string&) { return o.headless = true; }},
        {"--window", "WxH", "open the window this many pixels wide and high (default 1280x720)",
         [](const std::string& v, Options& o, std::string& p) {
             // Splits at the first `x`: `1280x720` gives 1280 and 720, `1280x` leaves an empty
             // height and `1x2x3` a height of `2x3`, and both of those are refused.
             std::size_t x = v.find('x');
             WindowSize size;
             if (x == std::string::npos || !readInteger(v.substr(0, x), size.width) ||
                 !readInteger(v.substr(x + 1), size.height) || size.width < kMinWindowSide ||
                 size.height < kMinWindowSide || size.width > kMaxWindowSide || size.height > kMaxWindowSide) {
                 p = "must be WIDTHxHEIGHT, each from 64 to 16384 pixels";
                 return false;
             }
             o.window = size;
             return true;
         }},
        {"--fullscreen", nullptr, "open the window full screen",
         [](const std::string&, Options& o, std::string&) { return o.fullscreen = true; }},
        {"--data-dir", "DIR", "data folder: preferences, log.txt (default $XDG_DATA_HOME/shooter)",
         [](const std::string& v, Options& o, std::string& p) {
             return readText(&Options::dataDir, v, o, p);
         }},
        {"--content", "DIR", "content folder with scenes/ and templates/ (default: the source tree's)",
         [](const std::string& v, Options& o, std::string& p) {
             return readText(&Options::contentDir, v, o, p);
         }},
        {"--scene", "NAME", "start in this scene (default: build index 0 of scenes/index.json)",
         [](const std::string& v, Options& o, std::string& p) { return readText(&Options::scene, v, o, p); }},
        {"--device", "FILE|PRESET", "device profile: a JSON file or a preset name",
         [](const std::string& v, Options& o, std::string& p) {
             // The profile is loaded just to check it and then dropped; what is kept is the name
             // or path as given, which formatOptions() can write out again.
             eng::DeviceInfo probe;
             if (!eng::loadDeviceProfile(v, probe, p)) return false;
             o.device = v;
             return true;
         },
         false, false, FileValue::FileOrPreset, &isDevicePreset},
        {"--ads", "FILE|PRESET", "ad network simulation: a JSON file or a preset name",
         [](const std::string& v, Options& o, std::string& p) {
             // As for --device: loaded to find mistakes early, with the word itself kept.
             ads::NetworkConfig probe;
             if (!ads::loadNetworkConfig(v, probe, p)) return false;
             o.ads = v;
             return true;
         },
         false, false, FileValue::FileOrPreset, &isNetworkPreset},
        {"--analytics", "STATUS", "what the analytics SDK's dependency check finds (default Available)",
         [](const std::string& v, Options& o, std::string& p) {
             std::optional<analytics::DependencyStatus> status = analytics::parseDependencyStatus(v);
             if (!status) {
                 p = "must be a dependency status (see --help)";
                 return false;
             }
             o.analyticsStatus = *status;
             return true;
         }},
        {"--seed", "N", "seed of the run's random generator (unsigned integer, default 0)",
         [](const std::string& v, Options& o, std::string& p) {
             // Writing straight into the options is fine here, as a refusal makes parseOptions()
             // discard them as a whole.
             if (readInteger(v, o.seed)) return true;
             p = "must be an unsigned integer";
             return false;
         }},
        {"--fps", "N", "headless frames per second (default 60)",
         [](const std::string& v, Options& o, std::string& p) {
             double fps = 0;
             const char* end = v.data() + v.size();
             auto [ptr, ec] = std::from_chars(v.data(), end, fps);
             // from_chars() also reads `inf` and `nan`. A NaN would slip past both comparisons,
             // since each of them is false for it, so isfinite() has to be asked.
             if (ec != std::errc() || ptr != end || v.empty() || !std::isfinite(fps) || fps <= 0 ||
                 fps > kMaxFramesPerSecond) {
                 p = "must be a number above 0 and at most 1000";
                 return false;
             }
             o.fps = fps;
             return true;
         }},
        {"--frames", "N", "without a script, run the game N frames instead of the demo",
         [](const std::string& v, Options& o, std::string& p) {
             int frames = 0;
             if (!readInteger(v, frames) || frames < 1) {
                 p = "must be a positive integer";
                 return false;
             }
             o.frames = frames;
             return true;
         }},
        {"--script", "FILE", "play a scenario script; exit 0 when every expectation held",
         [](const std::string& v, Options& o, std::string& p) {
             return readText(&Options::script, v, o, p);
         }},
        {"--pref", "KEY=VALUE", "store a preference before the first scene (repeatable; types below)",
         [](const std::string& v, Options& o, std::string& p) {
             // Settings are appended in the order given, and a refused one leaves its reason in
             // `p`.
             std::optional<PrefSetting> setting = PrefSetting::parse(v, p);
             if (setting) o.prefs.push_back(std::move(*setting));
             return setting.has_value();
         },
         false, true},
        {"--pref-file", "KEY=FILE", "store FILE's text as the string preference KEY, as --pref (repeatable)",
         [](const std::string& v, Options& o, std::string& p) {
             std::size_t equals = v.find('=');
             // Refuses an empty key and an empty file name. The first `=` divides the two, so the
             // file name may contain more: `KEY=a=b.txt` reads `a=b.txt`.
             if (equals == std::string::npos || equals == 0 || equals + 1 == v.size()) {
                 p = "must be KEY=FILE";
                 return false;
             }
             std::string text;
             // Read while the command line is parsed, so the options carry the text and not the
             // path; formatOptions() then writes it as an ordinary --pref.
             if (!readFile(v.substr(equals + 1), text, p)) return false;
             o.prefs.push_back(PrefSetting{v.substr(0, equals), std::move(text)});
             return true;
         },
         false, true, FileValue::KeyAndFile},
        {"--help", nullptr, "show this text",
         [](const std::string&, Options& o, std::string&) { return o.help = true; }},
        {kResumeOption, "LINE", "",
         [](const std::string& v, Options& o, std::string& p) {
             // Starts at 1 because 0 in the options means that no resume was asked for. The row is
             // marked hidden, which keeps it out of the help text and out of launch lines.
             if (!readInteger(v, o.resumeAfterLine) || o.resumeAfterLine < 1) {
                 p = "must be a positive line number";
                 return false;
             }
             return true;
         },
         true},
    };
    return kTable;
}

// Names must match in full; an abbreviation is not found and gives null.
const OptionInfo* findOption(std::string_view name) {
    for (const OptionInfo& info : optionTable()) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

}  // namespace

// Goes through the words once and stops at the first mistake. Checks that need more than one
// option wait until after the loop, since options may come in any order.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::optional<std::string> value;
        // Just the first `=` divides: `--pref=KEY=5` becomes the name `--pref` and the value
        // `KEY=5`. A word without the leading dashes stays whole for the message.
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const OptionInfo* info = findOption(name);
        if (!info) {
            error = arg.starts_with("-") ? "unknown option '" + name + "' (see --help)"
                                         : "unexpected argument '" + arg + "' (see --help)";
            return std::nullopt;
        }
        // Remembers names without values, so `--fps 30 --fps=60` counts as given twice.
        if (!seen.insert(name).second && !info->repeatable) {
            error = "option " + name + " given twice";
            return std::nullopt;
        }
        // Catches `--headless=` as well, since an empty value is still a value.
        if (!info->valueName && value) {
            error = "option " + name + " takes no value";
            return std::nullopt;
        }
        if (info->valueName && !value) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value " + info->valueName;
                return std::nullopt;
            }
            // The next word is taken whatever it looks like and is skipped by the loop: `--scene
            // --headless` names a scene `--headless`.
            value = args[++i];
        }
        std::string problem;
        if (!info->read(value.value_or(""), options, problem)) {
            // A device profile's or ad configuration's message already names the file and the field.
            bool named = name == "--device" || name == "--ads";
            // `value` is set here: the readers of flags always succeed, so a refusal comes from an
            // option that has a value.
            error = named ? problem : name + " '" + *value + "': " + problem;
            return std::nullopt;
        }
    }
    if (options.headless && (options.window || options.fullscreen)) {
        error = "--headless runs without a window: drop --window and --fullscreen";
        return std::nullopt;
    }
    // The number counts lines of a script, so it has no meaning without one.
    if (options.resumeAfterLine > 0 && options.script.empty()) {
        error = std::string(kResumeOption) + " needs --script";
        return std::nullopt;
    }
    return options;
}

namespace {

// A file a launch line names sits beside its script: relative to the script's folder.
std::string besideScript(const OptionInfo& info, const std::string& value, const std::filesystem::path& folder) {
    auto resolve = [&](const std::string& file) {
        std::filesystem::path path(file);
        // With the folder `scripts`, `ads.json` becomes `scripts/ads.json`; an absolute path, or
        // one without a known folder, stays as written.
        return path.is_absolute() || folder.empty() ? file : (folder / path).string();
    };
    switch (info.file) {
        case FileValue::None:
            return value;
        case FileValue::FileOrPreset:
            // A preset's name wins over a file of the same name beside the script.
            return info.isPreset(value) ? value : resolve(value);
        case FileValue::KeyAndFile: {
            std::size_t equals = value.find('=');
            if (equals == std::string::npos) return value;  // refused when read, as on the command line
            // The key is kept and the file alone is moved: `KEY=a.txt` in `scripts` becomes
            // `KEY=scripts/a.txt`.
            return value.substr(0, equals + 1) + resolve(value.substr(equals + 1));
        }
    }
    return value;
}

}  // namespace

// Combines both sources by name. If the script asks for `--fps 30` and the command line for
// `--fps=60`, the script's pair is dropped and 60 alone reaches the parser. A launch line that
// repeats a non-repeatable option is refused there as given twice.
std::optional<Options> parseOptions(const std::vector<std::string>& args,
                                    const std::vector<std::string>& scriptLaunchOptions,
                                    const std::filesystem::path& scriptFolder, std::string& error) {
    auto nameOf = [](const std::string& arg) { return arg.substr(0, arg.find('=')); };
    std::set<std::string> given;
    for (const std::string& arg : args)
        if (arg.starts_with("--")) given.insert(nameOf(arg));
    // Options that belong to the command line alone; a launch line that gives one is refused, not
    // ignored.
    static const std::set<std::string> kNotForScripts = {"--script", "--data-dir", "--frames", "--help",
                                                         kResumeOption};
    std::vector<std::string> merged;
    for (std::size_t i = 0; i < scriptLaunchOptions.size(); ++i) {
        const std::string& arg = scriptLaunchOptions[i];
        const std::string name = nameOf(arg);
        const OptionInfo* info = findOption(name);
        if (!info || info->hidden || kNotForScripts.count(name)) {
            error = "a launch line may not give '" + arg + "'";
            return std::nullopt;
        }
        const bool separateValue = info->valueName && arg.find('=') == std::string::npos;
        if (separateValue && i + 1 >= scriptLaunchOptions.size()) {
            error = "option " + name + " needs a value " + info->valueName;
            return std::nullopt;
        }
        // The command line's own option wins, but both the script's and its own repeats count.
        const bool overridden = given.count(name) != 0 && !info->repeatable;
        // Taken even when the option is overridden. Otherwise the loop would meet the value next
        // and refuse it as an unknown option.
        std::optional<std::string> value;
        if (separateValue)
            value = scriptLaunchOptions[++i];
        else if (info->valueName)
            value = arg.substr(name.size() + 1);
        if (overridden) continue;
        // Name and value go in as two words, so the value reaches the plain parser whole, whatever
        // characters it has.
        merged.push_back(name);
        if (value) merged.push_back(besideScript(*info, *value, scriptFolder));
    }
    // The command line's words come last, so its preferences follow the script's in the list.
    merged.insert(merged.end(), args.begin(), args.end());
    return parseOptions(merged, error);
}

// The reverse of parseOptions(): a list of words that it can read again, with each value as a word
// of its own.
std::vector<std::string> formatOptions(const Options& options) {
    std::vector<std::string> out;
    auto add = [&](const char* name, const std::string& value) {
        // An empty value means the option was not given, and the parser would refuse an empty one
        // for the text options.
        if (value.empty()) return;
        out.push_back(name);
        out.push_back(value);
    };
    if (options.headless) out.push_back("--headless");
    if (options.window)
        add("--window", std::to_string(options.window->width) + "x" + std::to_string(options.window->height));
    if (options.fullscreen) out.push_back("--fullscreen");
    add("--data-dir", options.dataDir);
    add("--content", options.contentDir);
    add("--scene", options.scene);
    add("--device", options.device);
    add("--ads", options.ads);
    // Available is the default, so leaving it out reads back the same.
    if (options.analyticsStatus != analytics::DependencyStatus::Available)
        add("--analytics", analytics::dependencyStatusName(options.analyticsStatus));
    add("--seed", std::to_string(options.seed));
    std::ostringstream fps;
    // 17 significant digits bring any double back unchanged. The stream's usual 6 would cut
    // 23.976024 to 23.976, and a new process would run at another rate.
    fps.precision(17);
    fps << options.fps;
    add("--fps", fps.str());
    if (options.frames) add("--frames", std::to_string(*options.frames));
    add("--script", options.script);
    for (const PrefSetting& setting : options.prefs) add("--pref", setting.format());
    if (options.help) out.push_back("--help");
    if (options.resumeAfterLine > 0) add(kResumeOption, std::to_string(options.resumeAfterLine));
    return out;
}

// The option wins, then XDG_DATA_HOME, then HOME; a variable that is set but empty counts as
// unset. With HOME=/root alone the result is /root/.local/share/shooter. An empty result means
// failure, with the reason in `error`. Nothing is created here.
std::string resolveDataDir(const Options& options, std::string& error) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/shooter";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/shooter";
    error = "no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir DIR";
    return {};
}

std::string helpText() {
    std::ostringstream out;
    out << "usage: shooter [options]\n"
        << "Starts the game at its start-up scene; with --script, plays a scenario and exits\n"
        << "0 when every expectation held, 1 when one failed, 2 when the script is malformed.\n\n";
    for (const OptionInfo& info : optionTable()) {
        if (info.hidden) continue;
        std::string left = std::string(info.name) + (info.valueName ? std::string(" ") + info.valueName : "");
        // Pads the left column to 22 characters: `--seed N` has 8 and gets 14 spaces. A longer
        // entry still gets one space before its help.
        out << "  " << left << std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') << info.help << "\n";
    }
    out << "\nPreferences (--pref): 42 is stored as an int, 0.5 as a float, anything else as a string;\n"
           "int:KEY=, float:KEY= or string:KEY= names the type. They are stored in the first launch only:\n"
           "a script's relaunch finds what the last launch left.\n";
    out << "\nDevice presets:";
    for (const std::string& preset : eng::deviceProfilePresetNames()) out << " " << preset;
    out << "\nAd network presets:";
    for (const std::string& preset : ads::networkPresetNames()) out << " " << preset;
    out << "\nAnalytics dependency statuses:";
    // Relies on the statuses being numbered from 0 without gaps and on UnavailableOther being the
    // last; one added after it would be missing from the list.
    for (int s = 0; s <= static_cast<int>(analytics::DependencyStatus::UnavailableOther); ++s)
        out << " " << analytics::dependencyStatusName(static_cast<analytics::DependencyStatus>(s));
    out << "\n";
    return out.str();
}

}  // namespace app
