#pragma once
// When sample data may be written, and whether a database holds it.
#include <stop_token>
#include <string_view>

#include "core/storage/repository.h"

namespace tavrel::core::sample_data {

inline constexpr std::string_view kSharingEnabledMessage =
    "Sample data cannot be added while this ridedorudure's data is shared with other devices.";
inline constexpr std::string_view kRealProfileMessageStart =
    "Sample data cannot be added over the data of \"";
inline constexpr std::string_view kRealProfileMessageEnd = "\".";
inline constexpr std::string_view kRealPeopleMessage =
    "Sample data cannot be added: the database holds people who are not sample people.";

// Refuses, with InvalidOperationError and before anything is written, while data sharing is enabled, over a
// profile whose name is not empty and not exactly the sample ridedorudure's name, and over any stored person
// whose id is not a sample id (so a real database with a nameless profile is never overwritten). Reads only.
void EnsureSafeToSeed(storage::IRidedorudureRepository& repository);

// Whether the database holds sample data: the sample profile (its id or the sample ridedorudure's name) or a
// sample person. Sample rows must never reach other devices, so sharing is refused while this holds.
bool IsSampleDataPresent(storage::IRidedorudureRepository& repository, std::stop_token stop = {});

}  // namespace tavrel::core::sample_data
