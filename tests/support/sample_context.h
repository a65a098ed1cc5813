// A database of the older engine with one record base, an index of every class and two memo
// handlers: `OpenContextFile<SampleContext>(path, mode)`. It needs no test framework.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/conversions.h"
#include "fulltext/engine/bases/memo_handler.h"
#include "fulltext/engine/contexts/one_file_context.h"
#include "fulltext/engine/indexes/bit_index.h"
#include "fulltext/engine/indexes/integer_cache.h"
#include "sort/sort_item.h"

namespace rkdb {

// A row of a region, up to `MaxTags` integers, a title and a weight.
template <uint8_t MaxTags>
struct SampleRowOf {
  // The field ids.
  static constexpr uint8_t kRegion = 1;
  static constexpr uint8_t kTags = 2;
  static constexpr uint8_t kTitle = 3;
  // Also the id of the weight_order index, which thus has a field with the same id. The ids 128 to
  // 130 of the other countable indexes belong to no field.
  static constexpr uint8_t kWeight = 131;

  static constexpr uint8_t kMaxTags = MaxTags;
  // Includes the length byte, which leaves 23 bytes for the title itself.
  static constexpr uint16_t kTitleSlot = 24;
  // Byte 0 holds the region, byte 1 the number of tags, and the tags follow with four bytes each.
  // With four tags the title starts at 18, the weight at 42, and the record has 46 bytes.
  static constexpr size_t kTitleOffset = 2 + 4 * kMaxTags;
  static constexpr size_t kWeightOffset = kTitleOffset + kTitleSlot;
  static constexpr int32_t kSize = kWeightOffset + 4;

  static std::vector<TObjFieldDescr> Fields() {
    return {
        {.Type = kByteField, .Name = "Region", .IndexID = kRegion},
        {.Type = kIntegerField, .Name = "Tags", .IndexID = kTags, .ArrayCount = kMaxTags},
        {.Type = kShortStringField, .Name = "Title", .IndexID = kTitle, .ElemSize = kTitleSlot},
        {.Type = kIntegerField, .Name = "Weight", .IndexID = kWeight},
        {},
    };
  }

  // The stored count sets the length of the tags, so unused tag slots are not read.
  static SampleRowOf FromRecord(ByteView record) {
    SampleRowOf row{.region = LoadLE<uint8_t>(record),
                    .tags = RkIntArray(LoadLE<uint8_t>(record, 1)),
                    .title = std::string(ShortStringValue(record.subspan(kTitleOffset))),
                    .weight = LoadLE<int32_t>(record, kWeightOffset)};
    for (size_t i = 0; i < row.tags.size(); ++i) row.tags[i] = LoadLE<int32_t>(record, 2 + 4 * i);
    return row;
  }

  // Expects at most kMaxTags tags and a title of at most 23 bytes, and checks neither. Unused
  // bytes stay zero, so equal rows give equal records.
  std::vector<std::byte> ToRecord() const {
    std::vector<std::byte> record(kSize);
    StoreLE<uint8_t>(record, 0, region);
    StoreLE<uint8_t>(record, 1, tags.size());
    for (size_t i = 0; i < tags.size(); ++i) StoreLE<int32_t>(record, 2 + 4 * i, tags[i]);
    StoreLE<uint8_t>(record, kTitleOffset, title.size());
    CopyBytes(AsBytes(title), ByteSpan(record).subspan(kTitleOffset + 1));
    StoreLE<int32_t>(record, kWeightOffset, weight);
    return record;
  }

  // What the countable indexes hold.
  RkIntArray Parities() const {
    // The region is added to the tags, so there is always at least one value. Repeats stay: the
    // tags 3, 4 and 5 with region 2 give 1, 0, 1, 0.
    RkIntArray parities = tags;
    parities.push_back(region);
    for (int32_t& number : parities) number &= 1;
    return parities;
  }
  RkIntArray TitleLength() const {
    // An empty title yields no value at all, not a length of 0, so such a row has no key in the
    // length indexes.
    return title.empty() ? RkIntArray{} : RkIntArray{Count32(title)};
  }
  RkIntArray Weight() const { return {weight}; }

