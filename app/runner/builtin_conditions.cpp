// The runner's own conditions, for `expect` and `run-until`: scenes, objects, preferences,
// reflected fields, the time scale, the log. Subsystems add theirs in files of their own.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/runner/object_selector.h"
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/core/scene_manager.h"

namespace app {
namespace {

// Each condition below ends here, pairing its verdict with a phrase for what was seen at that
// moment. The phrase tells the observed state and not the expected one, which is why `not` can
// flip the verdict and pass the same words on.
Check held(bool holds, std::string found) {
    return {holds, std::move(found)};
}

// The registrations share one shape. The outer lambda runs once while the script is parsed and
// throws on bad words; the function it returns runs at check time against the live session. What
// that function needs is captured by value, since args is only borrowed for the parse.
const ConditionRegistrar kScene("scene", "scene NAME", "the loaded scene is NAME",
                                [](const Args& args, const ParseContext&) -> Condition {
                                    args.expectCount(1, "scene NAME");
                                    std::string name = args.text(0);
                                    return [name](Session& s) {
                                        // The reference is used only within this call. The scene
                                        // is asked for afresh on each check, so a `run-until` sees
                                        // a change of scene.
                                        const std::string& loaded = s.engine().scenes().activeScene().name();
                                        return held(loaded == name, "scene " + loaded);
                                    };
                                });

// Shared by `active` and `inactive`, which differ only in the state wanted. The selector is parsed
// once but resolved on each check, so the object need not exist when the script is read.
Condition activity(const Args& args, bool wantActive) {
    args.expectCount(1, wantActive ? "active OBJECT" : "inactive OBJECT");
    ObjectSelector selector = ObjectSelector::parse(args[0]);
    return [selector, wantActive](Session&) {
        std::string error;
        eng::SceneObject* object = selector.resolve(error);
        // A missing object fails both forms, so `inactive X` also demands that X exists. The
        // resolver's error text becomes the finding.
        if (!object) return held(false, error);
        bool active = object->activeInHierarchy();
        return held(active == wantActive,
                    std::string(active ? "active" : "inactive") + " '" + object->path() + "'");
    };
}

const ConditionRegistrar kActive("active", "active OBJECT", "the object is active in the hierarchy",
                                 [](const Args& args, const ParseContext&) { return activity(args, true); });
const ConditionRegistrar kInactive("inactive", "inactive OBJECT", "the object exists and is not active",
                                   [](const Args& args, const ParseContext&) {
                                       return activity(args, false);
                                   });

// ---- Preferences --------------------------------------------------------------------------

Condition prefNumber(const Args& args, bool isInt) {
    // The kind word has already been cut off by the caller, so KEY, OP and the number are words 0,
    // 1 and 2 here.
    const char* usage = isInt ? "pref int KEY OP N" : "pref float KEY OP X";
    args.expectCount(3, usage);
    std::string key = args.text(0);
    CompareOp op = parseCompareOp(args[1]);
    double expected = parseNumber(args[2], isInt ? "N" : "X");
    // Rejected at parse time because no stored integer could equal a fraction: 3.5 differs from
    // its floor 3 and throws, while 3.0 passes.
    if (isInt && expected != std::floor(expected))
        throw ScriptError("N must be an integer, not " + args.text(2));
    return [key, op, expected, isInt](Session& s) {
        eng::PreferenceStore& prefs = s.game().preferences();
        // A key that was never saved fails with every operator, even `!=`. Without this test a
        // store's fallback value could be mistaken for a saved one; `pref absent` is the form that
        // asks for a missing key.
        if (!prefs.hasKey(key)) return held(false, "no preference " + key);
        // Both kinds widen to double so one variable serves the comparison and the message. A
        // float comes back unchanged when it is narrowed again below.
        double value = isInt ? double(prefs.getInt(key)) : double(prefs.getFloat(key));
        // Floats are stored as floats: compare at that precision so 0.1 equals 0.1f.
        bool holds = isInt ? compare(value, op, expected) : compare(float(value), op, float(expected));
        return held(holds, key + " = " + formatNumber(value));
    };
}

const ConditionRegistrar kPref(
    "pref", "pref int|float KEY OP N, pref string KEY ==|!= \"TEXT\", pref absent KEY", "a saved preference",
    [](const Args& args, const ParseContext&) -> Condition {
        // Has to come before the first word is read, as a bare `pref` has none.
        if (args.empty()) throw ScriptError("pref needs int, float, string or absent");
        const std::string& kind = args.text(0);
        // Drops the kind, so each form counts its own words from zero: `pref int gold >= 100`
        // leaves gold, >= and 100.
        Args rest = args.slice(1);
        if (kind == "int" || kind == "float") return prefNumber(rest, kind == "int");
        if (kind == "string") {
            rest.expectCount(3, "pref string KEY ==|!= \"TEXT\"");
            std::string key = rest.text(0);
            CompareOp op = parseCompareOp(rest[1]);
            // Refused while parsing, so the check below has only two operators to tell apart.
            if (op != CompareOp::Equal && op != CompareOp::NotEqual)
                throw ScriptError("strings compare with == or !=");
            std::string expected = rest.text(2);
            return [key, op, expected](Session& s) {
                eng::PreferenceStore& prefs = s.game().preferences();
                if (!prefs.hasKey(key)) return held(false, "no preference " + key);
                std::string value = prefs.getString(key);
                // Comparing the two booleans covers both operators. With `!= "a"` and a stored
                // "b", the left side is false and the right side is false, so the condition holds;
                // a stored "a" gives true against false and it does not.
                return held((value == expected) == (op == CompareOp::Equal), key + " = " + inQuotes(value));
            };
        }
        if (kind == "absent") {
            rest.expectCount(1, "pref absent KEY");
            std::string key = rest.text(0);
            return [key](Session& s) {
                // The one form of `pref` that holds when the key is missing. It looks at no type,
                // so a key saved as a number or as text counts as present alike.
                bool present = s.game().preferences().hasKey(key);
                return held(!present, present ? "preference " + key + " is saved" : "no preference " + key);
            };
        }
        throw ScriptError("pref needs int, float, string or absent, not '" + kind + "'");
    });

// ---- Reflected fields ------------------------------------------------------------------

bool isReference(const eng::FieldInfo& field) {
    // A prefix test, so type names that carry more after the word match as well.
    return field.typeName.starts_with("reference");
}

// Applied to both sides of a comparison, so either may have the leading slash. Fields that are not
// references pass through untouched, which keeps a slash that is part of ordinary text.
eng::Json normalised(const eng::Json& value, const eng::FieldInfo& field) {
    // References are written as "Root/Child"; a script may write them from the root.
    if (isReference(field) && value.is_string() && value.get<std::string>().starts_with("/")) {
        // Only one slash is removed: "/Root/Child" becomes "Root/Child".
        return value.get<std::string>().substr(1);
    }
    return value;
}

// Numbers are compared by value, so a JSON 1 equals a JSON 1.0. Other values are compared as whole
// JSON values after references have been brought to one spelling.
bool fieldHolds(const eng::Json& actual, CompareOp op, const eng::Json& expected,
                const eng::FieldInfo& field) {
    if (actual.is_number() && expected.is_number()) {
        double a = actual.get<double>();
        double e = expected.get<double>();
        // A float field widened to double no longer equals the decimal typed in the script: 0.1f
        // becomes about 0.100000001. Narrowing both sides to float makes `== 0.1` hold.
        if (field.typeName == "float") return compare(float(a), op, float(e));
        return compare(a, op, e);
    }
    bool equal = normalised(actual, field) == normalised(expected, field);
    return op == CompareOp::Equal ? equal : !equal;
}

const ConditionRegistrar kField(
    "field", "field OBJECT COMPONENT.FIELD OP VALUE", "a reflected field's value (VALUE as JSON, else text)",
    [](const Args& args, const ParseContext&) -> Condition {
        // A minimum and not an exact count, because VALUE may run over several words; whatever
        // follows the operator is taken together as its raw text.
        if (args.size() < 4) throw ScriptError("too few words; usage: field OBJECT COMPONENT.FIELD OP VALUE");
        ObjectSelector selector = ObjectSelector::parse(args[0]);
        FieldName name = parseFieldName(args[1]);
        CompareOp op = parseCompareOp(args[2]);
        std::string raw = args.rawFrom(3);
        eng::Json expected = parseValue(raw);
        // For a text field, words that happen to parse as other JSON are taken literally. `== 42`
        // would give the number 42, which never equals the string "42", so the raw text is used
        // instead. A quoted value is already a string and stays as parsed.
        if (name.field->typeName == "string" && !expected.is_string()) expected = raw;
        bool ordered = op != CompareOp::Equal && op != CompareOp::NotEqual;
        // Must follow the step above: `< 5` on a string field has by then turned into the text "5"
        // and is refused here, before the script runs.
        if (ordered && !expected.is_number()) throw ScriptError("only numbers compare with " + args.text(2));
        return [selector, name, op, expected](Session&) {
            std::string error;
            eng::SceneObject* object = selector.resolve(error);
            if (!object) return held(false, error);
            // The component is looked up on each check, so one added or removed during the run is
            // noticed. Its absence is a failed check with a finding, not a script error.
            eng::Component* component = componentOfType(*object, *name.type);
            if (!component) return held(false, "'" + object->path() + "' has no " + name.type->name);
            // `write` goes from the component to JSON: it yields the field's current value and is
            // used here only for reading.
            eng::Json actual = name.field->write(*component);
            return held(fieldHolds(actual, op, expected, *name.field),
                        name.type->name + "." + name.field->name + " = " + actual.dump());
        };
    });

// ---- Time, log, application ------------------------------------------------------------

const ConditionRegistrar kTimeScale("timescale", "timescale OP X", "the time scale",
                                    [](const Args& args, const ParseContext&) -> Condition {
                                        args.expectCount(2, "timescale OP X");
                                        CompareOp op = parseCompareOp(args[0]);
                                        // Narrowed at parse time to the type of the engine's
                                        // value, so a scale set to 0.1f equals a typed 0.1.
                                        float expected = float(parseNumber(args[1], "X"));
                                        return [op, expected](Session& s) {
                                            float scale = s.engine().time().timeScale;
                                            return held(compare(scale, op, expected),
                                                        "time scale " + formatNumber(scale));
                                        };
                                    });

const ConditionRegistrar kLog("log", "log \"SUBSTRING\"", "a line logged in this launch contains it",
                              [](const Args& args, const ParseContext&) -> Condition {
                                  args.expectCount(1, "log \"SUBSTRING\"");
                                  std::string text = args.text(0);
                                  // An empty text is part of every line, so the condition would
                                  // tell nothing about what was logged.
                                  if (text.empty()) throw ScriptError("log needs a non-empty text");
                                  return [text](Session& s) {
                                      bool found = s.log().contains(text);
                                      return held(found, found ? "a line with " + inQuotes(text)
                                                               : "no line with " + inQuotes(text));
                                  };
                              });

const ConditionRegistrar kLogCount("log-count", "log-count \"SUBSTRING\" OP N",
                                   "how many lines logged in this launch contain it",
                                   [](const Args& args, const ParseContext&) -> Condition {
                                       args.expectCount(3, "log-count \"SUBSTRING\" OP N");
                                       std::string text = args.text(0);
                                       if (text.empty())
                                           throw ScriptError("log-count needs a non-empty text");
                                       // Operator and number are parsed into one test up front, so
                                       // a malformed count stops the script at parsing and not at
                                       // the first check.
                                       CountTest test = parseCountTest(args[1], args[2]);
                                       return [text, test](Session& s) {
                                           int count = s.log().count(text);
                                           return held(test.holds(count),
                                                       std::to_string(count) +
                                                           (count == 1 ? " line" : " lines") + " with " +
                                                           inQuotes(text));
                                       };
                                   });

// Files the game writes in its data folder (the event log, the analytics stream, log.txt)
// keep what earlier launches wrote: this is how a script sees past a relaunch.
const ConditionRegistrar kFileLines(
    "file-lines", "file-lines FILE \"SUBSTRING\" OP N",
    "how many lines of FILE (relative to the data folder) contain it; a missing file has none",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(4, "file-lines FILE \"SUBSTRING\" OP N");
        std::string file = args.text(0);
        std::string text = args.text(1);
        // `find` with an empty text succeeds at position 0 of any line, so the count would
        // silently become the number of lines in the file.
        if (file.empty() || text.empty()) throw ScriptError("file-lines needs a file and a non-empty text");
        CountTest test = parseCountTest(args[2], args[3]);
        return [file, text, test](Session& s) {
            // Path and file are opened anew on each check and read from the start. Lines appended
            // since the last check are therefore counted, at a cost that grows with the file.
            std::filesystem::path path = s.dataPath(file);
            std::ifstream in(path, std::ios::binary);
            int count = 0;
            // Each matching line adds 1, however often the text occurs in it, and a last line
            // without a newline counts too. If the file did not open, the first getline fails and
            // the count stays 0.
            for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
            // A missing file is judged as zero lines, so `== 0` holds and `>= 1` does not; only
            // the finding differs from that of a file without matches.
            if (!in.is_open()) return held(test.holds(0), "no file " + path.string());
            return held(test.holds(count), std::to_string(count) + (count == 1 ? " line" : " lines") + " of " +
                                               file + " with " + inQuotes(text));
        };
    });

const ConditionRegistrar kQuit("quit-requested", "quit-requested", "the game asked to quit",
                               [](const Args& args, const ParseContext&) -> Condition {
                                   args.expectCount(0, "quit-requested");
                                   return [](Session& s) {
                                       bool quit = s.game().application().quitRequested();
                                       return held(quit, quit ? "quit requested" : "no quit requested");
                                   };
                               });

const ConditionRegistrar kNot("not", "not CONDITION", "the condition does not hold",
                              [](const Args& args, const ParseContext& context) -> Condition {
                                  // args holds the words after `not`, and the inner condition is
                                  // parsed here, so its usage errors surface at parse time as they
                                  // would without the `not`.
                                  Condition inner = Vocabulary::instance().parseCondition(args, context);
                                  return [inner](Session& s) {
                                      Check check = inner(s);
                                      // The verdict flips whatever the reason for it. `not active
                                      // X` therefore holds when X does not exist, while `inactive
                                      // X` fails, and a missing preference key satisfies a negated
                                      // `pref int`.
                                      return held(!check.held, check.found);
                                  };
                              });

}  // namespace
}  // namespace app
