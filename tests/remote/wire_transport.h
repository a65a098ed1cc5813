// A transport within one process in which every request and reply really becomes bytes.
//
//   request: stub number, command id, values      reply: 0, values;  or 1 and a failure's message
//   value:   a tag, then an integer, a string, a variant or a stub number (0 for null)
//
// It needs no test framework, and takes any bytes in either direction.
#pragma once

#include <rkdb/rkdb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "frame/compact_int.h"
#include "frame/errors.h"
#include "platform/bytes.h"
#include "remote/transport.h"

namespace rkdb {

// What the client raises for a failure on the server's side.
class ServerFailure : public Exception {
 public:
  using Exception::Exception;
};

class WireConnection final : public CountedObject {
 public:
  static constexpr char kSuccess = 0;
  static constexpr char kFailure = 1;

  // Makes `stub` reachable and returns its number, from 1 up.
  int32_t Publish(Ref<IRMIServerObject> stub) {
    stubs_[++last_number_] = std::move(stub);
    return last_number_;
  }

  // The stub with that number lives until the handle is released.
  Ref<IRMIObjectHandle> Open(int32_t stub_number);
  void Close(int32_t stub_number) { stubs_.erase(stub_number); }

  // The server's side: the reply to a request. It raises nothing.
  std::string Serve(std::string_view request);

  // Takes a client's request to its reply. Replace it to watch the bytes, or to play the server.
  std::function<std::string(const std::string&)> carry = [this](const std::string& request) {
    return Serve(request);
  };

 private:
  std::map<int32_t, Ref<IRMIServerObject>> stubs_;
  int32_t last_number_ = 0;
};

class WireCommand final : public Implements<IRMICommand> {
 public:
  WireCommand(WireConnection& connection, int32_t id, std::string_view received = {})
      : connection_(&connection), id_(id), received_(received), source_(AsBytes(received_)) {}

  // The values that were appended.
  const std::string& Values() const { return out_; }

  int32_t GetCommandId() override { return id_; }

  void AddInteger(int32_t value) override { AppendLE<int32_t>(Put('i'), value); }
  void AddString(std::string_view value) override { AppendCompactString(Put('s'), value); }

  void AddVariant(const Variant& value) override {
    Put('v').push_back(static_cast<char>(value.Kind()));
    if (value.Kind() == varString) return AppendCompactString(out_, value.ToString());
    if (value.Kind() == varDouble) return AppendLE<double>(out_, value.ToDouble());
    if (value.Kind() > varNull) AppendLE<int64_t>(out_, value.ToInt64());
  }

  void AddObject(const Ref<IRMIInterface>& object) override {
    const Ref stub(dynamic_cast<IRMIServerObject*>(object.Get()));
    AppendLE<int32_t>(Put('o'), stub ? connection_->Publish(stub) : 0);
  }

  int32_t GetInteger() override { return Take('i').Read<int32_t>(); }
  std::string GetString() override { return std::string(ReadCompactString(Take('s'))); }

  Variant GetVariant() override {
    switch (Take('v').Read<uint8_t>()) {
      case varEmpty:
        return {};
      case varNull:
        return Variant::Null();
      case varByte:
        return static_cast<uint8_t>(source_.Read<int64_t>());
      case varWord:
        return static_cast<uint16_t>(source_.Read<int64_t>());
      case varInteger:
        return static_cast<int32_t>(source_.Read<int64_t>());
      case varInt64:
        return source_.Read<int64_t>();
      case varDouble:
        return source_.Read<double>();
      default:
        return ReadCompactString(source_);
    }
  }

  Ref<IRMIObjectHandle> GetObject() override {
    const auto stub_number = Take('o').Read<int32_t>();
    return stub_number == 0 ? nullptr : connection_->Open(stub_number);
  }

 private:
  std::string& Put(char tag) { return out_ += tag; }

  ByteCursor& Take(char tag) {
    RaiseIf(source_.Read<char>() != tag, "The next value is of another type");
    return source_;
  }

  Ref<WireConnection> connection_;
  int32_t id_;
  std::string out_;
  std::string received_;
  ByteCursor source_;
};

class WireHandle final : public Implements<IRMIObjectHandle> {
 public:
  WireHandle(WireConnection& connection, int32_t stub_number)
      : connection_(&connection), stub_number_(stub_number) {}
  ~WireHandle() override { connection_->Close(stub_number_); }

  Ref<IRMICommand> NewCommand(int32_t command_id) override {
    return MakeRef<WireCommand>(*connection_, command_id);
  }

  Ref<IRMICommand> Execute(const Ref<IRMICommand>& cmd) override {
    std::string request;
    AppendLE<int32_t>(request, stub_number_);
    AppendLE<int32_t>(request, cmd->GetCommandId());
    const std::string reply =
        connection_->carry(request + dynamic_cast<WireCommand&>(*cmd).Values());
    if (reply.empty()) RaiseStreamReadError();
    if (reply[0] != WireConnection::kSuccess) throw ServerFailure(reply.substr(1));
    return MakeRef<WireCommand>(*connection_, cmd->GetCommandId(), reply.substr(1));
  }

 private:
  Ref<WireConnection> connection_;
  int32_t stub_number_;
};

inline Ref<IRMIObjectHandle> WireConnection::Open(int32_t stub_number) {
  return MakeRef<WireHandle>(*this, stub_number);
}

inline std::string WireConnection::Serve(std::string_view request) {
  try {
    ByteCursor source(AsBytes(request));
    const auto stub = stubs_.find(source.Read<int32_t>());
    RaiseIf(stub == stubs_.end(), "No such stub");
    const auto id = source.Read<int32_t>();
    const auto cmd = MakeRef<WireCommand>(*this, id, AsChars(source.Take(source.Remaining())));
    const auto reply = MakeRef<WireCommand>(*this, id);
    stub->second->ProcessCommand(*cmd, *reply);
    return kSuccess + reply->Values();
  } catch (const Exception& failure) {
    return kFailure + std::string(failure.what());
  }
}

}  // namespace rkdb
