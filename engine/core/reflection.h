// Reflection: each component class lists its fields and public methods once, in a
// static `reflect(Reflection<T>&)`; ENGINE_COMPONENT(T) in its .cpp registers it by name.
// That one table serves scene files, scene-bound events, the runner's `call` and `set`,
// and state dumps. Fields read and write JSON values through FieldCodec<T>.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/services/json_file.h"

namespace eng {

using Json = nlohmann::json;

// Thrown by codecs inside a loader or the runner; never crosses the frame loop.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolves references while fields are read: paths within the file being loaded, or
// within the running game for the runner.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // Null when the path names nothing; the codec reports it.
    virtual SceneObject* resolveObject(const std::string& path) const = 0;
};

// A context in which no path names an object: for values that hold no references.
const FieldContext& noReferences();

// ---- Values a method accepts -------------------------------------------------------

// A method takes nothing, one plain value, or (Several) a list of values of any type a
// field may have: vectors, references by object path, plain values. Scene-bound events
// call the first kinds only; the runner calls all.
enum class ArgKind { None, Bool, Int, Float, String, Several };
const char* argKindName(ArgKind kind);

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // For ArgKind::Several: each parameter's type, as a field of that type is named.
    std::vector<std::string> parameterTypes;
    // Throws FieldError when the argument does not fit. For ArgKind::Several the argument
    // is a list with one value per parameter; references resolve through `context`.
    std::function<void(Component&, const Json& argument, const FieldContext& context)> call;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(Component&, const Json& value, const FieldContext& context)> read;
    std::function<Json(const Component&)> write;
};

// The per-frame moments a type overrides; the engine calls no others.
enum FrameMoment : std::uint8_t { kUpdateMoment = 1, kLateUpdateMoment = 2, kFixedUpdateMoment = 4 };
constexpr std::uint8_t kAllFrameMoments = kUpdateMoment | kLateUpdateMoment | kFixedUpdateMoment;

struct TypeInfo {
    std::string name;
    std::uint8_t frameMoments = kAllFrameMoments;
    std::type_index type = typeid(void);
    std::uint32_t typeId = 0;  // typeIdOf the class
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* findField(std::string_view fieldName) const;
    const MethodInfo* findMethod(std::string_view methodName) const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();

