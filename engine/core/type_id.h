// Small dense numbers for C++ types, handed out on first use: cheap keys for tables kept per
// type (which component types are a given class, which system serves a type). 0 is no type.
#pragma once

#include <cstdint>

namespace eng {

namespace detail {
std::uint32_t nextTypeId();
}  // namespace detail

template <class T>
std::uint32_t typeIdOf() {
    static const std::uint32_t id = detail::nextTypeId();
    return id;
}

}  // namespace eng
