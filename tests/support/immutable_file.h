#pragma once
// A file that no one may change, rename over or delete while this lives, root included (the file system's
// immutable flag): a real refusal of the system for a test that runs as root.
#include <filesystem>

namespace tavrel::test {

class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path file);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    // False where the file system or the process cannot set the flag (the test then skips).
    bool Held() const { return held_; }

private:
    std::filesystem::path file_;
    bool held_ = false;
};

}  // namespace tavrel::test
