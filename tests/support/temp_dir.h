// A fresh folder under the system's temporary location, removed with everything in it when the
// object goes.
//
//   TempDir dir;
//   atomic_bytes(dir.path() / "x.json", "{}");
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace varn::testing {

class TempDir {
 public:
  TempDir() {
    // create_directory reports whether it made the folder, so a name already taken is never
    // shared with another test.
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "varnlo-test-";
      for (int i = 0; i < 8; ++i) name += kChars[pick(engine)];
      if (std::filesystem::create_directory(base / name)) {
        path_ = base / name;
        return;
      }
    }
    throw std::runtime_error("no free name for a temporary test folder");
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Names of the entries in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` as the whole file at `path`. A file that could not be opened or written whole
// (a full disk gives a short file) throws at once, naming the path, so the test fails here and
// not later on what the short file leads to.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    throw std::runtime_error("The test could not write " + std::to_string(bytes.size()) +
                             " bytes to " + path.string() + ".");
  }
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace varn::testing
