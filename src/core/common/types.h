#pragma once
// Property kinds shared by every entity.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"

namespace tavrel {

// Text that may be absent; absent and empty are different values.
using Text = std::optional<std::string>;

template <class T>
using Optional = std::optional<T>;

// An ordered list that is created empty; a payload or document may still set it absent (IsNull).
template <class T>
class List : public std::vector<T> {
public:
    using std::vector<T>::vector;
    List() = default;
    List(std::vector<T> v) : std::vector<T>(std::move(v)) {}
    static List Null() {
        List l;
        l.isNull_ = true;
        return l;
    }
    bool IsNull() const { return isNull_; }
    void SetNull(bool isNull) {
        isNull_ = isNull;
        if (isNull) this->clear();
    }
    friend bool operator==(const List& a, const List& b) {
        return a.isNull_ == b.isNull_ && static_cast<const std::vector<T>&>(a) == static_cast<const std::vector<T>&>(b);
    }

private:
    bool isNull_ = false;
};

// A byte block that may be absent; absent and empty are different values.
using Bytes = std::optional<std::vector<std::uint8_t>>;

// A map from text to 32-bit integer that keeps its insertion order; may be absent.
class IntMap {
public:
    using Entry = std::pair<std::string, std::int32_t>;
    IntMap() = default;
    IntMap(std::initializer_list<Entry> entries) : entries_(entries) {}
    static IntMap Null() {
        IntMap m;
        m.isNull_ = true;
        return m;
    }
    bool IsNull() const { return isNull_; }
    void SetNull(bool isNull) {
        isNull_ = isNull;
        if (isNull) entries_.clear();
    }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::optional<std::int32_t> Find(const std::string& key) const {
        for (const auto& [k, v] : entries_)
            if (k == key) return v;
        return std::nullopt;
    }
    void Set(const std::string& key, std::int32_t value) {
        for (auto& [k, v] : entries_)
            if (k == key) {
                v = value;
                return;
            }
        entries_.emplace_back(key, value);
        isNull_ = false;
    }
    bool Remove(const std::string& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    std::size_t Size() const { return entries_.size(); }
    friend bool operator==(const IntMap&, const IntMap&) = default;

private:
    std::vector<Entry> entries_;
    bool isNull_ = false;
};

// True when the text is absent, empty or white space only.
bool IsBlank(const Text& text);
bool IsBlank(std::string_view text);
// The text without leading and trailing Unicode white space.
std::string Trim(std::string_view text);
// The same part of the text, without a copy.
std::string_view TrimmedView(std::string_view text);

}  // namespace tavrel
