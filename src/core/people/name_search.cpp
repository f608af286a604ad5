#include "core/people/name_search.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <numeric>

#include "core/common/types.h"

namespace tavrel::core::people {

namespace {

std::u16string ToU16(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()),
                          static_cast<std::size_t>(s.length()));
}

}  // namespace

std::u16string SearchKey(std::string_view text) {
    // Most names are ASCII: their fold is their lower case, and they are composed already.
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::u16string key(text.size(), u'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            key[i] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return key;
    }
    // Decomposed before the fold and composed after it: the fold of a composed letter can differ from the
    // fold of its parts (canonical caseless matching).
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    if (U_FAILURE(status)) return ToU16(s.foldCase());
    icu::UnicodeString folded = nfd->normalize(s, status).foldCase();
    icu::UnicodeString composed = nfc->normalize(folded, status);
    return ToU16(U_SUCCESS(status) ? composed : folded);
}

NameSearch::NameSearch(const std::vector<std::string>& names) {
    keys_.reserve(names.size());
    for (const std::string& name : names) keys_.push_back(SearchKey(name));
}

const std::vector<std::size_t>& NameSearch::Matching(std::string_view text) {
    const std::u16string key = SearchKey(TrimmedView(text));
    if (searched_ && key == lastKey_) return matching_;
    // A text that holds the previous one is held only by names that held that one.
    const bool narrows = searched_ && key.find(lastKey_) != std::u16string::npos;
    std::vector<std::size_t> found;
    if (key.empty()) {
        found.resize(keys_.size());
        std::iota(found.begin(), found.end(), std::size_t{0});
    } else if (narrows) {
        for (std::size_t i : matching_)
            if (keys_[i].find(key) != std::u16string::npos) found.push_back(i);
    } else {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i].find(key) != std::u16string::npos) found.push_back(i);
    }
    matching_ = std::move(found);
    lastKey_ = key;
    searched_ = true;
    return matching_;
}

std::optional<std::size_t> NameSearch::ChosenBy(std::string_view text) {
    if (TrimmedView(text).empty()) return std::nullopt;
    const std::vector<std::size_t>& found = Matching(text);
    if (found.size() == 1) return found.front();
    std::optional<std::size_t> whole;
    for (std::size_t i : found)
        if (keys_[i] == lastKey_) {
            if (whole) return std::nullopt;  // two of that name: neither is meant more than the other
            whole = i;
        }
    return whole;
}

}  // namespace tavrel::core::people
