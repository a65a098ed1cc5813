/*
 * Creates a database with one book and finds it again by a misspelt word. The string index is made
 * before the row goes in, and the search gives a set of row ids that the last loop empties while
 * it prints. Failures end as exceptions, whether they come as a text from a statement or as a null
 * from a lookup.
 */
#include <rkdb/rkdb.h>

#include <iostream>

using namespace rkdb;

// A lookup or a search gives null when it has nothing to give.
template <class T>
Ref<T> Found(Ref<T> object, const char* missing) {
  if (!object) throw Exception(missing);
  return object;
}

int main() try {
  RkDBInitialize("");  // temporary storage in memory
  Ref<IRkDBDatabase> db;
  RkDBCreate("books", {.Safe = true}, db);
  for (const char* statement : {"CREATE TABLE Book (Year INTEGER, Title STRING)",
                                "CREATE STRING INDEX Titles ON Book FIELD Title"}) {
    const std::string error = db->ExecuteQuery(statement, false);
    if (!error.empty()) throw Exception(error);
  }

  Ref<IRkDBTable> books = Found(db->GetTableByName("Book"), "no table Book");
  Ref<IRkDBGroup> row = books->NewGroup();
  row->GetValueByName("Year")->SetValue(1851);
  row->GetValueByName("Title")->SetValue("Moby Dick");
  books->Insert(row);
  db->Flush();

  Ref<IRkDBStringIndex> titles =
      Found(db->GetIndexes()->GetStringIndex("Titles"), "no index Titles");
  // "~" lets one letter be wrong, missing or extra.
  Ref<IRkBitArray> hits = Found(titles->Search("~mopy", idx_smWords, nullptr), "nothing to seek");
  // PopFirst takes an id out of the set and gives false once none is left.
  for (int32_t id = 0; hits->PopFirst(id);) {
    std::cout << Found(books->GetDocument(id), "no such row")->AsText() << '\n';
  }
} catch (const std::exception& error) {
  std::cerr << "books: " << error.what() << '\n';
  return 1;
}
