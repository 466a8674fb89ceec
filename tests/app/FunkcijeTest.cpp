#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Funkcije.h"
#include "core/Exception.h"

namespace selvane {
namespace {

// Sets the temporary directory variables for one test and puts them back afterwards.
class TempEnvironment {
 public:
  TempEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~TempEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }
  void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

 private:
  static constexpr const char* kNames[] = {"TMPDIR", "TMP", "TEMP", "TEMPDIR"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(TempDirectory, EndsWithOneSeparator) {
  const std::string base = std::filesystem::temp_directory_path().string();
  const std::string dir = base + "/selvane-temp-test";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* variable;  // nullptr: none set
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"TMPDIR", dir, dir + "/"}, {"TMPDIR", dir + "/", dir + "/"}, {"TMP", dir, dir + "/"},
      {"TEMP", dir, dir + "/"},   {"TMPDIR", "", "/tmp/"},          {nullptr, "", "/tmp/"},
  };
  for (const Case& c : cases) {
    TempEnvironment environment;
    if (c.variable) environment.Set(c.variable, c.value);
    EXPECT_EQ(TempDirectory(), c.expected) << (c.variable ? c.variable : "none") << "=" << c.value;
  }
  {
    // TMPDIR is asked first.
    TempEnvironment environment;
    environment.Set("TMPDIR", dir);
    environment.Set("TMP", "/var");
    EXPECT_EQ(TempDirectory(), dir + "/");
  }
  std::filesystem::remove(dir);
}

TEST(TempDirectory, AMissingDirectoryIsAClearError) {
  TempEnvironment environment;
  environment.Set("TMPDIR", "/selvane/no/such/dir");
  try {
    TempDirectory();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Začasna mapa '/selvane/no/such/dir' ne obstaja.");
  }
}

}  // namespace
}  // namespace selvane
