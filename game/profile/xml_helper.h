// Helper: a reflected record (record.h) as the XML document an object serializer writes for
// it, and back. The text has one fixed shape (declaration, root with the xsd and xsi
// namespace declarations, one element per field, two-space indent, line feeds, no final
// line break); it is written here by hand and read with pugixml. Not a general XML layer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/profile/record.h"

namespace game {

namespace xmltext {

// A float as the serializer writes it: 7 significant digits when they read back to the
// same float, else 9; "1E-05" / "1E+07" exponent forms; "INF", "-INF", "NaN", "-0".
std::string formatFloat(float value);
// Every text formatFloat makes, and ordinary decimal and exponent forms, surrounding XML
// white space allowed. False for anything else.
bool parseFloat(std::string_view text, float& out);
bool parseInt32(std::string_view text, std::int32_t& out);
// "true", "false", "1", "0" (the XML Schema boolean forms).
bool parseBool(std::string_view text, bool& out);

std::string writeRecord(std::string_view rootName, std::span<const RecordFieldSlot> fields);
// Sets each slot whose element the document holds; the others keep their values. False,
// with the reason in `error`, when the text is not XML, the root is not `rootName` (in no
// namespace) or a value does not read as its field's type; slots may then be half set.
bool readRecord(std::string_view text, std::string_view rootName, std::span<const RecordFieldSlot> fields,
                std::string& error);

}  // namespace xmltext

class Helper {
public:
    template <Record T>
    static std::string Serialize(const T& toSerialize) {
        // Writing only reads through the slots.
        return xmltext::writeRecord(T::kRecordName, recordSlots(const_cast<T&>(toSerialize)));
    }

    // A record with its creation values, then every field the document holds. Empty, with
    // the reason in `error`, when the text is not a document of T.
    template <Record T>
    static std::optional<T> Deserialize(std::string_view toDeserialize, std::string& error) {
        T record{};
        if (!xmltext::readRecord(toDeserialize, T::kRecordName, recordSlots(record), error))
            return std::nullopt;
        return record;
    }
    template <Record T>
    static std::optional<T> Deserialize(std::string_view toDeserialize) {
        std::string ignored;
        return Deserialize<T>(toDeserialize, ignored);
    }
};

}  // namespace game
