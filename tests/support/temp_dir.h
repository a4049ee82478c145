// A fresh, empty folder under the system's temporary folder, portable to
// Windows: the name is random rather than the process id, which Wine hands
// out again soon after a process ends.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace plimko::testing {

inline std::filesystem::path make_temp_dir(const std::string& prefix) {
  std::random_device entropy;
  std::mt19937_64 random((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir = base / (prefix + std::to_string(random()));
    // create_directory is false when the folder was there already.
    if (std::filesystem::create_directory(dir)) return dir;
  }
  throw std::runtime_error("cannot make a temporary folder under " + base.string());
}

}  // namespace plimko::testing
