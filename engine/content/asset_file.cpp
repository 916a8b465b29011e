/*
 * Builds the path of a named JSON asset under the content folder and hands its parsed document
 * back, or an error text when it is missing or unreadable.
 */
#include "engine/content/asset_file.h"

#include "engine/services/json_file.h"
#include "engine/core/engine.h"

namespace eng {

std::optional<nlohmann::json> readNamedAsset(std::string_view folder, std::string_view kind, std::string_view name,
                                             std::string& shownPath, std::string& error) {
    std::filesystem::path file =
        Engine::current().settings().contentFolder / folder / (std::string(name) + ".json");
    shownPath = file.string();
    std::error_code ec;
    // With an error code passed, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::exists(file, ec)) {
        error = "no " + std::string(kind) + " is named '" + std::string(name) + "' (looked for " + shownPath + ")";
        return std::nullopt;
    }
    std::optional<nlohmann::json> doc = readJsonFile(file, error);
    if (!doc) return std::nullopt;
    return doc;
}

}  // namespace eng
