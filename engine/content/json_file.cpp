/*
 * Reads a whole file, parses it as JSON and accepts it if the top level is an object, reporting
 * failures through the error text.
 */
#include "engine/content/json_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

std::optional<nlohmann::json> readJsonObjectFile(const std::string& file, std::string_view what,
                                                 std::string& error) {
    std::ifstream in(file, std::ios::binary);
    // Opening alone is not enough of a test, since on some platforms a directory opens as a
    // stream.
    if (!std::filesystem::is_regular_file(file) || !in) {
        error = file + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        // Drops the library's "[json.exception.parse_error.101] " prefix; the rest names
        // the line and column.
        const std::string message = e.what();
        error = file + ": not valid JSON: " + message.substr(message.find(']') + 2);
        return std::nullopt;
    }
    // Valid JSON may also be a list or a bare value such as 3, which has no keys to look up.
    if (!root.is_object()) {
        error = file + ": " + std::string(what) + " must be a JSON object of keys, found " + root.type_name();
        return std::nullopt;
    }
    return root;
}

}  // namespace eng
