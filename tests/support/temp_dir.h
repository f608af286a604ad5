#pragma once
// A fresh temporary folder per test, removed with everything in it when the object goes.
#include <filesystem>
#include <map>
#include <string>

namespace tavrel::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The bytes of each file in a folder, by name.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder);

}  // namespace tavrel::test
