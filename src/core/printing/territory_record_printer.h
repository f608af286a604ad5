#pragma once
// The territory assignment record: a ruled form of 18 rows a page, one row per territory in number order with
// its last completion and its four latest assignments, the pages filled up with empty rows to complete by hand.
#include <string>
#include <string_view>

#include "core/common/clock.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class TerritoryRecordPrinter final {
public:
    TerritoryRecordPrinter() = delete;

    static constexpr std::string_view kTitle = "Territory assignment record";
    static constexpr int kRowsPerPage = 18;
    static constexpr int kSlotsPerRow = 4;

    // Reads all territories, all territory assignments, then all people. The service year shown is that of the
    // clock's today, read once.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, const IClock& clock);
};

}  // namespace tavrel::core::printing
