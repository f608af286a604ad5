#pragma once
// The people search's test and its fast form over a list of names: the form texts are compared in
// (SearchKey), and NameSearch, which finds the names holding a typed text, narrowing from the previous
// text's matches as the text grows, and tells the one person a text chooses.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::core::people {

// The text case folded and composed (NFC), so that canonically equal texts (an accent typed as one
// character or as a letter and a combining mark) give the same key.
std::u16string SearchKey(std::string_view text);

// Finds names by part of the name, as ContainsIgnoringCase does.
class NameSearch {
public:
    NameSearch() = default;
    explicit NameSearch(const std::vector<std::string>& names);

    std::size_t Size() const { return keys_.size(); }
    // The indexes of the names holding the text (trimmed), in order: every name for a blank text.
    const std::vector<std::size_t>& Matching(std::string_view text);
    // The one name holding the text; else, of several, the one whose whole name is the text ("Anna Berg"
    // beside "Anna Bergmann"); none when the text is blank, holds in no name or leaves two alike.
    std::optional<std::size_t> ChosenBy(std::string_view text);

private:
    std::vector<std::u16string> keys_;
    std::u16string lastKey_;
    bool searched_ = false;
    std::vector<std::size_t> matching_;  // those of lastKey_
};

}  // namespace tavrel::core::people
