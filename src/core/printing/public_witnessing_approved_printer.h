#pragma once
// The list of the active people approved for public witnessing: names in alphabetical order, four to a row,
// with the count and the printing date under the title; rows are split into pages ahead of writing.
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/duties.h"
#include "core/entities/people.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

struct PublicWitnessingInput {
    std::vector<entities::Person> People;
    std::vector<entities::DutyType> DutyTypes;
    std::vector<entities::PersonDutyTypeAssignment> Links;
};

class PublicWitnessingApprovedPrinter final {
public:
    PublicWitnessingApprovedPrinter() = delete;

    static constexpr int kPerRow = 4;
    // The room of a name in its cell: a quarter of the A4 portrait width inside the margins, less the cell's
    // padding and border, at the body's letter size.
    static constexpr double kNameWidth = 118;
    static constexpr double kNameFont = 8.5;
    static constexpr double kFirstBudget = 695;
    static constexpr double kLaterBudget = 735;
    static constexpr std::string_view kTitle = "Approved for public witnessing";
    static constexpr std::string_view kNoDataText = "Nobody is approved for public witnessing.";

    // A page is its slots in reading order, kPerRow to a row; null fills the last row.
    using Page = std::vector<const entities::Person*>;
    static std::vector<Page> Paginate(const std::vector<const entities::Person*>& people);

    // Reads people, duty types and the person-to-duty links, in this order.
    static PublicWitnessingInput Read(storage::IRidedorudureRepository& repository, std::stop_token stop = {});
    static std::string BuildHtml(const PublicWitnessingInput& input, Date today);
};

}  // namespace tavrel::core::printing
