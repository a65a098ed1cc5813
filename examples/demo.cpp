// A small host that shows the library at work: a catalogue of books in the file books.rkd.

#include <rkdb/rkdb.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

using namespace rkdb;

namespace {

// The numbers are both what the Genre column stores and what the bit index is asked for, so
// changing one changes the meaning of an existing file. They must fit the column's BYTE type.
enum Genre : int32_t { kAdventure = 1, kRomance, kHorror };

struct Book {
  const char* title;
  const char* author;
  int32_t year;
  Genre genre;
};

constexpr Book kBooks[] = {
    {"Moby Dick", "Melville", 1851, kAdventure},
    {"Pride and Prejudice", "Austen", 1813, kRomance},
    {"Treasure Island", "Stevenson", 1883, kAdventure},
    {"Frankenstein", "Shelley", 1818, kHorror},
    {"The Island of Doctor Moreau", "Wells", 1896, kHorror},
    {"Sense and Sensibility", "Austen", 1811, kRomance},
};

// A statement reports its failure as a text; everything else raises.
void Execute(IRkDBDatabase& db, std::string_view statement) {
  // The text is empty on success; turning any other into an exception lets main handle all
  // failures in one place.
  const std::string error = db.ExecuteQuery(statement, false);
  if (!error.empty()) throw Exception(error);
}

void CreateCatalogue() {
  Ref<IRkDBDatabase> db;
  RkDBCreate("books", TRkDBCreateOptions{.Safe = true}, db);

  // An index sees only the rows that come after it.
  Execute(*db, "CREATE TABLE Book (Title STRING, Author STRING, Year INTEGER, Genre BYTE)");
  Execute(*db, "CREATE STRING INDEX Titles ON Book FIELD Title");
  Execute(*db, "CREATE HASH INDEX Authors ON Book FIELD Author");
  Execute(*db, "CREATE BIT INDEX Genres ON Book FIELD Genre");
  // Has no field to follow: the library does not fill it, so the loop below must write a key for
  // each row.
  Execute(*db, "CREATE USUAL INDEX Years MANUAL");

  const Ref<IRkDBTable> books = db->GetTableByName("Book");
  const Ref<IRkDataFile> years = db->GetIndexes()->GetUsualIndex("Years")->GetDataFile();
  for (const Book& book : kBooks) {
    const Ref<IRkDBGroup> row = books->NewGroup();
    row->GetValueByName("Title")->SetValue(book.title);
    row->GetValueByName("Author")->SetValue(book.author);
    row->GetValueByName("Year")->SetValue(book.year);
    row->GetValueByName("Genre")->SetValue(book.genre);
    // Insert returns the id of the new row, and the year goes to that position: the row of "Moby
    // Dick" gets 1851. Sort can then order row ids by what stands there.
    years->SetLong(books->Insert(row), book.year);  // the keys of a usual index are ours to write
  }
  db->Flush();
}  // the last reference closes the file

// `row_ids` is a list of 32-bit row ids, read in the order it has. An empty one prints the
// question alone.
void Print(std::string_view question, IRkDBTable& books, const Ref<IRkDataFile>& row_ids) {
  std::cout << '\n' << question << '\n';
  for (int32_t i = 0; i < row_ids->HowLongs(); ++i) {
    const Ref<IRkDBGroup> row = books.GetDocument(row_ids->GetLong(i))->GetData();
    std::cout << "  " << row->GetValueByName("Year")->GetValue().ToInteger() << "  "
              << row->GetValueByName("Title")->GetValue().ToString() << '\n';
  }
}

void AskQuestions() {
  Ref<IRkDBDatabase> db;
  // Opened for reading only, which is enough for searches. The file is on disk and closed by now,
  // since CreateCatalogue flushed it and let go of its references.
  RkDBOpen("books", /*writable=*/false, /*provider=*/nullptr, db);
  const Ref<IRkDBTable> books = db->GetTableByName("Book");
  const Ref<IRkDBIndexCollection> indexes = db->GetIndexes();

  const Ref<IRkDBStringIndex> titles = indexes->GetStringIndex("Titles");
  Print("String index: a word like \"mopy\"", *books,
        titles->Search("~mopy", idx_smWords, nullptr)->ToDataFile());

  // The hash index is searched with a value and not a plain string, so one is borrowed from a new
  // group that is never inserted.
  const Ref<IRkDBValue> author = books->NewGroup()->GetValueByName("Author");
  author->SetValue("Austen");
  Print("Hash index: by Austen", *books,
        indexes->GetHashIndex("Authors")->Find(author)->ToDataFile());

  // Answers are sets of row ids, so those of different indexes combine.
  const Ref<IRkBitArray> horror = indexes->GetBitIndex("Genres")->GetBits(kHorror);
  // Horror gives "Frankenstein" and "The Island of Doctor Moreau", "isl*" gives "Treasure Island"
  // and the latter, so the intersection is the one book by Wells.
  Print("Bit index: horror, with a word that begins with \"isl\"", *books,
        horror->Combine(titles->Search("isl*", idx_smWords, nullptr), boAnd)->ToDataFile());

  // Starts from the set of all rows and puts it in order by the keys written above, from 1811 to
  // 1896.
  Print("Usual index: all books, oldest first", *books,
        indexes->GetUsualIndex("Years")->Sort(books->GetExistingRows(), true, nullptr));
}

void MarkPage() {
  constexpr std::string_view kPage =
      "<p class=whale>The <i>whale</i> and the whalers of Nantucket</p>";
  std::cout << "\nMarking: \"whal*\" and a word like \"nantuket\" in a page\n";
  std::string marked;
  // "whal*" is meant for both "whale" and "whalers", and "nantuket" lacks one letter of
  // "Nantucket", which "~" allows. The escape \1 ends at the "<", which is no octal digit.
  RkDBMarkDocumentRelevance(kPage, "html", "whal* ~nantuket", "<b>\1</b>", marked);
  std::cout << "  " << marked << '\n';
}

}  // namespace

int main() {
  try {
    std::cout << "rkdbcore " << RkDBGetDllVersion() << '\n';
    // Comes before the first database is created or opened, and the catalogue before the questions
    // that read it.
    RkDBInitialize("");  // temporary storage in memory
    CreateCatalogue();
    AskQuestions();
    MarkPage();
  } catch (const Exception& error) {
    std::cerr << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
