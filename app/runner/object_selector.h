// How a script names a scene object: by path ("/Canvas/Panel/Button"), by the one live
// component of a type ("@MainMenuManager"), or by what a reflected field of that component
// refers to ("@MainMenuManager.PlayButton"). Checked when the script is parsed, found in
// the running game each time a line runs (scenes change under a script).
#pragma once

#include <string>

#include "app/runner/script.h"
#include "engine/core/reflection.h"

namespace app {

class ObjectSelector {
public:
    // Throws ScriptError for a word that is none of the three forms, an unknown type or
    // an unknown field.
    static ObjectSelector parse(const Token& token);

    // Null, with the reason in `error`, when nothing in the loaded scenes fits.
    eng::SceneObject* resolve(std::string& error) const;
    // As written in the script, for messages.
    const std::string& text() const { return text_; }

private:
    enum class Kind { Path, Type, TypeField };
    Kind kind_ = Kind::Path;
    std::string text_;
    std::string path_;
    const eng::TypeInfo* type_ = nullptr;
    const eng::FieldInfo* field_ = nullptr;
};

// Finds an object by path ("/Root/Child" or "Root/Child") in the loaded scenes, active or
// not; objects that are being destroyed are gone.
eng::SceneObject* findObjectByPath(const std::string& path);

// The one live component of `type` in the loaded scenes; null with the reason otherwise.
eng::Component* findOnlyComponent(const eng::TypeInfo& type, std::string& error);

// The first component on `object` whose registered type is `type`.
eng::Component* componentOfType(const eng::SceneObject& object, const eng::TypeInfo& type);

// A registered component type by name; throws ScriptError naming it when unknown.
const eng::TypeInfo& requireType(const std::string& name);

// "Type.member" split and checked against the reflection table; throw ScriptError.
struct FieldName {
    const eng::TypeInfo* type;
    const eng::FieldInfo* field;
};
struct MethodName {
    const eng::TypeInfo* type;
    const eng::MethodInfo* method;
};
FieldName parseFieldName(const Token& token);
MethodName parseMethodName(const Token& token);

// Resolves reference values that `set` hands to FieldInfo::read: paths in the running game.
class RunningGameContext : public eng::FieldContext {
public:
    eng::SceneObject* resolveObject(const std::string& path) const override { return findObjectByPath(path); }
};

}  // namespace app
