/*
 * Reads JSON files in stages: readWholeFile checks type and size and returns the bytes, parseJson
 * turns them into a document with a bound on nesting, and readJsonObjectFile also requires an
 * object at the top. A stage that fails returns nullopt, and the later ones pass its `error` on
 * unchanged. jsonExcerpt stands apart: it renders a value for messages and stops once enough text
 * is written.
 */
#include "engine/services/json_file.h"

#include <fstream>

namespace eng {
namespace {

using Json = nlohmann::json;

// A library message can quote a whole token read so far (an unclosed string of megabytes).
constexpr std::size_t kMaxMessageChars = 200;

// Thrown from the parser callback, since returning false there would only discard the value and
// let the parser go on.
struct TooDeep {};

// Invalid UTF-8 (a cut string) is written as replacement characters, not thrown.
std::string dumpText(const std::string& text, std::size_t limit) {
    return Json(text.substr(0, limit)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes `value` into `out` until `out` reaches `limit`: a large value is never walked whole.
void appendExcerpt(const Json& value, std::string& out, std::size_t limit) {
    if (out.size() >= limit) return;
    if (value.is_array() || value.is_object()) {
        const bool isObject = value.is_object();
        out += isObject ? '{' : '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() < limit; ++it) {
            if (!first) out += ',';
            first = false;
            if (isObject) out += dumpText(it.key(), limit) + ':';
            // Each level writes its bracket before recursing, so `limit` also bounds the
            // recursion, however deep the value.
            appendExcerpt(*it, out, limit);
        }
        if (out.size() < limit) out += isObject ? '}' : ']';
        return;
    }
    if (value.is_string()) {
        out += dumpText(value.get_ref<const std::string&>(), limit);
        return;
    }
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string shortened(std::string text) {
    if (text.size() > kMaxMessageChars) text = text.substr(0, kMaxMessageChars - 3) + "...";
    return text;
}

// Drops the library's "[json.exception.parse_error.101] " prefix; the rest names the line
// and column where the library knows them.
std::string withoutPrefix(const std::string& what) {
    // "[json.exception.out_of_range.406] number overflow" becomes "number overflow"; text without
    // such a bracket comes back whole.
    std::size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

}  // namespace

std::string jsonExcerpt(const Json& value, std::size_t maxChars) {
    std::string text;
    // One character beyond maxChars shows that something must be cut: with 60, a text of 60 is
    // returned whole, while a longer one becomes 57 characters and "...". maxChars must be at
    // least 3, since the subtraction is unsigned.
    appendExcerpt(value, text, maxChars + 1);
    if (text.size() > maxChars) text = text.substr(0, maxChars - 3) + "...";
    return text;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                         std::string& error) {
    const std::string shown = file.generic_string();
    std::error_code ec;
    // Checked before opening, because opening a named pipe would wait for a writer. status follows
    // links, so a link to a regular file passes and a link loop sets `ec`.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        error = shown + ": cannot be read" + (ec ? ": " + ec.message() : std::string(": not a regular file"));
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = shown + ": cannot be read: " + ec.message();
        return std::nullopt;
    }
    // Checked before the buffer is allocated; a file of exactly maxBytes passes.
    if (size > maxBytes) {
        error = shown + ": cannot be read: " + std::to_string(size) + " bytes, more than the " +
                std::to_string(maxBytes) + " allowed";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // Catches a failed open as well as a file that shrank after its size was taken.
    if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
        error = shown + ": cannot be read";
        return std::nullopt;
    }
    return bytes;
}

std::optional<Json> parseJson(std::string_view text, std::string_view shown, std::string& error) {
    // The last key read names the field in a number's range error, which the library
    // reports without a place.
    std::string lastKey;
    auto watch = [&lastKey](int depth, Json::parse_event_t event, Json& parsed) {
        // The outermost container starts at depth 0, so 256 levels reach depth 255 and pass, and
        // the start of the 257th throws.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{};
        if (event == Json::parse_event_t::key) lastKey = parsed.get<std::string>();
        return true;
    };
    const std::string where(shown);
    try {
        return Json::parse(text.begin(), text.end(), watch);
    } catch (const TooDeep&) {
        error = where + ": not valid JSON: nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    } catch (const Json::parse_error& e) {
        error = where + ": not valid JSON: " + shortened(withoutPrefix(e.what()));
    } catch (const Json::exception& e) {
        // Range errors arrive here, as parse_error, a subclass, is caught above. lastKey is still
        // empty when no key came before the number, as in [-1e400], and then no field is named.
        const std::string field = lastKey.empty() ? "" : "field '" + shortened(lastKey) + "': ";
        error = where + ": " + field + shortened(withoutPrefix(e.what()));
    }
    return std::nullopt;
}

std::optional<Json> readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::optional<std::string> bytes = readWholeFile(file, kMaxJsonFileBytes, error);
    if (!bytes) return std::nullopt;
    return parseJson(*bytes, file.generic_string(), error);
}

std::optional<Json> readJsonObjectFile(const std::string& file, std::string_view what, std::string& error) {
    std::optional<Json> root = readJsonFile(file, error);
    if (!root) return std::nullopt;
    if (!root->is_object()) {
        error = file + ": " + std::string(what) + " must be a JSON object of keys, found " + root->type_name();
        return std::nullopt;
    }
    return root;
}

}  // namespace eng
