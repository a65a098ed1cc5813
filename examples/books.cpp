#include <rkdb/rkdb.h>

#include <iostream>

using namespace rkdb;

int main() {
  RkDBInitialize("");  // temporary storage in memory
  Ref<IRkDBDatabase> db;
  RkDBCreate("books", {.Safe = true}, db);
  for (const char* statement : {"CREATE TABLE Book (Year INTEGER, Title STRING)",
                                "CREATE STRING INDEX Titles ON Book FIELD Title"}) {
    const std::string error = db->ExecuteQuery(statement, false);
    if (!error.empty()) throw Exception(error);
  }

  Ref<IRkDBTable> books = db->GetTableByName("Book");
  Ref<IRkDBGroup> row = books->NewGroup();
  row->GetValueByName("Year")->SetValue(1851);
  row->GetValueByName("Title")->SetValue("Moby Dick");
  books->Insert(row);
  db->Flush();

  Ref<IRkDBStringIndex> titles = db->GetIndexes()->GetStringIndex("Titles");
  Ref<IRkBitArray> hits = titles->Search("~mopy", idx_smWords, nullptr);  // one letter may be wrong
  for (int32_t id = 0; hits->PopFirst(id);) std::cout << books->GetDocument(id)->AsText() << '\n';
}
