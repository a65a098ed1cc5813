#pragma once

#include <rkdb/exceptions.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "storage/factories.h"

namespace rkdb {

// Passes everything on to another page storage, but fails on request. Each lock for writing,
// growth and flush is one step, and a step that fails has no effect.
//
//   for (int64_t n = 0;; ++n) {
//     pages->FailAt(n);
//     ... try a change, and check what it left ...
//     if (!pages->Heal()) break;
//   }
class FailingPageStorage final : public Implements<IRkPageStorage> {
 public:
  static constexpr std::string_view kMessage = "The page storage was told to fail";

  explicit FailingPageStorage(Ref<IRkPageStorage> inner = RkCreateMemPageStorage(kPageSize))
      : inner_(std::move(inner)) {}

  // Lets `n` more steps pass, and fails the next one.
  void FailAt(int64_t n) { Fail(steps_ + n, steps_ + n); }

  // Lets `n` more steps pass, and fails all that follow.
  void FailFrom(int64_t n) { Fail(steps_ + n, kNever); }

  // From now on a lock for reading is a step too.
  void CountReads() { counts_reads_ = true; }

  // Fails no more. Returns whether a step has failed since it was asked to.
  bool Heal() { return steps_ > std::exchange(first_failure_, kNever); }

  // How many steps have been tried.
  int64_t steps() const { return steps_; }

  int32_t GetPageSize() override { return inner_->GetPageSize(); }
  bool GetReadOnly() override { return inner_->GetReadOnly(); }
  int32_t GetPageCount() override { return inner_->GetPageCount(); }
  void UnLockPage(int32_t index) override { inner_->UnLockPage(index); }
  void SetOption(int32_t option, int32_t value) override { inner_->SetOption(option, value); }

  void SetPageCount(int32_t count) override {
    if (count > GetPageCount()) Step();
    inner_->SetPageCount(count);
  }

  void Extend(int32_t count) override {
    Step();
    inner_->Extend(count);
  }

  ByteSpan LockPage(int32_t index, bool for_write) override {
    if (for_write || counts_reads_) Step();
    return inner_->LockPage(index, for_write);
  }

  void Flush() override {
    Step();
    inner_->Flush();
  }

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  void Fail(int64_t first, int64_t last) {
    first_failure_ = first;
    last_failure_ = last;
  }

  void Step() {
    const int64_t step = steps_++;
    if (step >= first_failure_ && step <= last_failure_) throw Exception(std::string(kMessage));
  }

  const Ref<IRkPageStorage> inner_;
  bool counts_reads_ = false;
  int64_t steps_ = 0;
  int64_t first_failure_ = kNever;
  int64_t last_failure_ = kNever;
};

}  // namespace rkdb
