/*
 * Demangles a runtime type name and keeps only the part after its last top-level "::", falling
 * back to the raw name when demangling fails.
 */
#include "game/kestrel/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Kestrel {

std::string unqualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Cut after the last "::" outside template arguments, so Singleton<game::X> keeps its
    // argument whole.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    // "Kestrel::Singleton<game::X>" cuts at 9; without a top-level "::", start stays 0 and the
    // whole name returns.
    return name.substr(start);
}

}  // namespace Kestrel
