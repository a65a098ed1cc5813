// A real host for process_test.cpp. It does what its first argument says and exits with 42.

#include <dlfcn.h>
#include <rkdb/rkdb.h>

#include <iostream>
#include <string_view>
#include <thread>

#define EXPORTED(name) reinterpret_cast<decltype(&name)>(dlsym(library, #name))

using namespace rkdb;

namespace {

class Printer : public Implements<IRkLogger> {
  void Log(TRkLogLevel level, std::string_view text) override {
    std::cout << "log " << int{level} << ": " << text << '\n';
  }
};

// Destroyed in the reverse of this order, and only after `main` has closed the library.
Ref<IRkDBDatabase> database;
Ref<IRkBitArray> bits;
Ref<IRkLogger> logger;

void* library;

void Load() { library = dlopen(LIBRARY, RTLD_NOW); }

std::string_view HeapOwner() {
  Dl_info module{};
  dladdr(reinterpret_cast<void*>(GetMemoryManager().GetMem), &module);
  return std::string_view(module.dli_fname).ends_with(".so") ? "library" : "host";
}

void Greet() {
  std::cout << EXPORTED(RkDBGetDllVersion)() << ", heap of the " << HeapOwner() << '\n';
  try {
    Ref<IRkDataFile> file;
    EXPORTED(RkAllocDataFile)(file);
  } catch (const Exception& error) {
    std::cout << "caught: " << error.what() << '\n';
  }
}

void LeaveDatabaseOpen(std::string_view file_name) {
  EXPORTED(RkDBInitialize)(file_name);
  EXPORTED(RkDBInitialize)("");
  EXPORTED(RkAllocBitArray)(bits);
  bits->SetRange(5, 100'000, true);
  EXPORTED(RkDBCreate)(file_name, {}, database);
  database->ExecuteQuery("CREATE TABLE T (Name STRING)", false);
  database->ExecuteQuery("CREATE STRING INDEX Names ON T FIELD Name", false);
  database->ExecuteQuery("INSERT INTO T VALUES ('last words')", false);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  const std::string_view task = argv[1];
  if (task == "load-on-another-thread") {
    std::thread(Load).join();
  } else {
    Load();
  }
  logger = MakeRef<Printer>();
  if (EXPORTED(Rk_SetInternalPtr2)(&logger, GetMemoryManager().GetMem) != &logger) return 1;
  if (task == "leave-open") {
    LeaveDatabaseOpen(argv[2]);
  } else {
    Greet();
  }
  dlclose(library);
  return 42;
}
