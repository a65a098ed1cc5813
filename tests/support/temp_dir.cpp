/*
 * Makes uniquely named temporary folders and moves whole files as raw bytes.
 */
#include "support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace rkdb {

TempDir::TempDir() {
  std::string name = std::filesystem::temp_directory_path() / "rkdb-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so name is the real folder afterwards.
  if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
  path_ = name;
}

TempDir::~TempDir() {
  // A throw from remove_all here would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::string& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

void WriteWholeFile(const std::string& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace rkdb
