// A stored preference a launch or a script line sets: typed as the store types its values.
// `--pref KEY=VALUE` and `--pref-file KEY=FILE` put them in place before the first scene
// loads; a script's `pref set` writes one while the game runs.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "engine/services/preference_store.h"

namespace app {

struct PrefSetting {
    std::string key;
    std::variant<int, float, std::string> value;

    // "KEY=VALUE", the value's type read from its form: an integer is an int, another
    // number a float, anything else a string; "int:", "float:" or "string:" before the key
    // says the type outright ("string:Name=42"). Nullopt with `problem` set when the text has
    // no "=", the key is empty, or the value does not fit the type named.
    static std::optional<PrefSetting> parse(const std::string& text, std::string& problem);
    // One of "int", "float", "string" and the value's text, as `pref set` reads them.
    static std::optional<PrefSetting> typed(const std::string& type, std::string key,
                                            const std::string& value, std::string& problem);

    // Writes it; the result says why when the store refused.
    eng::WriteResult applyTo(eng::PreferenceStore& prefs) const;
    // The "TYPE:KEY=VALUE" form that parse() reads back as the same setting.
    std::string format() const;
};

}  // namespace app
