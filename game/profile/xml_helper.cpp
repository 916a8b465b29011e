/*
 * Converts a flat record to XML text and back through slots that carry a field's name, kind and
 * untyped address. writeRecord appends the slots in their order; readRecord matches elements to
 * slots by name and passes each through readField and readValue to the parser for its kind. Floats
 * are written with 7 digits if that reads back as the same value, otherwise with 9. Values go
 * straight into the caller's record as they are read, so when a later element fails, the earlier
 * ones have already been replaced.
 */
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
constexpr int kShortDigits = 7;      // a float's general format
constexpr int kRoundTripDigits = 9;  // enough for every float
// The general format switches to the exponent form below 10^-4.
constexpr int kSmallestFixedExponent = -4;

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimXmlSpace(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// "[-]d.ddde±x" with `digits` significant digits, correctly rounded.
std::string_view scientific(float value, int digits, char (&buffer)[32]) {
    // The precision counts digits after the point, so 7 significant digits ask for 6. The longest
    // text, such as -1.23456789e-38, has 15 characters and fits. The returned view points into the
    // caller's buffer and is good only until that is reused.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

// The comparison is exact. 0.1 passes with 7 digits, but 16777216 becomes 1.677722e+07, which
// reads back as 16777220 and fails.
bool readsBackAs(std::string_view text, float value) {
    float back = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    return result.ec == std::errc() && back == value;
}

// Appends a scientific text in the general format of `digits` digits: trailing zeros
// dropped, fixed notation unless the exponent is below -4 or at least `digits`.
void appendGeneralForm(std::string& out, std::string_view sci, int digits) {
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    // At most 9 digits arrive, so 16 places are enough. The point is dropped here and placed anew
    // from the exponent.
    char mantissa[16];
    std::size_t length = 0;
    for (char c : sci.substr(0, e)) {
        if (c != '.') mantissa[length++] = c;
    }
    while (length > 1 && mantissa[length - 1] == '0') --length;
    const std::string_view significant(mantissa, length);
    int exponent = 0;
    std::string_view exponentText = sci.substr(e + 1);
    // from_chars takes a minus sign but no plus, so the one in e+07 has to go first.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    if (exponent >= kSmallestFixedExponent && exponent < digits) {
        // For 0.05 the digits are 5 and the exponent is -2, which gives "0.", one zero and the 5.
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += significant;
            return;
        }
        // 12.5 has exponent 1, so two of its digits 125 stand before the point. 100 is down to the
        // digit 1 after trimming and gets its two zeros back.
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (length <= integerDigits) {
            out += significant;
            out.append(integerDigits - length, '0');
        } else {
            out += significant.substr(0, integerDigits);
            out += '.';
            out += significant.substr(integerDigits);
        }
        return;
    }
    // The exponent form pads the exponent to two digits: 0.00001 becomes 1E-05 and ten thousand
    // million becomes 1E+10.
    out += significant.front();
    if (length > 1) {
        out += '.';
        out += significant.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    char buffer[8];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr);
}

void appendFloat(std::string& out, float value) {
    // NaN and the infinities are caught first because to_chars writes them as words, with no
    // exponent for appendGeneralForm to take apart. Zero needs signbit, since -0 compares equal to
    // 0.
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value > 0 ? "INF" : "-INF";
    } else if (value == 0) {
        out += std::signbit(value) ? "-0" : "0";
    } else {
        char buffer[32];
        const std::string_view text = scientific(value, kShortDigits, buffer);
        if (readsBackAs(text, value)) {
            appendGeneralForm(out, text, kShortDigits);
        } else {
            // The digit count also sets where the exponent form begins: 16777216 has exponent 7,
            // too high for 7 digits but not for 9, so it is written out in full.
            appendGeneralForm(out, scientific(value, kRoundTripDigits, buffer), kRoundTripDigits);
        }
    }
}

