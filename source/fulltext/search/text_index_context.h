#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fulltext/engine/contexts/one_file_context.h"
#include "fulltext/search/doc_id_recoder.h"
#include "words/charset.h"

namespace rkdb {

// A stored full-text database. A `TWordsDatabase40` over `WordsBase` and `WordIndex` gives it
// words, and `PrepareRequest` finds them again.
//
// Each of its bases holds records of one short string. A writable context has all of its objects;
// a read-only one gives null for those that its file lacks.
class TTextIndexContext40a : public TOneFileContextV01 {
 public:
  static constexpr std::string_view kClassName = "TTextIndexContext40a";
  static constexpr uint8_t kParamTextRoot = 252;

  using TOneFileContextV01::TOneFileContextV01;

  std::string_view ClassName() const override { return kClassName; }
  std::string GetContSignature() const override { return "qz40mod"; }

  // Raises: only a derived class has one.
  virtual int32_t IndexVersion() const;

  const RkCharset& Settings() const { return settings_; }
  const std::string& ParamText() const { return param_text_; }

  const Ref<TAbstractBaseV01>& WordsBase() const { return words_base_; }

  // It has no records, and serves only to store `WordIndex`.
  const Ref<TAbstractBaseV01>& DummyBase() const { return dummy_base_; }
  const Ref<TQelIndexV01>& WordIndex() const { return word_index_; }

  const Ref<TAbstractBaseV01>& DocIdBase() const { return doc_id_base_; }
  const Ref<TUsualIndV01>& DocIdIndex() const { return doc_id_index_; }
  const Ref<TAbstractBaseV01>& DocAltInfoBase() const { return doc_alt_info_base_; }
  const Ref<TDocIdRecoder>& DocIdRecoder() const { return doc_id_recoder_; }
  const Ref<BitID>& DocBits() const { return doc_bits_; }

 protected:
  void OpenContext() override;

 private:
  void LoadParamText();
  Ref<TAbstractBaseV01> GetStringBase(std::string_view name, uint8_t object_id);

  RkCharset settings_;
  std::string param_text_;
  Ref<TAbstractBaseV01> words_base_;
  Ref<TAbstractBaseV01> dummy_base_;
  Ref<TQelIndexV01> word_index_;
  Ref<TDocIdRecoder> doc_id_recoder_;
  Ref<BitID> doc_bits_;
  Ref<TAbstractBaseV01> doc_id_base_;
  Ref<TAbstractBaseV01> doc_alt_info_base_;
  Ref<TUsualIndV01> doc_id_index_;
};

}  // namespace rkdb
