/*
 * Checks the kind of each recipe value before reading it, and throws a SceneRecipeError that
 * starts with the caller's path when the check fails. References returned from member and list
 * point into the caller's JSON, which must outlive them.
 */
#include "engine/content/recipe_reading.h"

namespace eng::recipe {

const Json& member(const Json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) throw SceneRecipeError(where + "." + key + ": missing");
    return object[key];
}

float number(const Json& value, const std::string& where) {
    if (!value.is_number()) throw SceneRecipeError(where + ": expected a number, found " + value.dump());
    return value.get<float>();
}

float numberOr(const Json& object, const char* key, float otherwise, const std::string& where) {
    // The fallback covers only an absent key; one that is present with the wrong kind, even null,
    // still throws.
    return object.contains(key) ? number(object[key], where + "." + key) : otherwise;
}

const Json& list(const Json& value, const std::string& where, std::size_t minimumSize) {
    if (!value.is_array() || value.size() < minimumSize) {
        throw SceneRecipeError(where + ": expected a list of at least " + std::to_string(minimumSize) +
                               " entries, found " + value.dump());
    }
    return value;
}

const Json& listOr(const Json& object, const char* key, const std::string& where) {
    // Static because a reference to it is returned and must stay valid after the call.
    static const Json empty = Json::array();
    return object.contains(key) ? list(object[key], where + "." + key) : empty;
}

std::string text(const Json& value, const std::string& where) {
    if (!value.is_string()) throw SceneRecipeError(where + ": expected a name, found " + value.dump());
    return value.get<std::string>();
}

std::string index(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

}  // namespace eng::recipe
