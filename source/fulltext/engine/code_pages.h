// The Cyrillic letters of code page 1251, and their ways into other code pages.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "words/charset.h"

namespace rkdb {

// The small letters, then their capitals in the same order. The numero sign is in both halves.
inline constexpr size_t kCyrAlphabetSize = 36;
using CyrLetters = std::array<char, 2 * kCyrAlphabetSize>;

extern const CyrLetters CyrLetters1251;
extern const CyrLetters CyrLetters866;
extern const TCharSet32 CyrLetterSet1251;
extern const TCharSet32 CyrLetterSet866;

// Knows the Latin letters too.
extern const TCharMap LowerCase1251;

// A sign that the other code page lacks becomes a similar one, or a question mark.
extern const TCharMap Cp1251ToKoi8R;
extern const TCharMap Cp1251ToIso88595;
extern const TCharMap Cp1251ToCp866;
extern const TCharMap Cp1251ToMacCyr;

// Each half of `CyrLetters1251`, as it is and as converted by those tables.
extern const TCharSet32 LowerSet1251;
extern const TCharSet32 UpperSet1251;
extern const TCharSet32 LowerSetKoi8R;
extern const TCharSet32 UpperSetKoi8R;
extern const TCharSet32 LowerSet866;
extern const TCharSet32 UpperSet866;

// A date with blanks for its digits, and the separator that the load step found.
std::string_view BlankDateText();
void InitBlankDateText();

}  // namespace rkdb
