// An input is an update, applied to each table of the sample database.
#include "sample_database.h"
#include "target.h"

namespace rkdb {
namespace {

Ref<IRkDBDataUtils> Utils() {
  Ref<IRkDBDataUtils> utils;
  RkDBDataUtils(utils);
  return utils;
}

Inputs MakeSeeds() {
  const Ref<IRkDBDatabase> before = OpenSample();
  const Ref<IRkDBDatabase> after = OpenSample();
  ChangeTables(*after);
  Inputs seeds;
  // The first update of each pair fits the state that `Run` starts from; the second was made for
  // the changed rows and so meets a table in another state.
  for (int32_t i = 0; i < before->GetTableCount(); ++i) {
    seeds.push_back(Utils()->MakeUpdate(before->GetTable(i), after->GetTable(i)));
    seeds.push_back(Utils()->MakeUpdate(after->GetTable(i), before->GetTable(i)));
  }
  return seeds;
}

void Run(std::string_view input) {
  const Ref<IRkDBDatabase> db = OpenSample();
  for (int32_t i = 0; i < db->GetTableCount(); ++i) {
    // A refusal by one table must not keep the update from the next; `RequireSound` then also
    // judges what failed attempts left behind.
    Try([&] { Utils()->ApplyUpdate(db->GetTable(i), input); });
  }
  RequireSound(*db);
}

}  // namespace

const FuzzTarget kTableUpdateTarget{"table_update", MakeSeeds, Run};

}  // namespace rkdb
