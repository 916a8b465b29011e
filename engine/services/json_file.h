// The one reader of the game's JSON files (scenes, templates, the scene index, asset tables,
// device profiles, ad configurations): whole regular files of bounded size, parsed with
// every library error caught and a bound on nesting, each failure one line naming the file;
// and short excerpts of values for messages. Not a schema checker: what the keys mean is
// each caller's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// Far beyond any real file (a scene's objects nest two levels per child), and shallow
// enough that every recursive walk over a document stays well within the stack.
inline constexpr int kMaxJsonDepth = 256;
// Far beyond any shipped file; a file larger than this is refused unread.
inline constexpr std::uintmax_t kMaxJsonFileBytes = std::uintmax_t(64) << 20;

// The bytes of `file` when it is a regular file of at most `maxBytes`; otherwise nullopt
// with `error` set ("FILE: cannot be read: why"). Never throws for a bad path.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                         std::string& error);

// `text` as JSON. nullopt with `error` set to "SHOWN: why" when it is not valid JSON, nests
// deeper than kMaxJsonDepth or holds a number out of range; the field being read is named
// where it is known.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string_view shown, std::string& error);

// A value as JSON text, cut to about `maxChars` for a message: never the whole of a large
// or deeply nested value.
std::string jsonExcerpt(const nlohmann::json& value, std::size_t maxChars = 60);

// readWholeFile, then parseJson; messages name the file as `file.generic_string()`.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error);

// The file's top-level object. nullopt with `error` set when the file cannot be read,
// is not valid JSON, or is not an object; `what` names the document in that last message
// ("a device profile" gives "FILE: a device profile must be a JSON object of keys, found array").
std::optional<nlohmann::json> readJsonObjectFile(const std::string& file, std::string_view what,
                                                 std::string& error);

}  // namespace eng
