/*
 * Opens the stored objects of a full-text database and keeps them for the accessors of the class.
 * OpenContext loads the character set and the parameter text, then fetches bases and indexes by
 * the ids below. The word index and the document id index come from the Creator of their base, so
 * that base has to be fetched first; where it is null, the index stays null too.
 */
#include "fulltext/search/text_index_context.h"

#include "frame/errors.h"
#include "fulltext/engine/useful.h"
#include "fulltext/search/text_index_charset.h"

namespace rkdb {
namespace {

// The object ids.
constexpr uint8_t kDocIdRecoder = 102;
constexpr uint8_t kDocBits = 107;
constexpr uint8_t kDocIdBase = 117;
constexpr uint8_t kDocAltInfoBase = 118;
constexpr uint8_t kWordsBase = 121;
constexpr uint8_t kDummyBase = 122;

constexpr uint8_t kStringFieldId = 1;
// A length byte and up to 255 characters: 256 bytes.
constexpr uint16_t kStringRecordSize = 1 + kMaxShortString;

int32_t CompareDocIds(ByteView a, ByteView b) {
  return CompareShortStringsDesc(ShortStringValue(a), ShortStringValue(b));
}

}  // namespace

int32_t TTextIndexContext40a::IndexVersion() const {
  RaiseFmt("IndexVersion not implemented for class: %s", ClassName());
}

void TTextIndexContext40a::OpenContext() {
  const uint8_t container_no = Container()->Number();
  settings_ = LoadSettings(TextIndexCharset());
  // This must precede the fetch of the words base, because LoadParamText takes a missing words
  // base as the mark of a new context.
  LoadParamText();
  words_base_ = GetStringBase("dbWordsT", kWordsBase);
  dummy_base_ = GetStringBase("DummyDB", kDummyBase);
  if (dummy_base_) {
    // The index takes inner characters along with word characters, the same union that
    // NewTempIndex uses for a single text.
    word_index_ = dummy_base_->Creator().TextIndex(
        kStringFieldId, container_no, /*keep_history=*/false,
        settings_.WordChars | settings_.InnerChars, &settings_.FoldMap);
  }
  doc_id_recoder_ = GetObject<TDocIdRecoder>(kDocIdRecoder, container_no);
  doc_id_base_ = GetStringBase("dbDocID", kDocIdBase);
  doc_alt_info_base_ = GetStringBase("dbDocAltInfo", kDocAltInfoBase);
  if (doc_id_base_) {
    doc_id_index_ = doc_id_base_->Creator().UsualIndex(kStringFieldId, container_no, CompareDocIds);
  }
  doc_bits_ = GetObject<BitID>(kDocBits, container_no);
}

// A new context starts with an empty text, whatever the root cell held.
void TTextIndexContext40a::LoadParamText() {
  const Ref<VirtualFile> file = Container()->NewVirtualFile(Container()->GetRoot(kParamTextRoot));
  if (!Objects()[kWordsBase] && !IsReadOnly()) {
    file->SetSize(0);
    Container()->SetRoot(kParamTextRoot, file->Save());
  }
  param_text_ = file->ReadAll();
}

Ref<TAbstractBaseV01> TTextIndexContext40a::GetStringBase(std::string_view name,
                                                          uint8_t object_id) {
  TObjFieldDescr fields[] = {
      {.Type = kShortStringField,
       .Name = "StrValue",
       .IndexID = kStringFieldId,
       .ElemSize = kStringRecordSize},
      {.Type = kEndOfFields},
  };
  return GetBase(name, object_id, Container()->Number(), fields, kStringRecordSize);
}

}  // namespace rkdb
