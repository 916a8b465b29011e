// The runner's own commands: time, expectations, reflected calls and fields, the
// application's events, relaunch. Subsystems add theirs in files of their own.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/runner/object_selector.h"
#include "app/runner/pref_setting.h"
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/content/json_scene_source.h"
#include "engine/core/scene_manager.h"
#include "engine/services/services.h"

namespace app {
namespace {

// How long `run-until` waits, and how long `run` lets scaled time stand still, in real seconds.
constexpr double kDefaultTimeoutSeconds = 60;
// Slack for scaled time summed frame by frame.
constexpr double kTimeEpsilon = 1e-9;

// Short form for messages: 60 gives "60" and 2.5 gives "2.5", where std::to_string would write
// 60.000000. %g keeps six significant digits, so 32 bytes are plenty.
std::string formatSeconds(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", seconds);
    return buffer;
}

// ---- Time -------------------------------------------------------------------------------

StepResult runScaledSeconds(Session& session, double seconds) {
    // Runs whole frames until scaled time has moved on by the given seconds, so it can end up to a
    // frame past the target; 0 seconds runs none. It gives up when scaled time stands still for
    // too long, as in a paused game, where the loop would otherwise never end.
    eng::Engine& engine = session.engine();
    // A reference, not a copy: the loop has to see the values each frame writes.
    const eng::TimeState& t = engine.time();
    const double target = t.time + seconds;
    // The real time at which scaled time last moved. It starts at now, so a game already paused
    // gets the full wait.
    double movedAt = t.unscaledTime;
    // Without the slack a rounding error could cost an extra frame: ten steps of 0.1 add up to
    // 0.9999999999999999, just short of 1.
    while (t.time < target - kTimeEpsilon) {
        double before = t.time;
        engine.frame();
        // Any movement restarts the wait, so a very slow time scale isn't taken for a standstill,
        // however long the run lasts.
        if (t.time > before) movedAt = t.unscaledTime;
        if (t.unscaledTime - movedAt >= kDefaultTimeoutSeconds) {
            // The time scale is part of the message because a scale of 0 is the usual reason.
            return StepResult::failed("scaled time stood still for " + formatSeconds(kDefaultTimeoutSeconds) +
                                      " real seconds (time scale " + formatSeconds(t.timeScale) +
                                      "); run-real advances real time");
        }
    }
    return StepResult::done();
}

const CommandRegistrar kRun("run", "run SECONDS", "advance the game by SECONDS of scaled time",
                            [](const Args& args, const ParseContext&) -> Step {
                                args.expectCount(1, "run SECONDS");
                                // Read at parse time, so a negative or unreadable number is
                                // refused before the game runs.
                                double seconds = parseSeconds(args[0]);
                                return [seconds](Session& s) { return runScaledSeconds(s, seconds); };
                            });

const CommandRegistrar kRunReal("run-real", "run-real SECONDS",
                                "advance real time only, as while the game is paused",
                                [](const Args& args, const ParseContext&) -> Step {
                                    args.expectCount(1, "run-real SECONDS");
                                    double seconds = parseSeconds(args[0]);
                                    return [seconds](Session& s) {
                                        // For a paused game, where `run` would wait in vain for
                                        // scaled time to move.
                                        s.engine().runForRealTimeOnly(seconds);
                                        return StepResult::done();
                                    };
                                });

// Splits an optional timeout off the end of the line and hands the words before it to the
// vocabulary as a condition. Any condition can thus be waited for, and its own parser checks it.
const CommandRegistrar kRunUntil(
    "run-until", "run-until CONDITION [timeout SECONDS]", "run frames until it holds (default 60 real s)",
    [](const Args& args, const ParseContext& context) -> Step {
        std::size_t end = args.size();
        double timeout = kDefaultTimeoutSeconds;
        // The timeout is recognised by its place, second from the end, and by being unquoted. In
        // `run-until event "login" timeout 2` there are four words, word 2 is timeout, and the
        // condition gets words 0 and 1. The size test comes first because end is unsigned and end
        // - 2 would wrap.
        if (end >= 2 && !args[end - 2].quoted && args.text(end - 2) == "timeout") {
            timeout = parseSeconds(args[end - 1]);
            end -= 2;
        }
        Condition condition = Vocabulary::instance().parseCondition(args.slice(0, end), context);
        return [condition, timeout](Session& s) {
            // Keeps the latest result outside the lambda, so that a timeout can report what the
            // condition last found.
            Check last;
            // The timeout counts real seconds, so a wait ends even while the game is paused.
            bool held = s.engine().runUntil(
                [&] {
                    last = condition(s);
                    return last.held;
                },
                timeout);
            if (held) return StepResult::done();
            return StepResult::failed("timed out after " + formatSeconds(timeout) + " real seconds; found " +
                                      last.found);
        };
    });

// ---- Scenes -------------------------------------------------------------------------------

// As the game's own loadScene: the switch happens at the end of a frame. The command then
// runs the new scene's first frame too, so the script goes on where a player would.
const CommandRegistrar kLoadScene("load-scene", "load-scene NAME",
                                  "switch to scene NAME and run its first frame",
                                  [](const Args& args, const ParseContext&) -> Step {
                                      args.expectCount(1, "load-scene NAME");
                                      // Copied into the step, since the parsed words needn't live
                                      // until the line runs.
                                      std::string name = args.text(0);
                                      return [name](Session& s) {
                                          // A name the scene manager doesn't accept fails here,
                                          // before any frame is run.
                                          if (!s.engine().scenes().loadScene(name)) {
                                              return StepResult::failed("no scene '" + name + "'");
                                          }
                                          // The request above only asks for the switch; it is
                                          // carried out at the end of this frame, so the active
                                          // scene can't be checked any earlier.
                                          s.engine().frame();
                                          // If the switch was turned down, the old scene is still
                                          // active under its own name.
                                          if (s.engine().scenes().activeScene().name() != name) {
                                              return StepResult::failed("scene '" + name +
                                                                        "' was refused (the log says why)");
                                          }
                                          // The new scene's first frame.
                                          s.engine().frame();
                                          return StepResult::done();
                                      };
                                  });

// ---- Expectations -----------------------------------------------------------------------

const CommandRegistrar kExpect("expect", "expect CONDITION", "fail (exit 1) unless it holds now",
                               [](const Args& args, const ParseContext& context) -> Step {
                                   // Parsed once, with the script, so a misspelt condition stops
                                   // the script before it starts.
                                   Condition condition = Vocabulary::instance().parseCondition(args, context);
                                   return [condition](Session& s) {
                                       // Evaluated once and without running a frame: the condition
                                       // must hold at this very point. `run-until` is the command
                                       // that waits.
                                       Check check = condition(s);
                                       if (check.held) return StepResult::done();
                                       return StepResult::failed("found " + check.found);
                                   };
                               });

// ---- Reflection -------------------------------------------------------------------------

// The argument of `call`, checked against what the method takes. A method of several
// takes one word per parameter, each JSON or else text (an object path, a name).
eng::Json parseArgument(const Args& args, std::size_t at, const MethodName& name) {
    // Every error below starts with this TYPE.METHOD, so the message shows which method was looked
    // up.
    const std::string usage = name.type->name + "." + name.method->name;
    const eng::ArgKind kind = name.method->arg;
    if (kind == eng::ArgKind::None) {
        if (at < args.size()) throw ScriptError(usage + " takes no argument");
        // A JSON null stands for no argument.
        return nullptr;
    }
    if (kind == eng::ArgKind::Several) {
        const std::vector<std::string>& types = name.method->parameterTypes;
        // Compares the words left after position at with the number of parameters. The min keeps
        // the unsigned subtraction from wrapping if at lies past the end: with 3 words and at 2 it
        // gives 1.
        if (args.size() - std::min(at, args.size()) != types.size()) {
            std::string list;
            for (const std::string& type : types) list += (list.empty() ? "" : ", ") + type;
            throw ScriptError(usage + " takes " + std::to_string(types.size()) + " arguments (" + list + ")");
        }
        eng::Json values = eng::Json::array();
        // A quoted word stays text and a bare one is read as JSON first, so "5" in quotes is a
        // string and 5 a number. The count has been checked, the types of the single values have
        // not; that is left to the call itself.
        for (std::size_t i = at; i < args.size(); ++i)
            values.push_back(args[i].quoted ? eng::Json(args.text(i)) : parseValue(args.text(i)));
        return values;
    }
    if (at >= args.size()) {
        throw ScriptError(usage + " needs a " + eng::argKindName(kind) + " argument");
    }
    // A method of one argument takes the rest of the line as a single value, so JSON with spaces
    // in it needs no quoting.
    std::string raw = args.rawFrom(at);
    eng::Json value = parseValue(raw);
    // Stays true for a string, which can't fail to fit.
    bool fits = true;
    switch (kind) {
        case eng::ArgKind::Bool:
            fits = value.is_boolean();
            break;
        case eng::ArgKind::Int:
            // Stricter than Float: 1.5 is refused here, while Float accepts 3 as well as 1.5.
            fits = value.is_number_integer();
            break;
        case eng::ArgKind::Float:
            fits = value.is_number();
            break;
        case eng::ArgKind::String:
            if (!value.is_string()) value = raw;  // `call X T.SetName 42` passes "42"
            break;
        // Both have returned above; they are listed so that the switch names every kind it is
        // given.
        case eng::ArgKind::None:
        case eng::ArgKind::Several:
            break;
    }
    if (!fits) {
        throw ScriptError(usage + " takes a " + std::string(eng::argKindName(kind)) + ", not " + raw);
    }
    return value;
}

// The component of `type` on the object OBJECT names, or why there is none.
eng::Component* findComponent(const ObjectSelector& selector, const eng::TypeInfo& type, std::string& error) {
    // Looks the object up at the moment of the call. Each null return comes with the reason in
    // error, from the selector or from the line below, so a caller can pass the text on as it is.
    eng::SceneObject* object = selector.resolve(error);
    if (!object) return nullptr;
    eng::Component* component = componentOfType(*object, type);
    if (!component) error = "'" + object->path() + "' has no " + type.name;
    return component;
}

const CommandRegistrar kCall("call", "call OBJECT COMPONENT.METHOD [ARG ...]",
                             "call a reflected method (one word per argument of a method of several)",
                             [](const Args& args, const ParseContext&) -> Step {
                                 // The method's argument is left to parseArgument, which knows
                                 // from the method's kind whether one is needed.
                                 if (args.size() < 2)
                                     throw ScriptError(
                                         "too few words; usage: call OBJECT COMPONENT.METHOD [ARG]");
                                 // Parsing the selector checks how it is written; the object
                                 // itself needn't exist until the line runs, so a script can name
                                 // one that an earlier line creates.
                                 ObjectSelector selector = ObjectSelector::parse(args[0]);
                                 MethodName name = parseMethodName(args[1]);
                                 // The words from position 2 on are the arguments, after OBJECT
                                 // and COMPONENT.METHOD.
                                 eng::Json argument = parseArgument(args, 2, name);
                                 // Everything is captured by value because the step runs long
                                 // after the parsed line is gone.
                                 return [selector, name, argument](Session&) {
                                     std::string error;
                                     eng::Component* component = findComponent(selector, *name.type, error);
                                     if (!component) return StepResult::failed(error);
                                     // The call reports refusals through error, which becomes the
                                     // reason the line failed.
                                     if (!eng::callMethod(*component, name.method->name, argument,
                                                          RunningGameContext(), error))
                                         return StepResult::failed(error);
                                     return StepResult::done();
                                 };
                             });

// Checks a value against a field's codec where the kind is plain; a reference or a list
// is checked by the codec itself when the line runs.
eng::Json fieldValue(const std::string& raw, const FieldName& name) {
    // Reads the text as JSON and tests it against the field's kind, so `set` can refuse a wrong
    // value before the game starts. For a kind not listed here the value goes through untested.
    eng::Json value = parseValue(raw);
    const std::string& kind = name.field->typeName;
    bool fits = true;
    if (kind == "int") fits = value.is_number_integer();
    if (kind == "float") fits = value.is_number();
    if (kind == "bool") fits = value.is_boolean();
    // Text that isn't a JSON string is taken as typed: 42 for a string field becomes "42".
    if (kind == "string" && !value.is_string()) value = raw;
    if (!fits) throw ScriptError(name.type->name + "." + name.field->name + " is a " + kind + ", not " + raw);
    return value;
}

const CommandRegistrar kSet(
    "set", "set OBJECT COMPONENT.FIELD VALUE", "set a reflected field (VALUE as JSON, else text)",
    [](const Args& args, const ParseContext&) -> Step {
        // At least three, not exactly: the value is the rest of the line and may contain spaces.
        if (args.size() < 3) throw ScriptError("too few words; usage: set OBJECT COMPONENT.FIELD VALUE");
        ObjectSelector selector = ObjectSelector::parse(args[0]);
        FieldName name = parseFieldName(args[1]);
        eng::Json value = fieldValue(args.rawFrom(2), name);
        return [selector, name, value](Session&) {
            std::string error;
            eng::Component* component = findComponent(selector, *name.type, error);
            if (!component) return StepResult::failed(error);
            try {
                // The field's codec does the writing, in the context of the running game.
                name.field->read(*component, value, RunningGameContext());
            } catch (const eng::FieldError& e) {
                // A codec refuses a value by throwing. Turning that into a failed step gives the
                // error a script line to belong to.
                return StepResult::failed(name.type->name + "." + name.field->name + ": " + e.what());
            }
            return StepResult::done();
        };
    });

// ---- The application --------------------------------------------------------------------

const CommandRegistrar kNetwork(
    "network", "network on|off|REACHABILITY", "switch the network (REACHABILITY as the enumerator names it)",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(1, "network on|off");
        // Has no value yet; each branch below either sets it or throws, so the step never captures
        // it unset.
        eng::NetworkReachability reachability;
        const std::string& word = args.text(0);
        // `on` means the local area network. A script that wants another kind of connection gives
        // the enumerator's name, which the last branch parses.
        if (word == "on")
            reachability = eng::NetworkReachability::ReachableViaLocalAreaNetwork;
        else if (word == "off")
            reachability = eng::NetworkReachability::NotReachable;
        else if (!eng::parseNetworkReachability(word, reachability)) {
            throw ScriptError("network takes on, off or a reachability name, not '" + word + "'");
        }
        return [reachability](Session& s) {
            // Changes what the application reports; the game notices when it next asks.
            s.game().application().setInternetReachability(reachability);
            return StepResult::done();
        };
    });

// A phone pauses the app when it loses focus, and resumes it before giving focus back.
const CommandRegistrar kFocus("focus", "focus gained|lost",
                              "the app gains or loses focus (and pauses, as on a phone)",
                              [](const Args& args, const ParseContext&) -> Step {
                                  args.expectCount(1, "focus gained|lost");
                                  const std::string& word = args.text(0);
                                  // Two words are accepted, so after this check anything that
                                  // isn't gained must be lost.
                                  if (word != "gained" && word != "lost") {
                                      throw ScriptError("focus takes gained or lost, not '" + word + "'");
                                  }
                                  bool focused = word == "gained";
                                  return [focused](Session& s) {
                                      eng::Engine& engine = s.engine();
                                      eng::Application& app = s.game().application();
                                      // Focus the app already has changes nothing, as on a phone.
                                      if (app.isFocused() == focused) return StepResult::done();
                                      // Set before the messages go out, so a handler that asks
                                      // whether the app has focus gets the new answer.
                                      app.setFocused(focused);
                                      if (focused) {
                                          // Coming back is the mirror image of leaving: pause
                                          // ends, then focus returns; on leaving, focus goes first
                                          // and the pause follows.
                                          engine.sendApplicationPause(false);
                                          engine.sendApplicationFocus(true);
                                      } else {
                                          engine.sendApplicationFocus(false);
                                          engine.sendApplicationPause(true);
                                          // A paused app may be killed: what was stored reaches storage.
                                          eng::Services::current().prefs().flush();
                                      }
                                      return StepResult::done();
                                  };
                              });

// Loads the profile while parsing just to find out whether it can be read, so a wrong name is
// caught before the script runs. The step then applies it by the name that worked.
const CommandRegistrar kDevice("device", "device FILE|PRESET",
                               "switch the device profile (FILE relative to the script)",
                               [](const Args& args, const ParseContext& context) -> Step {
                                   args.expectCount(1, "device FILE|PRESET");
                                   std::string profile = args.text(0);
                                   // Thrown away after the check; the real switch loads the
                                   // profile again.
                                   eng::DeviceInfo probe;
                                   std::string error;
                                   // The word is tried as written first, which is how presets are
                                   // found, and then as a path beside the script. A file of the
                                   // same name next to the script is therefore reached only if the
                                   // first try fails.
                                   if (!eng::loadDeviceProfile(profile, probe, error)) {
                                       profile = context.resolve(profile).string();
                                       std::string fileError;
                                       // When both tries fail, the second one's error is shown,
                                       // the one about the resolved path.
                                       if (!eng::loadDeviceProfile(profile, probe, fileError))
                                           throw ScriptError(fileError);
                                   }
                                   return [profile](Session& s) {
                                       std::string error;
                                       // Can still fail although the check passed, for instance
                                       // when the file has changed since.
                                       if (!s.game().setDevice(profile, error))
                                           return StepResult::failed(error);
                                       return StepResult::done();
                                   };
                               });

// ---- Preferences --------------------------------------------------------------------------

constexpr const char* kPrefUsage = "pref set int|float|string KEY VALUE, pref delete KEY";

// Checks type, key and value at parse time and leaves a finished setting for the step to store.
Step parsePrefSet(const Args& args) {
    args.expectCount(3, "pref set int|float|string KEY VALUE");
    std::string problem;
    // An empty result means the words don't make a setting, and problem then says why.
    std::optional<PrefSetting> setting =
        PrefSetting::typed(args.text(0), args.text(1), args.text(2), problem);
    if (!setting) throw ScriptError("pref set: " + problem);
    return [setting = *setting](Session& s) {
        // The result is named inside the condition so that the failure branch can still read its
        // problem; it converts to true when the store took the value.
        if (const eng::WriteResult written = setting.applyTo(s.game().preferences()); !written)
            return StepResult::failed("the store refused " + setting.key + ": " + eng::describe(written.problem));
        return StepResult::done();
    };
}

// What the game reads of a key it reads again from then on (a profile is read at start-up:
// set it before a `relaunch`, or with --pref).
const CommandRegistrar kPref("pref", kPrefUsage, "store or delete a preference as the game would",
                             [](const Args& args, const ParseContext&) -> Step {
                                 if (args.empty())
                                     throw ScriptError(std::string("too few words; usage: ") + kPrefUsage);
                                 const std::string& what = args.text(0);
                                 // parsePrefSet sees the line without the word set, so its three
                                 // words are type, key and value.
                                 if (!args[0].quoted && what == "set") return parsePrefSet(args.slice(1));
                                 if (args[0].quoted || what != "delete")
                                     throw ScriptError("pref takes set or delete, not '" + what + "'");
                                 args.expectCount(2, "pref delete KEY");
                                 std::string key = args.text(1);
                                 // Refused at parse time, as an empty key in a script is a slip
                                 // and not a key.
                                 if (key.empty()) throw ScriptError("pref delete: the key must not be empty");
                                 return [key](Session& s) {
                                     // A store that reports failure fails the line, so the script
                                     // doesn't go on as if the key were gone.
                                     if (!s.game().preferences().deleteKey(key))
                                         return StepResult::failed("the store did not delete " + key);
                                     return StepResult::done();
                                 };
                             });

// ---- Launches -----------------------------------------------------------------------------

const CommandRegistrar kRelaunch(
    "relaunch", "relaunch [crashed]",
    "quit as on the player's exit and start again as a new process; crashed: end as a killed process "
    "(no quit handling, nothing flushed) and start again",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(0, 1, "relaunch [crashed]");
        // The step doesn't restart anything itself. It returns a result that tells whoever runs
        // the script to end this launch and begin the next.
        if (args.empty()) return [](Session&) { return StepResult::relaunch(); };
        if (args[0].quoted || args.text(0) != "crashed")
            throw ScriptError("relaunch takes nothing or crashed, not '" + args.text(0) + "'");
        // A separate result, so the two ways of ending stay apart: this one skips the quit
        // handling and the flush.
        return [](Session&) { return StepResult::relaunchCrashed(); };
    });

