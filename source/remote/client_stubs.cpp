/*
 * Gives the table and hash index stubs their local knowledge: rows are packed and unpacked here
 * against a cached schema, so that only bytes, row numbers and keys travel. `Schema` underlies
 * every table method here, directly or through `NewGroup` and `GetDocument`.
 */
#include "remote/client_stubs.h"

#include "database/data/host_data.h"
#include "database/data/row_format.h"
#include "database/index/hash_index.h"

namespace rkdb {

const Ref<RkPersistStructInfo>& remote_IRkDBTable::Schema() {
  if (!struct_info_) {
    // The qualified name is needed: this class's own `GetStructInfo` returns `Schema()`, and
    // calling it would recurse without end.
    struct_info_ = RkPersistStructInfo::From(remote_IRkDBTable_stub::GetStructInfo());
  }
  return struct_info_;
}

Ref<IRkDBDocument> remote_IRkDBTable::GetDocument(int32_t row_id) {
  const auto record = Call<std::string>(kCmdGetDocument, row_id);
  const auto row = MakeRef<RkDBGroupImpl>(Schema());
  // An empty record means no such row; `GetOrCreateDocument` relies on this null.
  if (record.empty()) return nullptr;
  UnpackGroup(AsBytes(record), *row);
  return MakeRef<RkDBDocumentImpl>(row_id, row);
}

Ref<IRkDBGroup> remote_IRkDBTable::NewGroup() { return MakeRef<RkDBGroupImpl>(Schema()); }

// The layout is checked on this side: the server sees only bytes, and those of another layout may
// happen to fit.
int32_t remote_IRkDBTable::Insert(const Ref<IRkDBGroup>& group) {
  return Call<int32_t>(kCmdInsert, PackRow(group, *Schema()));
}

Ref<IRkDBDocument> remote_IRkDBTable::GetOrCreateDocument(int32_t row_id) {
  const Ref<IRkDBDocument> stored = GetDocument(row_id);
  // A new document exists only on this side until `Update` sends it.
  return stored ? stored : MakeRef<RkDBDocumentImpl>(row_id, NewGroup());
}

void remote_IRkDBTable::Update(const Ref<IRkDBDocument>& document) {
  const int32_t row_id = Present(document).GetDocID();
  Call(kCmdUpdate, row_id, PackRow(document->GetData(), *Schema()));
}

Ref<IRkBitArray> remote_IRkDBHashIndex::Find(const Ref<IRkDBDataObject>& value) {
  // Sends the key derived from the value, as the index's own object is not marshalled.
  return Call<Ref<IRkBitArray>>(kCmdFind, RkHashIndex::KeyOfValue(value));
}

}  // namespace rkdb
