#pragma once
// The people in alphabetical order, one numbered row each with group and phone (and on request privilege and
// pioneer labels), split into pages ahead of writing by a height budget per page.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/entities/people.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class PeopleListPrinter final {
public:
    PeopleListPrinter() = delete;

    static constexpr std::string_view kTitle = "People";
    // Heights in points: the budgets of the first and later pages, the column heads on every page, and a row
    // of n estimated lines is kRowBase + kLineHeight * n.
    static constexpr double kFirstBudget = 683;
    static constexpr double kLaterBudget = 735;
    static constexpr double kTableStart = 28;
    static constexpr double kRowBase = 9;
    static constexpr double kLineHeight = 13;

    using Page = std::vector<const entities::Person*>;
    // Pages in order; a row that would pass the budget starts a new page unless the page is still empty; one
    // empty page when there is nobody.
    static std::vector<Page> Paginate(const std::vector<const entities::Person*>& people,
                                      const std::unordered_map<Guid, std::string>& groupNames, bool showPrivileges);

    // Reads all people, then all groups. Idle people only with includeInactive; removed people never.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, bool showPrivileges,
                                 bool includeInactive);
};

}  // namespace tavrel::core::printing
