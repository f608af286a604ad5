#pragma once
// Small texts kept across runs by key (the application serves it over its settings store).
#include <string>
#include <string_view>

#include "core/common/types.h"

namespace tavrel::core::storage {

class IAppPreferences {
public:
    // A guarded text as one read of the stored texts found it.
    struct TrustedText {
        Text Value;            // set only when no other user can have written what was read
        bool Present = false;  // the key is there, trusted or not
    };

    virtual ~IAppPreferences() = default;
    // The text stored under the key, or the default when the key has none.
    virtual Text Get(std::string_view key, const Text& defaultValue) const = 0;
    // Stores the text under the key, replacing an earlier one; whether the stored texts now hold it.
    virtual bool Set(std::string_view key, std::string_view value) = 0;
    // Removes the key's value; whether the stored texts are now without it.
    virtual bool Remove(std::string_view key) = 0;
    // Whether no other user can have written the stored texts: a text that decides what is trusted (a key, an
    // address to fetch) is taken only then.
    virtual bool OnlyThisUserCanWrite() const = 0;
    // The text under the key, judged and read in one: a store whose texts could change between a check and a
    // read judges the very texts it reads. This default suits a store no other user can reach.
    virtual TrustedText GetTrusted(std::string_view key) const {
        Text value = Get(key, std::nullopt);
        const bool present = value.has_value();
        return {OnlyThisUserCanWrite() ? std::move(value) : std::nullopt, present};
    }
};

}  // namespace tavrel::core::storage
