#pragma once
// What the visit programme and the week agenda share: the visits of a range, their days, their headings,
// the host of a slot, and the tables whose rows are grouped by date with alternate groups shaded.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/entities/events.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"

namespace tavrel::core::printing::visit_report {

inline constexpr std::string_view kKingdomHallLabel = "Kingdom Hall";
inline constexpr double kBudget = 730;

using People = std::unordered_map<Guid, const entities::Person*>;

People PeopleById(const std::vector<entities::Person>& people);
// The visits (type 4) that share a day with from..to, by start date; ties keep the store's order.
std::vector<const entities::RidedorudureEvent*> VisitsIn(const std::vector<entities::RidedorudureEvent>& events,
                                                         Date from, Date to);
// StartDate through the inclusive end; none when the end lies before the start.
std::vector<Date> VisitDays(const entities::RidedorudureEvent& visit);
// Start date (range separator and end when they differ), then the overseer's and the spouse's names.
std::string HeadingText(const entities::RidedorudureEvent& visit);
std::string HallAddress(const std::optional<entities::RidedorudureProfile>& profile);
std::string ProfileName(const std::optional<entities::RidedorudureProfile>& profile);

// The text of a range without visits, and the title block of the first page.
std::string NoVisitText(std::string_view title);
std::string HeaderBlock(std::string_view title, const std::optional<entities::RidedorudureProfile>& profile);

struct Host {
    std::string Name, Address;
};
// The Kingdom Hall with its address, else the person with the id (name as printed, address trimmed).
Host HostOf(const Optional<Guid>& hostId, bool kingdomHall, const People& people, std::string_view hallAddress);
std::string NameOf(const Optional<Guid>& id, const People& people);

// Writes rows grouped by date: the first row of a group opens with a date cell spanning the group.
class GroupedRows {
public:
    explicit GroupedRows(std::string& out) : out_(out) {}
    // Opens a row of `date`, whose group holds `groupSize` rows when it starts here.
    void Open(Date date, int groupSize);

private:
    std::string& out_;
    std::optional<Date> last_;
    bool shaded_ = false;
};

// The number of consecutive items from i on with the same date.
template <class Rows>
int GroupSize(const Rows& rows, std::size_t i) {
    std::size_t j = i;
    while (j < rows.size() && rows[j].Day == rows[i].Day) ++j;
    return static_cast<int>(j - i);
}

inline constexpr std::string_view kCss =
    ".header{margin-bottom:8pt}"
    ".vhead{font-size:11pt;line-height:14pt;font-weight:bold;color:#297552;margin:6pt 0 0;padding-bottom:2pt;"
    "border-bottom:1pt solid #297552}"
    ".caption{font-weight:bold;margin:6pt 0 2pt}"
    ".notice{color:#666;font-style:italic;padding:3pt 0}"
    "tr.shade td{background:#f1f6f3}"
    "tr.gs td{border-top:0.5pt solid #999}";

}  // namespace tavrel::core::printing::visit_report
