// The text of a group or an array, as `AsText` gives it: "( name: child, ... )" and "[ element, ...
// ]".
#pragma once

#include <string>

#include "database/data/array.h"
#include "database/data/group.h"

namespace rkdb {

// One string for the whole tree, however deep.
std::string RowText(RkDBGroupImpl& group);
std::string RowText(RkDBArrayImpl& array);

}  // namespace rkdb