    template <class T>
    const TypeInfo& add(std::string name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& type) const;
    std::vector<const TypeInfo*> all() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- Codecs -------------------------------------------------------------------------

template <class T, class = void>
struct FieldCodec;  // no codec: the field's type cannot be reflected yet

namespace detail {
[[noreturn]] void wrongType(const char* expected, const Json& value);
SceneObject& resolveOrThrow(const Json& value, const FieldContext& context);
Json pathOf(const SceneObject* object);
[[noreturn]] void outOfRange(const Json& value, const std::string& range);

// An integer value that T holds exactly; a larger one is refused rather than wrapped.
template <class T>
T integerInRange(const Json& v) {
    using Limits = std::numeric_limits<T>;
    bool fits = false;
    if (v.is_number_unsigned()) {
        fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
    } else {
        const std::int64_t x = v.get<std::int64_t>();
        fits = x >= 0 ? static_cast<std::uint64_t>(x) <= static_cast<std::uint64_t>(Limits::max())
                      : Limits::is_signed && x >= static_cast<std::int64_t>(Limits::min());
    }
    if (!fits) outOfRange(v, std::to_string(Limits::min()) + " to " + std::to_string(Limits::max()));
    return v.is_number_unsigned() ? static_cast<T>(v.get<std::uint64_t>()) : static_cast<T>(v.get<std::int64_t>());
}

// A number that T holds as a finite value: 1e308 read as a float would be infinity.
template <class T>
T finiteNumber(const Json& v, const char* expected) {
    if (!v.is_number()) wrongType(expected, v);
    const double value = v.get<double>();
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<T>::max()))
        outOfRange(v, "a finite " + std::string(sizeof(T) == sizeof(float) ? "float" : "double"));
    return static_cast<T>(value);
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static void read(bool& out, const Json& v, const FieldContext&) {
        if (!v.is_boolean()) detail::wrongType(kName, v);
        out = v.get<bool>();
    }
    static Json write(bool v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kName = "int";
    static void read(T& out, const Json& v, const FieldContext&) {
        if (!v.is_number_integer()) detail::wrongType(kName, v);
        out = detail::integerInRange<T>(v);
    }
    static Json write(T v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr const char* kName = "enum";
    static void read(T& out, const Json& v, const FieldContext&) {
        if (!v.is_number_integer()) detail::wrongType("enum (integer)", v);
        out = static_cast<T>(detail::integerInRange<std::underlying_type_t<T>>(v));
    }
    static Json write(T v) { return static_cast<int>(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kName = "float";
    static void read(T& out, const Json& v, const FieldContext&) {
        out = detail::finiteNumber<T>(v, kName);
    }
    static Json write(T v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kName = "string";
    static void read(std::string& out, const Json& v, const FieldContext&) {
        if (!v.is_string()) detail::wrongType(kName, v);
        out = v.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
};

template <int N>
struct FloatArrayCodec {
    static void read(float* out, const Json& v, const char* name) {
        if (!v.is_array() || v.size() != N) detail::wrongType(name, v);
        for (int i = 0; i < N; ++i) {
            if (!v[i].is_number()) detail::wrongType(name, v);
            out[i] = detail::finiteNumber<float>(v[i], name);
        }
    }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr const char* kName = "vector2 [x, y]";
    static void read(Vec2& out, const Json& v, const FieldContext&) { FloatArrayCodec<2>::read(&out.x, v, kName); }
    static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr const char* kName = "vector3 [x, y, z]";
    static void read(Vec3& out, const Json& v, const FieldContext&) { FloatArrayCodec<3>::read(&out.x, v, kName); }
    static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Vec4> {
    static constexpr const char* kName = "vector4 [x, y, z, w]";
    static void read(Vec4& out, const Json& v, const FieldContext&) { FloatArrayCodec<4>::read(&out.x, v, kName); }
    static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

// Rotations are written as Euler degrees.
template <>
struct FieldCodec<Quat> {
    static constexpr const char* kName = "rotation [x, y, z] (degrees)";
    static void read(Quat& out, const Json& v, const FieldContext&) {
        Vec3 e;
        FloatArrayCodec<3>::read(&e.x, v, kName);
        out = math::euler(e);
    }
    static Json write(const Quat& q) { return FieldCodec<Vec3>::write(math::eulerAngles(q)); }
};

template <>
struct FieldCodec<Color> {
    static constexpr const char* kName = "colour [r, g, b, a]";
    static void read(Color& out, const Json& v, const FieldContext&) { FloatArrayCodec<4>::read(&out.r, v, kName); }
    static Json write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

// A reference is a path to an object; a component reference takes that object's first
// component of the type. null is allowed and reads as absent.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kName = "reference (object path)";
    static void read(Ref<T>& out, const Json& v, const FieldContext& context) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        SceneObject& object = detail::resolveOrThrow(v, context);
        if constexpr (std::is_same_v<T, SceneObject>) {
            out = &object;
        } else {
            T* target = object.getComponent<T>();
            if (!target) {
                throw FieldError("object '" + object.path() + "' has no component of the referenced type");
            }
            out = target;
        }
    }
    static Json write(const Ref<T>& r) {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return detail::pathOf(r.get());
        } else {
            return detail::pathOf(r ? &r->gameObject() : nullptr);
        }
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kName = "list";
    static void read(std::vector<T>& out, const Json& v, const FieldContext& context) {
        if (!v.is_array()) detail::wrongType(kName, v);
        std::vector<T> items(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                FieldCodec<T>::read(items[i], v[i], context);
            } catch (const FieldError& e) {
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
        out = std::move(items);
    }
    static Json write(const std::vector<T>& items) {
        Json a = Json::array();
        for (const T& item : items) a.push_back(FieldCodec<T>::write(item));
        return a;
    }
};

// ---- The declaration table ----------------------------------------------------------

template <class T>
class Reflection {
public:
    explicit Reflection(TypeInfo& info) : info_(info) {}

    // Takes the fields and methods of a reflected base class first.
    template <class Base>
    Reflection& base() {
        static_assert(std::is_base_of_v<Base, T>);
        Reflection<Base> r(info_);
        Base::reflect(r);
        return *this;
    }

    template <class Owner, class V>
    Reflection& field(std::string name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        using Codec = FieldCodec<V>;
        info_.fields.push_back(FieldInfo{
            std::move(name), Codec::kName,
            [member](Component& c, const Json& v, const FieldContext& ctx) {
                Codec::read(static_cast<Owner&>(static_cast<T&>(c)).*member, v, ctx);
            },
            [member](const Component& c) {
                return Json(Codec::write(static_cast<const Owner&>(static_cast<const T&>(c)).*member));
            }});
        return *this;
    }

    // Methods take no argument, one bool, integer, float or string, or several arguments
    // of field types (a pointer to a component or object is read as a reference and may
    // be null); a result is ignored.
    template <class Owner, class R, class... A>
    Reflection& method(std::string name, R (Owner::*fn)(A...)) {
        static_assert(std::is_base_of_v<Owner, T>);
        MethodInfo m;
        m.name = std::move(name);
        if constexpr (sizeof...(A) == 0) {
            m.arg = ArgKind::None;
            m.call = [fn](Component& c, const Json&, const FieldContext&) {
                (static_cast<Owner&>(static_cast<T&>(c)).*fn)();
            };
        } else if constexpr (sizeof...(A) == 1 && (isPlainArgument<std::remove_cvref_t<A>>() && ...)) {
            using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            m.arg = argKindOf<Arg>();
            m.call = [fn](Component& c, const Json& v, const FieldContext& context) {
                Arg out{};
                FieldCodec<Arg>::read(out, v, context);
                (static_cast<Owner&>(static_cast<T&>(c)).*fn)(out);
            };
        } else {
            m.arg = ArgKind::Several;
            m.parameterTypes = {FieldCodec<Stored<A>>::kName...};
            m.call = [fn](Component& c, const Json& v, const FieldContext& context) {
                callWithList<Owner>(static_cast<T&>(c), fn, v, context, std::index_sequence_for<A...>{});
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    template <class Arg>
    static constexpr bool isPlainArgument() {
        return std::is_same_v<Arg, bool> || std::is_integral_v<Arg> || std::is_floating_point_v<Arg> ||
               std::is_same_v<Arg, std::string>;
    }
    template <class Arg>
    static constexpr ArgKind argKindOf() {
        if constexpr (std::is_same_v<Arg, bool>) return ArgKind::Bool;
        else if constexpr (std::is_integral_v<Arg>) return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<Arg>) return ArgKind::Float;
        else return ArgKind::String;
    }

    // What a parameter's value is read into: its own type, or a Ref for a pointer.
    template <class A>
    struct StoredOf {
        using type = std::remove_cvref_t<A>;
    };
    template <class A>
    struct StoredOf<A*> {
        using type = Ref<A>;
    };
    template <class A>
    using Stored = typename StoredOf<std::remove_cvref_t<A>>::type;

    template <class A>
    static decltype(auto) passed(Stored<A>& value) {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>) return value.get();
        else return (value);
    }

    // Reads every argument before the call, so a bad one leaves the call unmade.
    template <class Owner, class Fn, std::size_t... I>
    static void callWithList(T& target, Fn fn, const Json& v, const FieldContext& context,
                             std::index_sequence<I...>) {
        using Params = std::tuple<typename MethodParams<Fn>::template At<I>...>;
        constexpr std::size_t count = sizeof...(I);
        if (!v.is_array() || v.size() != count) {
            throw FieldError("expected " + std::to_string(count) + " arguments, found " + v.dump());
        }
        std::tuple<Stored<std::tuple_element_t<I, Params>>...> values;
        (readArgument<I>(std::get<I>(values), v[I], context), ...);
        (static_cast<Owner&>(target).*fn)(passed<std::tuple_element_t<I, Params>>(std::get<I>(values))...);
    }
    template <std::size_t I, class V>
    static void readArgument(V& out, const Json& v, const FieldContext& context) {
        try {
            FieldCodec<V>::read(out, v, context);
        } catch (const FieldError& e) {
            throw FieldError("argument " + std::to_string(I + 1) + ": " + e.what());
        }
    }
    template <class Fn>
    struct MethodParams;
    template <class Owner, class R, class... A>
    struct MethodParams<R (Owner::*)(A...)> {
        template <std::size_t I>
        using At = std::tuple_element_t<I, std::tuple<A...>>;
    };

    TypeInfo& info_;
};

namespace detail {

// Which per-frame moments T overrides, read from the type of `&X::update` and kin: it is
// `void (Component::*)()` unless a class below Component declares its own. Moments may be
// protected, so the names are taken from inside a class derived from T. Where they cannot
// be seen (a private override, a final class with non-public ones) every moment is assumed.
template <class T>
struct MomentProbe : T {
    template <class M>
    static constexpr bool overridden(M) { return !std::is_same_v<M, void (Component::*)()>; }
    static constexpr std::uint8_t moments() {
        std::uint8_t m = 0;
        if constexpr (requires { &MomentProbe::update; }) m |= overridden(&MomentProbe::update) ? kUpdateMoment : 0;
        else m |= kUpdateMoment;
        if constexpr (requires { &MomentProbe::lateUpdate; })
            m |= overridden(&MomentProbe::lateUpdate) ? kLateUpdateMoment : 0;
        else m |= kLateUpdateMoment;
        if constexpr (requires { &MomentProbe::fixedUpdate; })
            m |= overridden(&MomentProbe::fixedUpdate) ? kFixedUpdateMoment : 0;
        else m |= kFixedUpdateMoment;
        return m;
    }
};

template <class T>
constexpr std::uint8_t frameMomentsOf() {
    if constexpr (std::is_final_v<T>) {
        if constexpr (requires { &T::update; &T::lateUpdate; &T::fixedUpdate; }) {
            auto overridden = [](auto m) { return !std::is_same_v<decltype(m), void (Component::*)()>; };
            return static_cast<std::uint8_t>((overridden(&T::update) ? kUpdateMoment : 0) |
                                             (overridden(&T::lateUpdate) ? kLateUpdateMoment : 0) |
                                             (overridden(&T::fixedUpdate) ? kFixedUpdateMoment : 0));
        } else {
            return kAllFrameMoments;
        }
    } else {
        return MomentProbe<T>::moments();
    }
}

}  // namespace detail

template <class T, class = void>
struct HasReflect : std::false_type {};
template <class T>
struct HasReflect<T, std::void_t<decltype(T::reflect(std::declval<Reflection<T>&>()))>> : std::true_type {};

template <class T>
const TypeInfo& TypeRegistry::add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->typeId = typeIdOf<T>();
    info->frameMoments = detail::frameMomentsOf<T>();
    if constexpr (std::is_default_constructible_v<T>) {
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (HasReflect<T>::value) {
        Reflection<T> r(*info);
        T::reflect(r);
    }
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    return *raw;
}

// Calls a reflected method by name with an optional argument (null for none; a list of
// one value per parameter for a method of several). References in a list resolve through
// `context` (none: every path names nothing). Returns false, with the reason in `error`,
// when the table lacks it or an argument does not fit; nothing is called then.
bool callMethod(Component& component, std::string_view method, const Json& argument, std::string& error);
bool callMethod(Component& component, std::string_view method, const Json& argument,
                const FieldContext& context, std::string& error);

}  // namespace eng

#define ENGINE_COMPONENT_CONCAT2(a, b) a##b
#define ENGINE_COMPONENT_CONCAT(a, b) ENGINE_COMPONENT_CONCAT2(a, b)
// Registers a component class under its own name. Put it in the class's .cpp, in the
// class's namespace.
#define ENGINE_COMPONENT(Type)                                                  \
    [[maybe_unused]] static const ::eng::TypeInfo& ENGINE_COMPONENT_CONCAT( \
        kRegistered, __LINE__) = ::eng::TypeRegistry::instance().add<Type>(#Type)
// The same, under a name of the scenes' own (for a nested class, say).
#define ENGINE_COMPONENT_NAMED(Type, name)                                      \
    [[maybe_unused]] static const ::eng::TypeInfo& ENGINE_COMPONENT_CONCAT( \
        kRegistered, __LINE__) = ::eng::TypeRegistry::instance().add<Type>(name)
