/*
 * Turns the words a script uses for objects, fields and methods into pointers, in two stages. At
 * parse time words are checked against the type registry, and an unknown type or member throws
 * ScriptError. At run time resolve() searches the loaded scenes afresh on each call and reports a
 * miss by a null result and a reason in `error`, without throwing ScriptError. Both searches, by
 * path and by component type, treat an object that awaits destruction as absent.
 */
#include "app/runner/object_selector.h"

#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"

namespace app {
namespace {

bool isIdentifier(std::string_view s) {
    // The cast matters: isdigit() and isalnum() are undefined for negative values, which a plain
    // char can hold for bytes outside ASCII.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

std::pair<std::string, std::string> splitMember(const Token& token, const char* what) {
    const std::string& s = token.text;
    // Splits at the first dot. In `A.b.c` the second part would be `b.c`, which is no identifier,
    // so a word with two dots is refused.
    std::size_t dot = s.find('.');
    if (dot == std::string::npos || !isIdentifier(s.substr(0, dot)) || !isIdentifier(s.substr(dot + 1))) {
        throw ScriptError(std::string("expected COMPONENT.") + what + ", not '" + s + "'");
    }
    return {s.substr(0, dot), s.substr(dot + 1)};
}

const eng::FieldInfo& requireField(const eng::TypeInfo& type, const std::string& name) {
    const eng::FieldInfo* field = type.findField(name);
    if (!field) throw ScriptError(type.name + " has no reflected field '" + name + "'");
    return *field;
}

bool isGone(const eng::SceneObject& object) {
    return object.destroyPending();
}

}  // namespace

const eng::TypeInfo& requireType(const std::string& name) {
    const eng::TypeInfo* type = eng::TypeRegistry::instance().find(name);
    if (!type) throw ScriptError("no component type '" + name + "' is registered");
    return *type;
}

FieldName parseFieldName(const Token& token) {
    auto [typeName, member] = splitMember(token, "FIELD");
    const eng::TypeInfo& type = requireType(typeName);
    return {&type, &requireField(type, member)};
}

MethodName parseMethodName(const Token& token) {
    auto [typeName, member] = splitMember(token, "METHOD");
    const eng::TypeInfo& type = requireType(typeName);
    const eng::MethodInfo* method = type.findMethod(member);
    if (!method) throw ScriptError(type.name + " has no reflected method '" + member + "'");
    return {&type, method};
}

ObjectSelector ObjectSelector::parse(const Token& token) {
    ObjectSelector selector;
    selector.text_ = token.text;
    const std::string& s = token.text;
    if (s.size() > 1 && s[0] == '/') {
        std::string_view rest = std::string_view(s).substr(1);
        if (rest.back() == '/' || rest.find("//") != std::string_view::npos) {
            throw ScriptError("object path '" + s + "' has an empty name in it");
        }
        selector.kind_ = Kind::Path;
        selector.path_ = s;
        return selector;
    }
    if (s.size() > 1 && s[0] == '@') {
        std::string body = s.substr(1);
        std::size_t dot = body.find('.');
        // Without a dot the position is npos, and substr() then takes the whole of the body as the
        // type name.
        std::string typeName = body.substr(0, dot);
        if (!isIdentifier(typeName) || (dot != std::string::npos && !isIdentifier(body.substr(dot + 1)))) {
            throw ScriptError("'" + s + "' is not @Type or @Type.field");
        }
        // Keeps pointers into the registry, so resolve() needs no further lookup by name.
        selector.type_ = &requireType(typeName);
        selector.kind_ = Kind::Type;
        if (dot != std::string::npos) {
            selector.field_ = &requireField(*selector.type_, body.substr(dot + 1));
            selector.kind_ = Kind::TypeField;
        }
        return selector;
    }
    // A lone `/` or `@` ends here too, as both forms above ask for more than one character.
    throw ScriptError("OBJECT must be a path from the root (/Canvas/Button), @Type or @Type.field, not '" +
                      s + "'");
}

eng::SceneObject* ObjectSelector::resolve(std::string& error) const {
    if (kind_ == Kind::Path) {
        eng::SceneObject* object = findObjectByPath(path_);
        if (!object) error = "no object at " + path_;
        return object;
    }
    eng::Component* component = findOnlyComponent(*type_, error);
    if (!component) return nullptr;
    if (kind_ == Kind::Type) return &component->gameObject();

    // The field is read through its JSON form: null is an empty reference, a string is the path of
    // the object referred to, and other kinds of value, such as a number, are not references.
    eng::Json value = field_->write(*component);
    if (value.is_null()) {
        error = text_ + " refers to nothing (the field is empty)";
        return nullptr;
    }
    if (!value.is_string()) {
        error = text_ + " is a " + field_->typeName + ", not a reference to an object";
        return nullptr;
    }
    // The path is looked up again, so a reference to an object that is being destroyed counts as
    // gone.
    eng::SceneObject* object = findObjectByPath(value.get<std::string>());
    if (!object) error = text_ + " refers to '" + value.get<std::string>() + "', which is gone";
    return object;
}

eng::SceneObject* findObjectByPath(const std::string& path) {
    if (!eng::Engine::exists()) return nullptr;
    for (eng::Scene* scene : eng::Engine::current().scenes().loadedScenes()) {
        eng::SceneObject* object = scene->findByPath(path);
        // A match that is being destroyed does not end the search; a later scene may hold a live
        // object at the same path. Among live ones the first loaded scene wins.
        if (object && !isGone(*object)) return object;
    }
    return nullptr;
}

eng::Component* findOnlyComponent(const eng::TypeInfo& type, std::string& error) {
    eng::Component* found = nullptr;
    int count = 0;
    for (eng::Scene* scene : eng::Engine::current().scenes().loadedScenes()) {
        for (const auto& object : scene->objects()) {
            if (isGone(*object)) continue;
            for (const auto& component : object->components()) {
                // Compares the exact registered type, so a component of a derived type is not
                // counted.
                if (component->type() != &type) continue;
                found = component.get();
                ++count;
            }
        }
    }
    // Two or more are refused with their number instead of picking one, so a script never depends
    // on the order of objects in a scene.
    if (count == 1) return found;
    error = count == 0 ? "no live " + type.name + " in the loaded scenes"
                       : std::to_string(count) + " live " + type.name + " components, not one";
    return nullptr;
}

eng::Component* componentOfType(const eng::SceneObject& object, const eng::TypeInfo& type) {
    for (const auto& component : object.components()) {
        if (component->type() == &type) return component.get();
    }
    return nullptr;
}

}  // namespace app
