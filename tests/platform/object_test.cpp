#include <gmock/gmock.h>
#include <rkdb/object.h>

#include <string>

#include "platform/cast.h"

namespace rkdb {
namespace {

class Traced final : public RkObject {
 public:
  Traced(std::string& trace, bool fail) : trace_(trace), fail_(fail) {}

 private:
  ~Traced() override { trace_ += "destroyed"; }

  void AfterConstruction() override {
    trace_ += "constructed, ";
    if (fail_) throw Exception("refused");
  }

  void BeforeDestruction() noexcept override {
    const Ref<Traced> self(this);
    trace_ += "released, ";
  }

  std::string& trace_;
  bool fail_;
};

TEST(CountedObjectTest, RunsEachHookOnceAroundItsLife) {
  std::string trace;
  Ref<IRkInterface> last = MakeRef<Traced>(trace, false);
  { const Ref<IInterface> another = last; }
  EXPECT_EQ(trace, "constructed, ");
  last = nullptr;
  EXPECT_EQ(trace, "constructed, released, destroyed");

  trace.clear();
  EXPECT_THROW(MakeRef<Traced>(trace, true), Exception);
  EXPECT_EQ(trace, "constructed, destroyed");
}

TEST(CountedObjectTest, CastsOnlyToItsOwnClass) {
  std::string trace;
  const Ref<IRkInterface> traced = MakeRef<Traced>(trace, false);
  EXPECT_EQ(&InstanceAs<Traced>(traced), traced->GetInstance());
  EXPECT_THROW(InstanceAs<Traced>(MakeRef<RkObject>()), InvalidCastError);
  EXPECT_THROW(InstanceAs<Traced>(Ref<IRkInterface>()), InvalidCastError);
}

}  // namespace
}  // namespace rkdb