  friend bool operator==(const SampleRowOf&, const SampleRowOf&) = default;

  uint8_t region = 0;
  RkIntArray tags{};
  std::string title{};
  int32_t weight = 0;
};

using SampleRow = SampleRowOf<4>;

// Opening raises when a read-only file lacks one of the parts.
class SampleContext final : public TOneFileContextV01 {
 public:
  static constexpr uint8_t kBaseId = 7;

  using TOneFileContextV01::TOneFileContextV01;

  Ref<TAbstractBaseV01> base;
  Ref<TBitIndexV01> tag_sets;
  Ref<TUsualIndV01> tag_order;
  Ref<TIntCasheV01> region_cache;
  Ref<TQelIndexV01> title_words;
  Ref<TBitIndCtV01> parity_sets;
  Ref<TIntCasheV01> length_cache;
  Ref<TUsualCntV01> length_order;  // no field holds its key
  Ref<TUsualCntV01> weight_order;  // a field does
  Ref<TAbstractMemo> notes;
  Ref<TAbstractMemo> drafts;  // with an id above those of the fields

 private:
  // The order matters: the settings supply the character set for the text index, and every later
  // part is made through the base.
  void OpenContext() override {
    const uint8_t no = Container()->Number();
    const RkCharset charset = LoadSettings(RkDefaultCharset());
    std::vector<TObjFieldDescr> fields = SampleRow::Fields();
    base = Present(GetBase("Sample", kBaseId, no, fields, SampleRow::kSize));
    tag_sets = Present(base->GetIndex<TBitIndexV01>(SampleRow::kTags, no));
    tag_order = Present(base->Creator().UsualIndex(SampleRow::kTags, no, CompareIntegerKeys));
    region_cache = Present(base->GetIndex<TIntCasheV01>(SampleRow::kRegion, no));
    title_words = Present(base->Creator().TextIndex(SampleRow::kTitle, no, /*keep_history=*/true,
                                                    charset.WordChars, &charset.FoldMap));
    parity_sets = Countable<TBitIndCtV01>(128, &SampleRow::Parities);
    length_cache = Countable<TIntCasheV01>(129, &SampleRow::TitleLength);
    length_order = Countable<TUsualCntV01>(130, &SampleRow::TitleLength);
    weight_order = Countable<TUsualCntV01>(SampleRow::kWeight, &SampleRow::Weight);
    // Countable does not set a comparison, so the two sorted indexes get theirs here.
    length_order->Compare = weight_order->Compare = CompareIntegerKeys;
    notes = Memo(2);
    drafts = Memo(200);
  }

  // Hands the part through or raises, so a member assigned from it is never null.
  template <class T>
  static Ref<T> Present(Ref<T> part) {
    if (!part) throw Exception("A part of the sample database is missing");
    return part;
  }

  // The member function passed in decides which values of a row the index holds, so one template
  // serves all four countable indexes.
  template <class Index>
  Ref<Index> Countable(uint8_t id, RkIntArray (SampleRow::*values_of)() const) {
    Ref<Index> index = Present(base->GetIndex<Index>(id, Container()->Number()));
    // Captures only the member pointer and not the context, so the callback does not depend on the
    // context's lifetime.
    index->CountVal = [values_of](TQelObject* /*sender*/, uint8_t /*which*/, int32_t /*rec*/,
                                  uint8_t n, ByteView record, ByteSpan value) {
      const RkIntArray values = (SampleRow::FromRecord(record).*values_of)();
      // The values are numbered from 1, and false means that there is no such value. For the title
      // "sea" TitleLength gives 3 for n = 1 and nothing for n = 2.
      if (n > values.size()) return false;
      StoreLE<int32_t>(value, 0, values[n - 1]);
      return true;
    };
    return index;
  }

  Ref<TAbstractMemo> Memo(uint8_t id) {
    // Links a handler only when the base has none with this id, so a handler that is already there
    // is used again.
    if (!base->GetMemoHandler(id)) base->LinkMemo(MakeRef<TMemoHndlV01>(id, Container(), 0));
    return Ref(base->GetMemoHandler(id));
  }
};

}  // namespace rkdb
