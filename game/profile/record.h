// Record reflection: a plain struct lists its fields once, by name and member pointer in
// declaration order, so that generic code (the profile's XML text, xml_helper.h) can walk them.
// Only 32-bit integers, floats and booleans; this is not the component reflection of
// engine/core/reflection.h, which serves scene files and has its own table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace game {

enum class RecordFieldKind { Int32, Float, Bool };

template <class T, class V>
struct RecordField {
    std::string_view name;
    V T::*member;
};

// `static constexpr auto recordFields() { return std::tuple{recordField("gold", &S::gold), ...}; }`
template <class T, class V>
constexpr RecordField<T, V> recordField(std::string_view name, V T::*member) {
    static_assert(std::is_same_v<V, std::int32_t> || std::is_same_v<V, float> || std::is_same_v<V, bool>,
                  "a record field is a 32-bit integer, a float or a bool");
    return {name, member};
}

// A reflected record: `kRecordName` (the root element's name) and `recordFields()`.
template <class T>
concept Record = requires {
    { T::kRecordName } -> std::convertible_to<std::string_view>;
    T::recordFields();
};

// One field of one record object, with its type erased; valid while the object lives.
struct RecordFieldSlot {
    std::string_view name;
    RecordFieldKind kind;
    void* value;  // std::int32_t*, float* or bool*, as `kind` says
};

template <class V>
constexpr RecordFieldKind recordFieldKindOf() {
    if constexpr (std::is_same_v<V, std::int32_t>)
        return RecordFieldKind::Int32;
    else if constexpr (std::is_same_v<V, float>)
        return RecordFieldKind::Float;
    else
        return RecordFieldKind::Bool;
}

// The fields of `record`, in declaration order.
template <Record T>
auto recordSlots(T& record) {
    return std::apply(
        [&record](const auto&... field) {
            return std::array<RecordFieldSlot, sizeof...(field)>{RecordFieldSlot{
                field.name, recordFieldKindOf<std::remove_cvref_t<decltype(record.*field.member)>>(),
                &(record.*field.member)}...};
        },
        T::recordFields());
}

}  // namespace game
