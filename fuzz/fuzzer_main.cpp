// The libFuzzer program: rkdb_fuzz --target=NAME CORPUS_FOLDER [libFuzzer's options]
// It first writes the target's seeds into the folder. Files in its place are each run once.
#include <cstdint>
#include <filesystem>

#include "platform/format.h"
#include "support/temp_dir.h"
#include "target.h"

namespace {

constexpr std::string_view kTargetOption = "--target=";

const rkdb::FuzzTarget* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace rkdb;
  const std::vector<std::string_view> args(*argv, *argv + *argc);
  Require(args.size() > 2 && args[1].starts_with(kTargetOption),
          "the arguments are --target=NAME and a folder or files");
  target = &StartTarget(args[1].substr(kTargetOption.size()));
  if (!std::filesystem::is_directory(args[2])) return 0;
  int number = 0;
  for (const std::string& seed : target->make_seeds()) {
    WriteWholeFile(Format("%s/seed-%d", args[2], ++number), seed);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rkdb::RunInput(*target, {reinterpret_cast<const char*>(data), size});
  return 0;
}
