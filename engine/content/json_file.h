// Settings files in JSON (device profiles, ad configurations): one object of keys, read
// whole, with one-line errors that name the file and, for bad JSON, the line and column.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// The file's top-level object. nullopt with `error` set when the file cannot be read,
// is not valid JSON, or is not an object; `what` names the document in that last message
// ("a device profile" gives "FILE: a device profile must be a JSON object of keys, found array").
std::optional<nlohmann::json> readJsonObjectFile(const std::string& file, std::string_view what,
                                                 std::string& error);

}  // namespace eng
