#pragma once
// Reading a chosen text file whole: UTF-8 unless a byte-order mark names UTF-16 or UTF-32 (either byte order);
// a UTF-8 mark is dropped and invalid sequences become U+FFFD. The result is UTF-8.
#include <QString>

#include <cstdint>
#include <string>

namespace tavrel::app::people {

// FormatError when the file cannot be read or is larger than `maxBytes`.
std::string ReadTextFileAsUtf8(const QString& path, std::int64_t maxBytes);

}  // namespace tavrel::app::people
