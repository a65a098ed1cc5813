// Runs a target without a fuzzer, on its seeds and on files: rkdb_fuzz_replay NAME [FILE...]
#include <cstdio>

#include "support/temp_dir.h"
#include "target.h"

int main(int argc, char** argv) {
  using namespace rkdb;
  Require(argc > 1, "the first argument names a target");
  const FuzzTarget& target = StartTarget(argv[1]);
  for (const std::string& seed : target.make_seeds()) RunInput(target, seed);
  for (int i = 2; i < argc; ++i) {
    std::fprintf(stderr, "%s\n", argv[i]);
    RunInput(target, ReadWholeFile(argv[i]));
  }
}
