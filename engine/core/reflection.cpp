/*
 * Looks up component types, fields and methods by name, builds the error texts for values that do
 * not fit, and calls reflected methods. The codecs report a bad value by throwing FieldError;
 * callMethod turns that into a false result and a message for its caller.
 */
#include "engine/core/reflection.h"

namespace eng {
const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Several: return "list of arguments";
    }
    // Reached only by a value outside the enum.
    return "?";
}

const FieldContext& noReferences() {
    struct NoReferences final : FieldContext {
        SceneObject* resolveObject(const std::string&) const override { return nullptr; }
    };
    // It holds no state, so one shared instance serves every caller and the returned reference
    // stays valid.
    static const NoReferences none;
    return none;
}

// Scans in declaration order, so with duplicate names the first one declared wins.
const FieldInfo* TypeInfo::findField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view methodName) const {
    for (const MethodInfo& m : methods) {
        if (m.name == methodName) return &m;
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
    // Built on first use, so registrations made by static initialisers in other source files work
    // in whatever order those run.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    // If a name is registered twice, the later type is found here, while all() still lists both.
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

namespace detail {

void wrongType(const char* expected, const Json& value) {
    throw FieldError(std::string("expected ") + expected + ", found " + jsonExcerpt(value));
}

SceneObject& resolveOrThrow(const Json& value, const FieldContext& context) {
    // A JSON null is refused here too; the Ref codec handles null before it calls this.
    if (!value.is_string()) wrongType("object path (string)", value);
    SceneObject* o = context.resolveObject(value.get<std::string>());
    if (!o) throw FieldError("reference '" + value.get<std::string>() + "' names no object");
    return *o;
}

void outOfRange(const Json& value, const std::string& range) {
    throw FieldError(jsonExcerpt(value) + " is out of range (" + range + ")");
}

Json pathOf(const SceneObject* object) { return object ? Json(object->path()) : Json(); }

}  // namespace detail

bool callMethod(Component& component, std::string_view method, const Json& argument, std::string& error) {
    return callMethod(component, method, argument, noReferences(), error);
}

bool callMethod(Component& component, std::string_view method, const Json& argument,
                const FieldContext& context, std::string& error) {
    const TypeInfo* type = component.type();
    // A component whose class has no type entry is reported like one that lacks the method, under
    // the plain word "component".
    const MethodInfo* m = type ? type->findMethod(method) : nullptr;
    if (!m) {
        error = (type ? type->name : std::string("component")) + " has no method '" + std::string(method) + "'";
        return false;
    }
    // JSON null stands for "no argument", so even an empty list is refused for a method that takes
    // none.
    if (m->arg == ArgKind::None && !argument.is_null()) {
        error = type->name + "." + m->name + " takes no argument";
        return false;
    }
    // For a method with several parameters the list itself must be present, though a reference
    // inside it may be null.
    if (m->arg != ArgKind::None && argument.is_null()) {
        error = type->name + "." + m->name + " needs a " + argKindName(m->arg) + " argument";
        return false;
    }
    // Convert before calling: a conversion failure must not leave the call half-made.
    try {
        m->call(component, argument, context);
    } catch (const FieldError& e) {
        error = type->name + "." + m->name + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace eng
