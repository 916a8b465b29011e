/*
 * Reads, checks, calls and writes the bindings of event hooks. While a scene is read, readBindings
 * parses each item, resolves its target and hands it to validateBinding, which throws FieldError
 * when the reflection table has no matching call. When a hook fires, callBinding looks the
 * component and method up again by name, because a target may be gone by then and code can fill
 * the list without validation. It logs a failure and returns false, so the hook goes on to its
 * next binding.
 */
#include "engine/ui/event_hook.h"

#include <string_view>

#include "engine/services/log.h"

namespace eng {
namespace {

bool isGameObjectBinding(const HookBinding& b) {
    return b.component == kGameObjectBindingType;
}

// Gives log lines a common start, such as "event binding Canvas/Menu HookTarget.SetCount". The
// target is checked because this also describes bindings whose object is gone.
std::string describe(const HookBinding& b) {
    std::string target = b.target ? b.target->path() : std::string("(missing object)");
    return "event binding " + target + " " + b.component + "." + b.method;
}

// Compares the exact registered name, so a base type's name does not find a derived component.
// Components without type information are skipped, which lets callers use type() on the result
// unchecked.
Component* findComponentNamed(const SceneObject& object, std::string_view typeName) {
    for (const auto& c : object.components()) {
        if (c->type() && c->type()->name == typeName) return c.get();
    }
    return nullptr;
}

// The argument a call receives: the fixed one, else the hook's value when the method
// takes exactly that kind, else none.
Json argumentFor(const HookBinding& b, ArgKind methodArg, const Json& dynamic, ArgKind dynamicKind) {
    // A fixed argument wins over the hook's value: a hook invoked with 0.25 still passes 9 when
    // the binding says 9.
    if (!b.argument.is_null()) return b.argument;
    // The kinds must be equal, with no widening: a hook of int gives nothing to a method taking
    // float.
    if (dynamicKind != ArgKind::None && methodArg == dynamicKind) return dynamic;
    return Json();
}

// An integer fits Float but a fraction does not fit Int, so 2 suits both kinds and 0.5 only Float.
// Null fits only a method without an argument.
bool argumentFits(ArgKind kind, const Json& v) {
    switch (kind) {
        case ArgKind::None:
            return v.is_null();
        case ArgKind::Bool:
            return v.is_boolean();
        case ArgKind::Int:
            return v.is_number_integer();
        case ArgKind::Float:
            return v.is_number();
        case ArgKind::String:
            return v.is_string();
        case ArgKind::Several:
            return false;
    }
    return false;
}

void checkKey(const Json& item, const char* key) {
    if (!item.contains(key)) throw FieldError(std::string("field '") + key + "' is missing");
}

}  // namespace

bool callBinding(const HookBinding& binding, const Json& dynamic, ArgKind dynamicKind) {
    SceneObject* target = binding.target.get();
    if (!target) {
        Log::error(describe(binding) + ": the target object is missing");
        return false;
    }
    if (isGameObjectBinding(binding)) {
        // SetActive on an object does not go through the reflection table, so its argument kind is
        // given here. A plain hook without a fixed argument yields null, which the check below
        // refuses.
        Json arg = argumentFor(binding, ArgKind::Bool, dynamic, dynamicKind);
        if (binding.method != kSetActiveBindingMethod || !arg.is_boolean()) {
            Log::error(describe(binding) + ": only SetActive with a bool can be called on an object");
            return false;
        }
        target->setActive(arg.get<bool>());
        return true;
    }
    Component* component = findComponentNamed(*target, binding.component);
    if (!component) {
        Log::error(describe(binding) + ": the object has no " + binding.component);
        return false;
    }
    const MethodInfo* method = component->type()->findMethod(binding.method);
    std::string error;
    // An unknown method is treated as taking nothing here; callMethod then fails on the name and
    // supplies the error text.
    Json arg = argumentFor(binding, method ? method->arg : ArgKind::None, dynamic, dynamicKind);
    if (!callMethod(*component, binding.method, arg, error)) {
        Log::error(describe(binding) + ": " + error);
        return false;
    }
    return true;
}

// Finds the kind of argument the method takes, then checks what would fill it: the fixed argument
// if there is one, else the hook's value. SetFlag without 'arg' therefore passes on a hook of bool
// and throws on a plain hook. The target is not looked at.
void validateBinding(const HookBinding& binding, ArgKind dynamicKind) {
    ArgKind methodArg;
    std::string qualified = binding.component + "." + binding.method;
    if (isGameObjectBinding(binding)) {
        if (binding.method != kSetActiveBindingMethod) {
            throw FieldError(std::string("an object binding can only call ") + kSetActiveBindingMethod +
                             ", not '" + binding.method + "'");
        }
        methodArg = ArgKind::Bool;
    } else {
        const TypeInfo* type = TypeRegistry::instance().find(binding.component);
        if (!type) throw FieldError("unknown component type '" + binding.component + "'");
        const MethodInfo* method = type->findMethod(binding.method);
        if (!method) throw FieldError(binding.component + " has no method '" + binding.method + "'");
        methodArg = method->arg;
        if (methodArg == ArgKind::Several) {
            throw FieldError(qualified + " takes several arguments; a binding passes one at most");
        }
    }
    const Json& fixed = binding.argument;
    if (!fixed.is_null()) {
        if (methodArg == ArgKind::None) throw FieldError(qualified + " takes no argument, but 'arg' is set");
        if (!argumentFits(methodArg, fixed)) {
            throw FieldError(qualified + " takes " + argKindName(methodArg) + ", but 'arg' is " +
                             jsonExcerpt(fixed));
        }
        // A fitting fixed argument replaces the hook's value, so the value's kind no longer
        // matters.
        return;
    }
    // A method without an argument is accepted on a hook of any kind; the value is simply not
    // passed.
    if (methodArg != ArgKind::None && methodArg != dynamicKind) {
        throw FieldError(qualified + " takes " + argKindName(methodArg) + ": set 'arg'");
    }
}

namespace detail {

// Null reads as an empty list. One bad item throws and no list is returned, so the caller's hook
// keeps its old bindings.
std::vector<HookBinding> readBindings(const Json& v, const FieldContext& context, ArgKind dynamicKind) {
    if (v.is_null()) return {};
    if (!v.is_array()) wrongType("list of bindings", v);
    std::vector<HookBinding> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& item = v[i];
        try {
            if (!item.is_object()) wrongType("binding {target, component, method, arg}", item);
            // Refusing unknown keys turns a slip such as "args" into an error instead of a binding
            // that silently lacks its argument.
            for (const auto& [key, value] : item.items()) {
                if (key != "target" && key != "component" && key != "method" && key != "arg") {
                    throw FieldError("unknown field '" + key + "' (expected target, component, method, arg)");
                }
            }
            // These checks must come before the lookups below, because indexing a const JSON
            // object with an absent key is not allowed.
            checkKey(item, "target");
            checkKey(item, "component");
            checkKey(item, "method");
            HookBinding b;
            if (!item["component"].is_string()) throw FieldError("field 'component': expected a type name");
            if (!item["method"].is_string()) throw FieldError("field 'method': expected a method name");
            b.component = item["component"].get<std::string>();
            b.method = item["method"].get<std::string>();
            if (item.contains("arg")) {
                const Json& arg = item["arg"];
                if (!arg.is_null() && !arg.is_number() && !arg.is_string() && !arg.is_boolean()) {
                    throw FieldError("field 'arg': expected a number, string or bool, found " + jsonExcerpt(arg));
                }
                b.argument = arg;
            }
            // A null target is kept: it is reported when the hook is invoked, like any
            // target lost since, rather than refusing the whole scene.
            if (!item["target"].is_null()) {
                try {
                    b.target = &resolveOrThrow(item["target"], context);
                } catch (const FieldError& e) {
                    throw FieldError(std::string("field 'target': ") + e.what());
                }
            }
            // Runs for a null target too, so a wrong component or method name is still reported
            // while the file is read.
            validateBinding(b, dynamicKind);
            out.push_back(std::move(b));
        } catch (const FieldError& e) {
            // Adds the item's position, counted from 0, giving messages like "binding 0:
            // HookTarget has no method 'OnPlay'".
            throw FieldError("binding " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}

Json writeBindings(const std::vector<HookBinding>& bindings) {
    Json a = Json::array();
    for (const HookBinding& b : bindings) {
        Json item = {{"target", pathOf(b.target.get())}, {"component", b.component}, {"method", b.method}};
        // Null stands for no argument, so the key is left out and reads back the same way.
        if (!b.argument.is_null()) item["arg"] = b.argument;
        a.push_back(std::move(item));
    }
    return a;
}

}  // namespace detail
}  // namespace eng
