#pragma once
// Reading a chosen text file whole: UTF-8 unless a byte-order mark names UTF-16 or UTF-32 (either byte
// order), which is decoded; a byte-order mark is dropped. The result is UTF-8, checked by the reader as any
// UTF-8 file.
#include <QString>
#include <cstdint>
#include <string>

namespace tavrel::app::people {

// FormatError when the file cannot be read, is larger than `maxBytes` or is broken UTF-16 or UTF-32.
std::string ReadTextFileAsUtf8(const QString& path, std::int64_t maxBytes);

}  // namespace tavrel::app::people
