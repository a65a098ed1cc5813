/*
 * Turns raw input into patches and applies them to a container's pages in memory. `ApplyPatches`
 * lists the places once, before any damage, but looks up a place's bytes anew for each patch,
 * since an earlier patch may have moved or destroyed the record. `PagesOf` and `ImageOf` convert a
 * file's bytes to pages and back, so callers patch between the two. Checksums are not renewed
 * here; a caller whose format has them must do that after the last patch.
 */
#include "page_patches.h"

#include <algorithm>
#include <filesystem>

#include "frame/conversions.h"
#include "storage/factories.h"
#include "storage/packets/packet_id.h"
#include "storage/packets/record_page.h"
#include "storage/pages/locked_page.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

// The bytes one patch takes from the input, 1 + 2 + 2 + 4. Padding can make `sizeof(Patch)`
// larger.
constexpr size_t kPatchSize = 9;
constexpr size_t kMaxPatches = 16;
constexpr size_t kWordSize = sizeof(int32_t);
constexpr uintmax_t kModestFileSize = 16 << 20;

// A packet, or with slot 0 its whole page.
struct Place {
  int32_t page;
  int32_t slot;
};

// Those before any damage. A page that is one packet reads as nonsense.
std::vector<RkPacketRecord> RecordsOf(ByteSpan page) {
  const RecordPage list(page);
  std::vector<RkPacketRecord> records;
  Try([&] {
    for (int32_t offset = 0; !list.EndsAt(offset); offset = records.back().end()) {
      records.push_back(list.RecordAt(offset));
    }
  });
  return records;
}

std::vector<Place> FindPlaces(IRkPageStorage& pages, int32_t first_page) {
  std::vector<Place> places;
  for (int32_t index = 0; index < pages.GetPageCount(); ++index) {
    places.push_back({index, 0});
    // Pages up to the first fill map are listed only as whole pages. A `first_page` equal to the
    // page count thus turns the search for records off.
    if (index <= first_page) continue;
    const LockedPage page(pages, index, kForReading);
    for (const RkPacketRecord& record : RecordsOf(page.bytes())) {
      places.push_back({index, record.slot});
    }
  }
  return places;
}

// For slot 0, the part of the page that is in use.
ByteSpan BytesIn(ByteSpan page, int32_t slot) {
  if (slot == 0) {
    // If the last nonzero byte is at 99, the first 104 bytes are used. In an all-zero page `last`
    // is npos, `last + 1` wraps to 0, and 4 bytes remain, so the span is not empty.
    const size_t last = AsChars(page).find_last_not_of('\0');
    return page.first(std::min(last + 1 + kWordSize, page.size()));
  }
  for (const RkPacketRecord& record : RecordsOf(page)) {
    if (record.slot == slot) return RecordPage(page).PacketOf(record);
  }
  return {};
}

// Moves the later records, and drops those that no longer fit.
void Resize(ByteSpan page, ByteView packet, size_t size) {
  const size_t start = packet.data() - page.data();
  std::string bytes(AsChars(page));
  std::string resized(AsChars(packet));
  // The new size stays below the room left in the page; added bytes are zero.
  resized.resize(size % (kPageSize - start));
  bytes.replace(start, packet.size(), resized).resize(kPageSize);
  CopyBytes(AsBytes(bytes), page);
  // The size field just before the packet is changed by the difference, not overwritten: 20
  // becomes 25 when the packet grows from 10 to 15 bytes.
  const size_t size_offset = start - sizeof(uint16_t);
  StoreLE<uint16_t>(page, size_offset,
                    LoadLE<uint16_t>(page, size_offset) - packet.size() + resized.size());
}

