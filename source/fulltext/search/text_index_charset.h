#pragma once

#include "words/charset.h"

namespace rkdb {

// The character set of a new text index: Cyrillic in code page 1251, Latin letters and digits,
// with the signs of addresses and paths as inner characters.
const RkCharset& TextIndexCharset();

// The load step that builds it.
void InitTextIndexCharset();

}  // namespace rkdb
