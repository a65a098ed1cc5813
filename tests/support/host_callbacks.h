// A callback and a provider, as a host would write them.
#pragma once

#include <rkdb/rkdb.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace rkdb {

class Callback final : public Implements<IRkDBClientCallback> {
 public:
  using Calculate = std::function<void(IRkDBGroup& row, IRkDBDataObject& value)>;

  // The function must not be empty, because CalcValue calls it without a test.
  Callback(RkDBValueType type, bool is_array, Calculate calculate)
      : type_(type), is_array_(is_array), calculate_(std::move(calculate)) {}

  // Returns the type and reports through the parameter whether the value is an array.
  RkDBValueType GetValueType(bool& is_array) override {
    is_array = is_array_;
    return type_;
  }
  void CalcValue(const Ref<IRkDBGroup>& row, const Ref<IRkDBDataObject>& value) override {
    calculate_(*row, *value);
  }

 private:
  RkDBValueType type_;
  bool is_array_;
  Calculate calculate_;
};

struct CallbackProvider final : Implements<IRkDBClientCallbackProvider> {
  Ref<IRkDBClientCallback> GetCallback(std::string_view name) override {
    // An unknown name gets an empty entry in the map, and that empty reference is returned.
    // Looking up a name can therefore change the map.
    return callbacks[std::string(name)];
  }
  Ref<IRkDBClientRowCompression> GetRowCompression() override { return compression; }

  std::map<std::string, Ref<IRkDBClientCallback>> callbacks;
  // Stays empty unless the host sets it, and is then handed out empty.
  Ref<IRkDBClientRowCompression> compression;
};

}  // namespace rkdb
