// Reading a scene recipe (json_scene_source.h) with the place of a fault in every message:
// each reader takes `where`, the path to the value in the recipe ("levels[3].squad"), and
// throws SceneRecipeError "<where>: <problem>" when the value is missing or of another kind.
#pragma once

#include <cstddef>
#include <string>

#include "engine/content/json_scene_source.h"

namespace eng::recipe {

// object[key]; "<where>.<key>: missing" without it.
const Json& member(const Json& object, const char* key, const std::string& where);
float number(const Json& value, const std::string& where);
// object[key] as a number, or `otherwise` when the object has no such key.
float numberOr(const Json& object, const char* key, float otherwise, const std::string& where);
// A list of at least `minimumSize` entries.
const Json& list(const Json& value, const std::string& where, std::size_t minimumSize = 0);
// object[key] as a list, or an empty list when the object has no such key.
const Json& listOr(const Json& object, const char* key, const std::string& where);
// A name (a string).
std::string text(const Json& value, const std::string& where);
// "<where>[i]".
std::string index(const std::string& where, std::size_t i);

}  // namespace eng::recipe
