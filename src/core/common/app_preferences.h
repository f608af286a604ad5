#pragma once
// Text preferences by key, kept by the application (its settings store); library code may be given none.
#include <string>
#include <string_view>

namespace tavrel {

class IAppPreferences {
public:
    virtual ~IAppPreferences() = default;
    // The stored text, or the default when nothing is stored under the key.
    virtual std::string Get(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual void Set(std::string_view key, std::string_view value) = 0;
};

}  // namespace tavrel