const CommandRegistrar kDump("dump", "dump FILE",
                             "write the loaded scenes as JSON (FILE relative to the data folder)",
                             [](const Args& args, const ParseContext&) -> Step {
                                 args.expectCount(1, "dump FILE");
                                 std::string file = args.text(0);
                                 return [file](Session& s) {
                                     // Relative names land in the data folder of the session, not
                                     // in the directory the runner was started from.
                                     std::filesystem::path path = s.dataPath(file);
                                     // Filled but not looked at: if the folder can't be made,
                                     // opening the file fails too, and the check at the end
                                     // reports that.
                                     std::error_code ec;
                                     if (path.has_parent_path())
                                         std::filesystem::create_directories(path.parent_path(), ec);
                                     // An earlier dump of the same name is replaced, not added to.
                                     std::ofstream out(path, std::ios::binary | std::ios::trunc);
                                     // The 2 is the indent per level, which makes the file
                                     // readable and easy to compare.
                                     out << eng::dumpLoadedScenes(s.engine().scenes()).dump(2) << "\n";
                                     // Closed before the test below, because buffered data may be
                                     // written only now; a full disk would otherwise go unnoticed.
                                     out.close();
                                     if (!out) return StepResult::failed("cannot write " + path.string());
                                     return StepResult::done();
                                 };
                             });

}  // namespace
}  // namespace app
