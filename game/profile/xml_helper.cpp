#include "game/profile/xml_helper.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <pugixml.hpp>

namespace game::xmltext {
namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="utf-16"?>)";
constexpr std::string_view kNamespaces =
    R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")";
constexpr int kShortDigits = 7;  // a float's general format
constexpr int kRoundTripDigits = 9;  // enough for every float
// The general format switches to the exponent form below 10^-4.
constexpr int kSmallestFixedExponent = -4;

std::string_view trimXmlSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// "[-]d.ddde±x" with `digits` significant digits, correctly rounded.
std::string_view scientific(float value, int digits, char (&buffer)[32]) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

bool readsBackAs(std::string_view text, float value) {
    float back = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    return result.ec == std::errc() && back == value;
}

// Rewrites a scientific text in the general format of `digits` digits: trailing zeros
// dropped, fixed notation unless the exponent is below -4 or at least `digits`.
std::string generalForm(std::string_view sci, int digits) {
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string mantissa;
    for (char c : sci.substr(0, e)) {
        if (c != '.') mantissa += c;
    }
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    int exponent = 0;
    std::string_view exponentText = sci.substr(e + 1);
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    if (exponent >= kSmallestFixedExponent && exponent < digits) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += mantissa;
            return out;
        }
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (mantissa.size() <= integerDigits) {
            out += mantissa;
            out.append(integerDigits - mantissa.size(), '0');
        } else {
            out.append(mantissa, 0, integerDigits);
            out += '.';
            out.append(mantissa, integerDigits);
        }
        return out;
    }
    out += mantissa.front();
    if (mantissa.size() > 1) {
        out += '.';
        out.append(mantissa, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

}  // namespace

std::string formatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buffer[32];
    std::string_view text = scientific(value, kShortDigits, buffer);
    if (readsBackAs(text, value)) return generalForm(text, kShortDigits);
    return generalForm(scientific(value, kRoundTripDigits, buffer), kRoundTripDigits);
}

bool parseFloat(std::string_view text, float& out) {
    text = trimXmlSpace(text);
    if (text == "INF") {
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    if (text == "-INF") {
        out = -std::numeric_limits<float>::infinity();
        return true;
    }
    if (text == "NaN") {
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // from_chars would also take "inf", "nan" and friends, which the reader must refuse.
    const std::string_view unsigned_ = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (unsigned_.empty() || !(std::isdigit(static_cast<unsigned char>(unsigned_.front())) || unsigned_.front() == '.')) {
        return false;
    }
    float value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseInt32(std::string_view text, std::int32_t& out) {
    text = trimXmlSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') return false;
    }
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseBool(std::string_view text, bool& out) {
    text = trimXmlSpace(text);
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

std::string writeRecord(std::string_view rootName, std::span<const RecordFieldSlot> fields) {
    std::string out;
    out.reserve(kDeclaration.size() + kNamespaces.size() + 2 * rootName.size() + 48 * fields.size() + 16);
    out += kDeclaration;
    out += "\n<";
    out += rootName;
    out += kNamespaces;
    if (fields.empty()) {
        out += " />";
        return out;
    }
    out += '>';
    for (const RecordFieldSlot& field : fields) {
        out += "\n  <";
        out += field.name;
        out += '>';
        switch (field.kind) {
            case RecordFieldKind::Int32: out += std::to_string(*static_cast<const std::int32_t*>(field.value)); break;
            case RecordFieldKind::Float: out += formatFloat(*static_cast<const float*>(field.value)); break;
            case RecordFieldKind::Bool: out += *static_cast<const bool*>(field.value) ? "true" : "false"; break;
        }
        out += "</";
        out += field.name;
        out += '>';
    }
    out += "\n</";
    out += rootName;
    out += '>';
    return out;
}

namespace {

const char* kindName(RecordFieldKind kind) {
    switch (kind) {
        case RecordFieldKind::Int32: return "a 32-bit integer";
        case RecordFieldKind::Float: return "a float";
        case RecordFieldKind::Bool: return "a boolean";
    }
    return "";
}

bool readValue(const RecordFieldSlot& field, std::string_view text) {
    switch (field.kind) {
        case RecordFieldKind::Int32: return parseInt32(text, *static_cast<std::int32_t*>(field.value));
        case RecordFieldKind::Float: return parseFloat(text, *static_cast<float*>(field.value));
        case RecordFieldKind::Bool: return parseBool(text, *static_cast<bool*>(field.value));
    }
    return false;
}

bool readField(const RecordFieldSlot& field, const pugi::xml_node& element, std::string& error) {
    if (element.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
        error = "element '" + std::string(field.name) + "' holds elements, not a value";
        return false;
    }
    const std::string_view text = element.text().get();
    if (readValue(field, text)) return true;
    error = "element '" + std::string(field.name) + "': '" + std::string(text) + "' is not " + kindName(field.kind);
    return false;
}

}  // namespace

bool readRecord(std::string_view text, std::string_view rootName, std::span<const RecordFieldSlot> fields,
                std::string& error) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("not an XML document: ") + parsed.description() + " at offset " +
                std::to_string(parsed.offset);
        return false;
    }
    const pugi::xml_node root = document.document_element();
    if (root.name() != rootName) {
        error = "the root element is '" + std::string(root.name()) + "', not '" + std::string(rootName) + "'";
        return false;
    }
    if (const pugi::xml_attribute ns = root.attribute("xmlns"); ns && *ns.value()) {
        error = "the root element is in the namespace '" + std::string(ns.value()) + "', not in none";
        return false;
    }
    // As the serializer reads: elements in any order, the first of a name counts, unknown
    // ones are skipped.
    assert(fields.size() <= 64 && "a record of more fields needs a wider `seen`");
    std::uint64_t seen = 0;
    for (const pugi::xml_node& element : root.children()) {
        if (element.type() != pugi::node_element) continue;
        const std::string_view name = element.name();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name != name || (seen >> i & 1)) continue;
            seen |= std::uint64_t(1) << i;
            if (!readField(fields[i], element, error)) return false;
            break;
        }
    }
    return true;
}

}  // namespace game::xmltext
