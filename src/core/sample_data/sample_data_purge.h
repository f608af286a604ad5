#pragma once
// Removes the sample ridedorudure and the demonstration talks in one transaction.
#include <stop_token>

#include "core/storage/repository.h"

namespace tavrel::core::sample_data {

// In one transaction on one connection (the gate is held throughout): deletes every row whose id is a sample
// id, the field-service occurrences and weekend talks that name a sample person or demonstration speaker
// (each tombstoned under its stored key) and the cleaning rows of the sample groups (the count returned);
// then, not counted, drops every queued change of a sample row (keys that are or start with a sample id, the
// reports and tasks of sample people, the sample boundary, the midweek meetings naming a sample person, the
// date-keyed deletes just queued, and every date-keyed delete queued while sample people were stored, as no
// sync ran then) so none ever reaches another device (the tombstones stay), with the sync state of those
// keys, deletes the grants, duty links, reports, tasks and map images of sample people and territories and
// the sample boundary, and takes the sample people off the midweek meetings, whose changes are then no longer
// queued; last it tombstones the three sample meeting times, the 20 demonstration speakers and the 13
// demonstration ridedorudures whether or not they were stored. Any failure or cancellation leaves the
// database exactly as it was. No guard: it runs whatever the sharing configuration and the profile hold.
int PurgeSampleData(storage::SqliteRidedorudureRepository& repository, std::stop_token stop = {});

}  // namespace tavrel::core::sample_data