void appendInt32(std::string& out, std::int32_t value) {
    char buffer[16];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

std::string formatFloat(float value) {
    std::string out;
    appendFloat(out, value);
    return out;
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
    if (unsigned_.empty() ||
        !(std::isdigit(static_cast<unsigned char>(unsigned_.front())) || unsigned_.front() == '.')) {
        return false;
    }
    float value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "0.5x" is refused, as is a number beyond a float's range;
    // out then keeps its value.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseInt32(std::string_view text, std::int32_t& out) {
    text = trimXmlSpace(text);
    // from_chars knows no plus sign, so it is removed by hand; the second test then keeps "+-5"
    // from passing as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') return false;
    }
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large, such as 2147483648, is an error here and does not wrap.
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
        // The slot's address has lost its type and the casts check nothing, so kind must match the
        // field's real type.
        switch (field.kind) {
            case RecordFieldKind::Int32:
                appendInt32(out, *static_cast<const std::int32_t*>(field.value));
                break;
            case RecordFieldKind::Float:
                appendFloat(out, *static_cast<const float*>(field.value));
                break;
            case RecordFieldKind::Bool:
                out += *static_cast<const bool*>(field.value) ? "true" : "false";
                break;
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
        case RecordFieldKind::Int32:
            return "a 32-bit integer";
        case RecordFieldKind::Float:
            return "a float";
        case RecordFieldKind::Bool:
            return "a boolean";
    }
    return "";
}

bool readValue(const RecordFieldSlot& field, std::string_view text) {
    switch (field.kind) {
        case RecordFieldKind::Int32:
            return parseInt32(text, *static_cast<std::int32_t*>(field.value));
        case RecordFieldKind::Float:
            return parseFloat(text, *static_cast<float*>(field.value));
        case RecordFieldKind::Bool:
            return parseBool(text, *static_cast<bool*>(field.value));
    }
    return false;
}

bool readField(const RecordFieldSlot& field, const pugi::xml_node& element, std::string& error) {
    // Checked before the text is read, because text() could otherwise pick up a piece of text
    // beside the child element and pass it off as the value.
    if (element.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
        error = "element '" + std::string(field.name) + "' holds elements, not a value";
        return false;
    }
    const std::string_view text = element.text().get();
    // An element without text gives an empty string, which none of the three parsers accepts, so
    // it is an error and not a zero.
    if (readValue(field, text)) return true;
    error = "element '" + std::string(field.name) + "': '" + std::string(text) + "' is not " +
            kindName(field.kind);
    return false;
}

}  // namespace

bool readRecord(std::string_view text, std::string_view rootName, std::span<const RecordFieldSlot> fields,
                std::string& error) {
    pugi::xml_document document;
    // The declaration that writeRecord puts out says utf-16, but the text is parsed as UTF-8
    // bytes, so the encoding is given outright.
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
    // A default namespace is not part of the element's name, so the comparison above cannot see
    // it. An empty xmlns means no namespace and passes.
    if (const pugi::xml_attribute ns = root.attribute("xmlns"); ns && *ns.value()) {
        error = "the root element is in the namespace '" + std::string(ns.value()) + "', not in none";
        return false;
    }
    // As the serializer reads: elements in any order, the first of a name counts, unknown
    // ones are skipped. The declaration order is tried first, as the writer uses it.
    assert(fields.size() <= 64 && "a record of more fields needs a wider `seen`");
    // Returns fields.size() for an unknown name. A document in declaration order needs one
    // comparison per element; others fall back to the scan.
    auto indexOf = [fields](std::string_view name, std::size_t guess) {
        if (guess < fields.size() && fields[guess].name == name) return guess;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name) return i;
        }
        return fields.size();
    };
    std::uint64_t seen = 0;
    std::size_t expected = 0;
    for (const pugi::xml_node& element : root.children()) {
        if (element.type() != pugi::node_element) continue;
        const std::size_t i = indexOf(element.name(), expected);
        // Skipping leaves expected alone: with gold, gold, weaponOwned the second gold is passed
        // over and weaponOwned still matches at guess 1.
        if (i == fields.size() || (seen >> i & 1)) continue;
        seen |= std::uint64_t(1) << i;
        expected = i + 1;
        if (!readField(fields[i], element, error)) return false;
    }
    // A field without an element keeps the value it came in with and is not reported, so a
    // document from before a field was appended still reads.
    return true;
}

}  // namespace game::xmltext
