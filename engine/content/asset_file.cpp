#include "engine/content/asset_file.h"

#include <fstream>

#include "engine/core/engine.h"

namespace eng {

std::optional<nlohmann::json> readNamedAsset(std::string_view folder, std::string_view kind, std::string_view name,
                                             std::string& shownPath, std::string& error) {
    std::filesystem::path file =
        Engine::current().settings().contentFolder / folder / (std::string(name) + ".json");
    shownPath = file.string();
    std::ifstream in(file);
    if (!in) {
        error = "no " + std::string(kind) + " is named '" + std::string(name) + "' (looked for " + shownPath + ")";
        return std::nullopt;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = shownPath + ": not valid JSON";
        return std::nullopt;
    }
    return doc;
}

}  // namespace eng
