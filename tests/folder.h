#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testing_fixture {

// A folder of the test's own under the system's temporary folder, gone when the test ends.
struct Folder {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("placesim-" + std::to_string(getpid()) + "-" +
       testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
       testing::UnitTest::GetInstance()->current_test_info()->name());

  // made: whether the folder is there at the start, or left for the test to create.
  explicit Folder(bool made = true) {
    std::filesystem::remove_all(dir);
    if (made) std::filesystem::create_directories(dir);
  }
  ~Folder() { std::filesystem::remove_all(dir); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string Path(std::string_view name = {}) const { return (dir / name).string(); }
  std::string Read(std::string_view name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace testing_fixture
