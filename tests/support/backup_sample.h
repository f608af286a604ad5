#pragma once
// A field-service data set for backup tests and benchmarks, and a field-by-field comparison of two.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "core/backup/backup_data.h"
#include "core/backup/database_replacement.h"
#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::test {

// A profile, groups of about ten, `people` people (every member kind used, texts with escapes), duty links,
// three meeting times a week and their assignments for every week of `years` years starting `firstDay`,
// unavailability and one circuit overseer visit a half-year with every plan filled.
core::backup::BackupData SampleBackup(int people, int years, Date firstDay);

// An owner of the database at `path` that replaces it as the application's provider does: the gate reserved
// for this thread and every kept handle dropped while the work runs, the new database opened by `openNew`.
core::backup::DatabaseOwner ReservingOwner(const std::filesystem::path& path,
                                           core::backup::DatabaseOwner::OpenNew openNew);

// The display names of the people stored in the database at `path`, opened with the test key.
std::vector<std::string> StoredPeopleNames(const std::filesystem::path& path);

template <class T>
struct IsListOfRecords : std::false_type {};
template <class T>
struct IsListOfRecords<List<T>> : std::bool_constant<kIsReflected<T>> {};
template <class T>
struct IsOptionalRecord : std::false_type {};
template <class T>
struct IsOptionalRecord<std::optional<T>> : std::bool_constant<kIsReflected<T>> {};

// Expects every member of two records equal, naming the path of the first difference.
template <class E>
void ExpectSameFields(const E& a, const E& b, const std::string& path) {
    ForEachField<E>([&](std::string_view name, auto member) {
        using V = std::remove_cvref_t<decltype(a.*member)>;
        std::string here = path + "." + std::string(name);
        if constexpr (IsListOfRecords<V>::value) {
            ASSERT_EQ((a.*member).size(), (b.*member).size()) << here;
            for (std::size_t i = 0; i < (a.*member).size(); ++i)
                ExpectSameFields((a.*member)[i], (b.*member)[i], here + "[" + std::to_string(i) + "]");
        } else if constexpr (IsOptionalRecord<V>::value) {
            ASSERT_EQ((a.*member).has_value(), (b.*member).has_value()) << here;
            if (a.*member) ExpectSameFields(*(a.*member), *(b.*member), here);
        } else {
            EXPECT_TRUE(a.*member == b.*member) << here;
        }
    });
}

}  // namespace tavrel::test
