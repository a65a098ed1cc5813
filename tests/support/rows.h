// Rows with random content, a listener and a row compressor, as a host would write them.
#pragma once

#include <rkdb/rkdb.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace rkdb {

// Now and then a string is longer than a packet.
inline void FillAtRandom(IRkDBValue& value, std::mt19937& random) {
  if (value.GetValueType() != dbtString) {
    return value.SetValue(static_cast<int64_t>(random() * random()) >> (random() % 64));
  }
  const size_t size = random() % 40 == 0 ? 9000 : random() % 20;
  value.SetValue(std::string(size, static_cast<char>(random())));
}

inline void FillAtRandom(IRkDBGroup& group, std::mt19937& random) {
  for (int32_t i = 0; i < group.GetStructInfo()->GetFieldCount(); ++i) {
    const Ref<IRkDBDataObject> item = group.GetItem(i);
    if (item->GetKind() == dkValue) FillAtRandom(*item->AsValue(), random);
    if (item->GetKind() == dkGroup) FillAtRandom(*item->AsGroup(), random);
    if (item->GetKind() != dkArray) continue;
    const Ref<IRkDBArray> array = item->AsArray();
    array->SetCount(static_cast<int32_t>(random() % 4));
    for (int32_t k = 0; k < array->GetCount(); ++k) {
      array->GetFieldInfo().FieldType == dbtGroup ? FillAtRandom(*array->GetGroupItem(k), random)
                                                  : FillAtRandom(*array->GetValueItem(k), random);
    }
  }
}

// "-" for null.
inline std::string DataText(const Ref<IRkDBDataObject>& data) {
  if (!data) return "-";
  if (data->GetKind() == dkValue) return data->AsValue()->AsText();
  return data->GetKind() == dkArray ? data->AsArray()->AsText() : data->AsGroup()->AsText();
}

// Passes on each change as "id #count old > new".
class TextListener final : public Implements<IRkDBDataListener> {
 public:
  explicit TextListener(std::function<void(const std::string&)> hear) : hear_(std::move(hear)) {}

  void OnChange(int32_t row_id, int64_t change_count, const Ref<IRkDBDataObject>& old_data,
                const Ref<IRkDBDataObject>& new_data) override {
    hear_(std::to_string(row_id) + " #" + std::to_string(change_count) + ' ' + DataText(old_data) +
          " > " + DataText(new_data));
  }

 private:
  std::function<void(const std::string&)> hear_;
};

// Stores a row backwards, with a "z" in front.
class ReversingCompression final : public Implements<IRkDBClientRowCompression> {
 public:
  std::string ConvertRow(std::string_view data, bool compress) override {
    if (compress) return 'z' + std::string(data.rbegin(), data.rend());
    if (!data.starts_with('z')) throw Exception("Not a compressed row");
    return {data.rbegin(), data.rend() - 1};
  }
};

}  // namespace rkdb
