// Counts heap allocations made through operator new in the benchmark program, so a
// benchmark can show that a path allocates nothing (counter "allocs").
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t allocationCount();

}  // namespace bench
