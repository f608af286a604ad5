#pragma once
// Removes the sample ridedorudure and the demonstration talks in one transaction.
#include <stop_token>

#include "core/storage/repository.h"

namespace tavrel::core::sample_data {

// In one transaction on one connection (the gate is held throughout): deletes every row whose id is a sample
// id, the field-service occurrences and weekend talks that name a sample person or demonstration speaker (each
// tombstoned under its stored key), and the cleaning rows of the sample groups; drops the pending outbox
// entries of the keys it removed and of every key that is or starts with a sample id, so no sample row and
// none of these date-keyed deletes ever reaches another device (the tombstones stay); then tombstones the
// three sample meeting times, the 20 demonstration speakers and the 13 demonstration ridedorudures whether or
// not they were stored. Returns the number of rows the deletes removed. Any failure or cancellation leaves the
// database exactly as it was. No guard: it runs whatever the sharing configuration and the profile hold.
int PurgeSampleData(storage::SqliteRidedorudureRepository& repository, std::stop_token stop = {});

}  // namespace tavrel::core::sample_data
