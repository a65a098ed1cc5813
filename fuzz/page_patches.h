// Damage to a sound container. Random bytes would seldom get past a file's first page, so the input
// of a file target is a list of patches, each aimed at a packet or at the used part of a page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/pages/page_storage.h"
#include "target.h"

namespace rkdb {

struct Patch {
  enum Kind : uint8_t {
    kSetByte,
    kSetShort,
    kSetWord,
    kSetEdge,  // a word at or beside a power of two
    kAddToByte,
    kSetPacketID,  // of the place that `value` names
    kRepeatWord,   // the word at `offset`, up to the end
    kResize,       // a packet ends at `value`; nothing for a page
    kKinds,
  };

  uint8_t kind;
  uint16_t place;   // like the others, taken modulo what there is
  uint16_t offset;  // within the place
  int32_t value;
};

// One byte of options, which are the target's to interpret, and then the patches.
struct PatchInput {
  explicit PatchInput(std::string_view input);

  // For each value of the options below `option_count`, an input whose patches do no harm.
  static Inputs Seeds(int option_count);

  uint8_t options = 0;
  std::vector<Patch> patches;
};

// `first_page` is the page of the container's first fill map.
void ApplyPatches(IRkPageStorage& pages, int32_t first_page, const std::vector<Patch>& patches);

// The bytes of a file as pages in memory, and back.
Ref<IRkPageStorage> PagesOf(std::string_view image);
std::string ImageOf(IRkPageStorage& pages);

// A path in a folder that is removed when the program ends.
std::string ScratchFile(std::string_view name);

// Aborts when the file has grown out of all proportion to the samples.
void RequireModestSize(const std::string& path);

}  // namespace rkdb
