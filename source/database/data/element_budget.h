#pragma once

#include <cstddef>
#include <cstdint>

#include "database/data/schema.h"

namespace rkdb {

// Keeps the tree of a row in proportion to the bytes that describe it. A group takes no room in a
// row, so one byte for each element of an array could otherwise ask for a whole schema each time.
class ElementBudget {
 public:
  // Counts `count` elements with that schema.
  void Spend(const RkPersistStructInfo& element_schema, int32_t count);

  // Raises when what was counted is too much for that many bytes.
  void CheckFor(size_t bytes) const;

 private:
  size_t nodes_ = 0;
};

}  // namespace rkdb