void Change(ByteSpan bytes, uint8_t kind, int32_t value) {
  switch (kind) {
    case Patch::kSetByte:
      return StoreLE<uint8_t>(bytes, 0, value);
    case Patch::kAddToByte:
      return StoreLE<uint8_t>(bytes, 0, LoadLE<uint8_t>(bytes) + static_cast<uint8_t>(value));
    case Patch::kSetEdge:
      // The low five bits choose the power and the next two a distance from -2 to 1: 100 gives 16
      // + 3 - 2 = 17.
      return Change(bytes, Patch::kSetWord, (1U << (value & 31)) + (value >> 5 & 3) - 2);
    case Patch::kRepeatWord:
      // Must run upwards, since later bytes are copied from ones already overwritten.
      for (size_t at = kWordSize; at < bytes.size(); ++at) bytes[at] = bytes[at - kWordSize];
      return;
    default:
      const size_t size = kind == Patch::kSetShort ? sizeof(uint16_t) : kWordSize;
      CopyBytes(BytesOf(value).first(std::min(size, bytes.size())), bytes);
  }
}

}  // namespace

PatchInput::PatchInput(std::string_view input) {
  ByteCursor source(AsBytes(input));
  if (!source.AtEnd()) options = source.Read<uint8_t>();
  while (source.Remaining() >= kPatchSize && patches.size() < kMaxPatches) {
    // Braces evaluate the reads from left to right, so the input's order is that of the fields.
    patches.push_back({source.Read<uint8_t>(), source.Read<uint16_t>(), source.Read<uint16_t>(),
                       source.Read<int32_t>()});
  }
}

Inputs PatchInput::Seeds(int option_count) {
  Inputs seeds;
  for (int options = 0; options < option_count; ++options) {
    std::string& seed = seeds.emplace_back(1, static_cast<char>(options));
    // Options 5 gives three patches, 28 bytes in all. Each adds 0 to a byte, which leaves it as it
    // was.
    for (int count = 0; count <= options % 3; ++count) {
      seed += static_cast<char>(Patch::kAddToByte);
      seed.append(kPatchSize - 1, '\0');
    }
  }
  return seeds;
}

void ApplyPatches(IRkPageStorage& pages, int32_t first_page, const std::vector<Patch>& patches) {
  const std::vector<Place> places = FindPlaces(pages, first_page);
  for (const Patch& patch : patches) {
    const Place& place = places[patch.place % places.size()];
    const LockedPage page(pages, place.page, kForWriting);
    const ByteSpan bytes = BytesIn(page.bytes(), place.slot);
    // An earlier patch may have removed this slot from the page's records.
    if (bytes.empty()) continue;

    const uint8_t kind = patch.kind % Patch::kKinds;
    const Place& named = places[static_cast<uint16_t>(patch.value) % places.size()];
    // Packet IDs count pages from `first_page`, not from the start of the file.
    const int32_t named_id = MakePacketID(named.page - first_page, named.slot);
    if (kind != Patch::kResize) {
      Change(bytes.subspan(patch.offset % bytes.size()), kind,
             kind == Patch::kSetPacketID ? named_id : patch.value);
    } else if (place.slot != 0) {
      Resize(page.bytes(), bytes, static_cast<uint16_t>(patch.value));
    }
  }
}

Ref<IRkPageStorage> PagesOf(std::string_view image) {
  const Ref<IRkPageStorage> pages = RkCreateMemPageStorage(kPageSize);
  pages->SetPageCount(Count32(image) / kPageSize);
  for (int32_t index = 0; index < pages->GetPageCount(); ++index) {
    CopyBytes(AsBytes(image.substr(index * kPageSize, kPageSize)),
              LockedPage(*pages, index, kForWriting).bytes());
  }
  return pages;
}

std::string ImageOf(IRkPageStorage& pages) {
  std::string image;
  image.reserve(size_t{kPageSize} * pages.GetPageCount());
  for (int32_t index = 0; index < pages.GetPageCount(); ++index) {
    image += AsChars(LockedPage(pages, index, kForReading).bytes());
  }
  return image;
}

std::string ScratchFile(std::string_view name) {
  static const TempDir dir;
  return dir.File(name);
}

void RequireModestSize(const std::string& path) {
  Require(!std::filesystem::exists(path) || std::filesystem::file_size(path) <= kModestFileSize,
          "a small file does not become a huge one");
}

}  // namespace rkdb
