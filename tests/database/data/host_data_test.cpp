/*
 * Checks that the library packs, stores and unpacks data objects it did not make itself. Each
 * wrapper forwards to one of the library's own objects, so the result can be compared with what
 * that object gives directly. Switches on the wrappers make a nested group go missing or a schema
 * contain itself, and the tests then expect an error in place of a crash or an endless walk.
 */
#include "database/data/host_data.h"

#include <gmock/gmock.h>

#include <random>

#include "database/data/row_format.h"
#include "support/expectations.h"
#include "support/rows.h"
#include "support/schemas.h"

namespace rkdb {
namespace {

// These pass for a host's classes by hiding the object that does their work.
class HostSchema final : public Implements<IRkDBStructInfo> {
 public:
  explicit HostSchema(Ref<IRkDBStructInfo> inner) : inner_(std::move(inner)) {}

  std::string GetName() override { return inner_->GetName(); }
  int32_t GetFieldCount() override { return inner_->GetFieldCount(); }
  RkDBValueType GetFieldType(int32_t index) override { return inner_->GetFieldType(index); }
  bool FindField(std::string_view name, int32_t& i) override { return inner_->FindField(name, i); }
  int32_t FieldIndex(std::string_view name) override { return inner_->FieldIndex(name); }

  RkDBFieldInfo GetFieldInfo(int32_t index) override {
    RkDBFieldInfo info = inner_->GetFieldInfo(index);
    // Nested schemas are wrapped as they are handed out, so a walk down the tree meets a host's
    // class at each level. With endless set, a group field names this same schema again and the
    // walk has no bottom.
    if (info.StructInfo)
      info.StructInfo = endless ? Ref(this) : MakeRef<HostSchema>(info.StructInfo);
    return info;
  }

  bool endless = false;

 private:
  Ref<IRkDBStructInfo> inner_;
};

class HostGroup final : public RkDBDataObject<IRkDBGroup, dkGroup> {
 public:
  explicit HostGroup(Ref<IRkDBGroup> inner) : inner_(std::move(inner)) {}

  Ref<IRkDBStructInfo> GetStructInfo() override {
    return MakeRef<HostSchema>(inner_->GetStructInfo());
  }
  Ref<IRkDBDataObject> GetItem(int32_t index) override { return inner_->GetItem(index); }
  Ref<IRkDBValue> GetValueItem(int32_t index) override { return inner_->GetValueItem(index); }
  Ref<IRkDBArray> GetArrayItem(int32_t index) override { return inner_->GetArrayItem(index); }
  Ref<IRkDBGroup> GetGroupItem(int32_t index) override {
    // The switch acts on this group alone: the wrappers made here for nested groups start with it
    // unset.
    return hollow ? nullptr : MakeRef<HostGroup>(inner_->GetGroupItem(index));
  }
  // Lookups by name find nothing, so packing and unpacking have to reach the fields by index.
  Ref<IRkDBDataObject> GetItemByName(std::string_view) override { return nullptr; }
  Ref<IRkDBValue> GetValueByName(std::string_view) override { return nullptr; }
  Ref<IRkDBArray> GetArrayByName(std::string_view) override { return nullptr; }
  Ref<IRkDBGroup> GetGroupByName(std::string_view) override { return nullptr; }
  std::string AsText() override { return inner_->AsText(); }

  bool hollow = false;

 private:
  Ref<IRkDBGroup> inner_;
};

// 65793 is 0x10101, one bit more than a word holds. Packed as dbtWord, the text is converted and
// keeps its low 16 bits, 0x0101, which are stored as 01 01.
class HostValue final : public RkDBDataObject<IRkDBValue, dkValue> {
  RkDBValueType GetValueType() override { return dbtWord; }
  Variant GetValue() override { return "65793"; }
  void SetValue(const Variant&) override {}
  std::string AsText() override { return {}; }
};

TEST(HostDataTest, PacksAndUnpacksAsTheLibrarysOwn) {
  const auto table = NewTable(AllKindsOfColumn());
  std::mt19937 random(2);
  for (int round = 0; round < 10; ++round) {
    const Ref<IRkDBGroup> own = table->NewGroup();
    FillAtRandom(*own, random);
    const int32_t row_id = table->Insert(MakeRef<HostGroup>(own));
    EXPECT_EQ(table->GetDocument(row_id)->GetData()->AsText(), own->AsText());

    const auto filled = MakeRef<HostGroup>(table->NewGroup());
    // Unpacking has to write through the wrapper, whose AsText then shows what arrived in the
    // inner group.
    RkAbstractPersistTable::BinaryRecUnpack({PackData(own)}, filled);
    EXPECT_EQ(filled->AsText(), own->AsText());
  }
  EXPECT_EQ(PackData(MakeRef<HostValue>()), FromHex("01 01"));
}

TEST(HostDataTest, RefusesWhatIsMissingOrEndless) {
  const auto schema = NewSchema({{"G", dbtGroup}});
  const auto hollow = MakeRef<HostGroup>(MakeRef<RkDBGroupImpl>(schema));
  hollow->hollow = true;
  EXPECT_EQ(Raised([&] { PackData(hollow); }), "A data object is missing");
  EXPECT_EQ(Raised([&] { PackData(nullptr); }), "A data object is missing");

  const auto endless = MakeRef<HostSchema>(schema);
  endless->endless = true;
  // Making the group is enough to raise the error, before any data is packed.
  EXPECT_EQ(Raised([&] { MakeRef<RkDBGroupImpl>(endless); }), "A schema is nested too deeply");
}

}  // namespace
}  // namespace rkdb
