#pragma once
// The people of a large ridedorudure for the benchmarks: imports of at most 40,000 people each (a file holds at
// most 50,000 lines), an address each and ten groups.
#include <algorithm>
#include <functional>
#include <string>

#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/storage/repository.h"

namespace tavrel::bench {

// "Person 100000", "Person 100001", …: names all of one width.
inline std::string NumberedName(int i) { return "Person " + std::to_string(100000 + i); }

inline void ImportPeople(core::storage::IRidedorudureRepository& repository, int count,
                         const std::function<std::string(int)>& name = NumberedName) {
    for (int first = 0; first < count; first += 40000) {
        std::string csv = "Name,Address,Group\n";
        for (int i = first; i < std::min(count, first + 40000); ++i)
            csv += name(i) + ",Street " + std::to_string(i % 97 + 1) + " No " + std::to_string(i) + ",Group " +
                   std::to_string(i % 10 + 1) + "\n";
        core::interchange::PeopleImport::Apply(repository, csv, *SystemClock::Shared());
    }
}

}  // namespace tavrel::bench
