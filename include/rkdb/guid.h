#pragma once

#include <array>
#include <cstdint>

namespace rkdb {

// A 128-bit identifier in its stored layout: a 32-bit and two 16-bit fields, each little-endian,
// then eight single bytes.
struct Guid {
  std::array<uint8_t, 16> Bytes{};

  friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace rkdb
