// A small database with every type of field and every kind of index, and the work that the targets
// do on whatever has become of it. That work tries each step, and goes on when one is refused.
#pragma once

#include <rkdb/rkdb.h>

#include <string>

#include "target.h"

namespace rkdb {

// The statements that make the sample's tables and indexes.
Inputs SampleStatements();

// It knows the callback "Lengths", and compresses rows.
Ref<IRkDBClientCallbackProvider> SampleProvider();

// The bytes of the sample's file.
const std::string& SampleImage(bool safe);

// A copy of the sample, in memory.
Ref<IRkDBDatabase> OpenSample();

void ReadTables(IRkDBDatabase& db);
void SearchIndexes(IRkDBDatabase& db);
void ChangeTables(IRkDBDatabase& db);
void ChangeIndexes(IRkDBDatabase& db);

// For a database from `OpenSample` whose file nobody has damaged: aborts unless it can be flushed,
// reopened and read.
void RequireSound(IRkDBDatabase& db);

// The lowest members, few enough for a quick step with each.
std::vector<int32_t> SomeMembers(IRkBitArray& bits);

}  // namespace rkdb
