#pragma once
// A temporary folder removed with its content at the end of a test.

#include <filesystem>
#include <string>

namespace tavrinex::testing {

// A fresh folder under the test run's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes `bytes` to a file in the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    // Writes `bytes` to any file, replacing it in place.
    static void writeAt(const std::filesystem::path& file, const std::string& bytes);
    // The file's bytes ("" when it cannot be read).
    static std::string read(const std::filesystem::path& file);

  private:
    std::filesystem::path path_;
};

}  // namespace tavrinex::testing
