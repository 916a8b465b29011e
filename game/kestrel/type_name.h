// The name a game type goes by in logs and in the objects made for it: a registered
// component's registry name, or the name its TypeName<T> trait gives, never with a
// namespace prefix. Not a general reflection facility.
#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/reflection.h"

namespace Kestrel {

// Give a type that is not a registered component its name:
//   template <> struct TypeName<SaveState> { static constexpr const char* value = "SaveState"; };
template <class T>
struct TypeName {};

// The demangled name with its namespaces (and enclosing classes) removed; the last resort
// for a type that is neither registered nor named.
std::string unqualifiedTypeName(const std::type_info& type);

template <class T>
std::string typeNameOf() {
    if constexpr (requires { TypeName<T>::value; }) {
        return TypeName<T>::value;
    } else {
        if (const eng::TypeInfo* info = eng::findTypeInfo(typeid(T))) return info->name;
        return unqualifiedTypeName(typeid(T));
    }
}

}  // namespace Kestrel
