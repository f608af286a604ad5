#pragma once
// Entities kept whole as one JSON document in a column (the companion-app settings, the e-mail templates):
// the repository's shared options give camel-case member names in declaration order, absent values as null.
#include <string>

#include "core/common/entity_json.h"
#include "core/common/types.h"

namespace tavrel::core::storage {

inline const json::Options& StoredDocumentOptions() {
    static const json::Options options{json::MemberNames::CamelCase, nullptr};
    return options;
}

template <class T>
    requires kIsReflected<T>
std::string WriteStoredDocument(const T& value) {
    auto bytes = json::Serialize(value, StoredDocumentOptions());
    return std::string(bytes.begin(), bytes.end());
}

// A document that is missing, blank, the literal null or unreadable gives a new T with its defaults; members
// the text does not name keep their defaults. A damaged document never fails the read.
template <class T>
    requires kIsReflected<T>
T ReadStoredDocument(const Text& stored) {
    if (IsBlank(stored)) return T{};
    try {
        if (auto value = json::Deserialize<T>(json::AsBytes(*stored), StoredDocumentOptions())) return *value;
    } catch (const FormatError&) {
    } catch (const ArgumentError&) {
    }
    return T{};
}

}  // namespace tavrel::core::storage
