/*
 * Reads preference settings from text, writes them back as text and hands them to the store.
 * parse() splits the text and settles the type, then passes the pieces to typed(), which converts
 * the value and is the one place a setting is built. A failure gives nullopt with the reason in
 * `problem`; a success leaves `problem` as it was.
 */
#include "app/runner/pref_setting.h"

#include <charconv>
#include <cmath>

namespace app {
namespace {

// Succeeds only when the number takes up the whole text: "12" reads, "12px" stops at the p and is
// refused. A value out of range is refused too, as 3000000000 is for an int. from_chars accepts no
// leading space or plus sign.
template <class Number>
bool readWhole(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// from_chars also reads "inf" and "nan", so the finite check is what refuses them.
bool readFloat(const std::string& text, float& out) {
    return readWhole(text, out) && std::isfinite(out);
}

}  // namespace

std::optional<PrefSetting> PrefSetting::typed(const std::string& type, std::string key,
                                              const std::string& value, std::string& problem) {
    if (key.empty()) {
        problem = "the key must not be empty";
        return std::nullopt;
    }
    PrefSetting setting{std::move(key), 0};
    if (type == "int") {
        int number = 0;
        if (!readWhole(value, number)) {
            problem = "an int preference takes a whole number (32 bits), not '" + value + "'";
            return std::nullopt;
        }
        setting.value = number;
    } else if (type == "float") {
        float number = 0;
        if (!readFloat(value, number)) {
            problem = "a float preference takes a number, not '" + value + "'";
            return std::nullopt;
        }
        setting.value = number;
    } else if (type == "string") {
        setting.value = value;
    } else {
        problem = "a preference is an int, a float or a string, not '" + type + "'";
        return std::nullopt;
    }
    return setting;
}

std::optional<PrefSetting> PrefSetting::parse(const std::string& text, std::string& problem) {
    // The first "=" splits, so a value may hold more of them: "A=b=c" is key "A" with value "b=c".
    std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        problem = "must be KEY=VALUE";
        return std::nullopt;
    }
    std::string key = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    for (const char* type : {"int", "float", "string"}) {
        std::string prefix = std::string(type) + ":";
        if (key.starts_with(prefix)) return typed(type, key.substr(prefix.size()), value, problem);
    }
    int whole = 0;
    float number = 0;
    // Int goes first because a float would read "42" as well. "4.5" becomes a float, and so does
    // 3000000000, too big for an int; "nan" ends up a string.
    const char* type = readWhole(value, whole) ? "int" : readFloat(value, number) ? "float" : "string";
    return typed(type, std::move(key), value, problem);
}

eng::WriteResult PrefSetting::applyTo(eng::PreferenceStore& prefs) const {
    if (const int* number = std::get_if<int>(&value)) return prefs.setInt(key, *number);
    if (const float* number = std::get_if<float>(&value)) return prefs.setFloat(key, *number);
    return prefs.setString(key, std::get<std::string>(value));
}

std::string PrefSetting::format() const {
    if (const int* number = std::get_if<int>(&value)) return "int:" + key + "=" + std::to_string(*number);
    if (const float* number = std::get_if<float>(&value)) {
        // The shortest text that reads back as the same float.
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *number);
        // The type has to be written out: a float 1 prints as "1", which parse() would otherwise
        // take for an int.
        return "float:" + key + "=" + std::string(buffer, end);
    }
    return "string:" + key + "=" + std::get<std::string>(value);
}

}  // namespace app
