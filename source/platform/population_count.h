#pragma once

#include <cstdint>
#include <span>

namespace rkdb {

// The number of set bits in `words`, by the widest instruction that this processor has.
int32_t PopulationCount(std::span<const uint64_t> words);

}  // namespace rkdb
