// Named asset files: content/<folder>/<name>.json, read on demand by the libraries of
// named assets (animator controllers, materials). Reading only; each library parses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// The document of `name`, with `shownPath` set to the file for later messages; nullopt
// with `error` saying why ("no <kind> is named ...", or the file is not valid JSON).
std::optional<nlohmann::json> readNamedAsset(std::string_view folder, std::string_view kind, std::string_view name,
                                             std::string& shownPath, std::string& error);

}  // namespace eng
