// The territories, territory addresses and assignment-history CSV files, on the one CSV layer.
#include <array>

#include "core/interchange/csv_aliases.h"
#include "core/interchange/people_interchange.h"
#include "core/interchange/record_text.h"
#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

namespace shared = interchange::aliases;
using interchange::CsvRow;
using interchange::CsvUtil;
using interchange::detail::AppendLine;
using interchange::detail::ReadText;
using interchange::detail::ReadValue;
// N has to equal the number of names given: more names than N do not compile, while fewer do and
// leave empty names at the end.
template <std::size_t N>
using Names = std::array<std::string_view, N>;

// Territories file. The fourth number name is the territories' entity type; the first names of the city,
// category and assignment-type columns and the link names are the territories table's column names.
constexpr Names<4> kNumber{"Number", "TerritoryNumber", "Territory Number", "Territory"};
// Other lists take names from this one by index: kLocality uses [2], "City". Insert or reorder
// names only together with those uses; kNumber, kName and kNotes are shared in the same way.
constexpr Names<4> kCityArea{"CityArea", "City Area", "City", "Area"};
constexpr Names<2> kCategory{"Category", "Territory Category"};
constexpr Names<4> kName{"TerritoryName", "Territory Name", "Name", "Title"};
constexpr Names<3> kAssignmentType{"AssignmentType", "Assignment Type", "Type"};
constexpr Names<3> kNotes{shared::Notes[0], "Territory Notes", shared::Notes[1]};
constexpr Names<1> kLink1{"Link1"};
constexpr Names<1> kLink2{"Link2"};
constexpr Names<3> kPoints{"PointsText", "Boundary", "Coordinates"};
// WriteTerritoriesCsv puts its values in this order, so the two change together. Each heading also
// has to be among the names of its column above, as "Name" is in kName, or a written column would
// not be found again on reading.
constexpr std::string_view kTerritoriesHeader =
    "Number,CityArea,Category,Name,AssignmentType,Notes,Link1,Link2,PointsText";

// Addresses file. Its number names but the first are the territories file's; that file's first number name
// is the house number here.
constexpr Names<4> kAddressTerritory{"Territory No", kNumber[2], kNumber[3], kNumber[1]};
constexpr Names<2> kWholeAddress{shared::Address[0], "Full Address"};
constexpr Names<3> kStreet{"Street", "Street Name", "Road"};
constexpr Names<2> kHouseNumber{kNumber[0], "House Number"};
constexpr Names<3> kNumberSuffix{"Suffix", "Number Suffix", "Unit"};
constexpr Names<2> kLocality{"Locality", kCityArea[2]};
constexpr Names<2> kStatus{"Status", "Address Status"};
constexpr Names<3> kAddressNotes{kNotes[0], kNotes[2], "Address Notes"};
// Only the whole address is written; the street, house number, suffix and locality columns exist
// for reading.
constexpr std::string_view kAddressesHeader = "TerritoryNumber,Address,Status,Notes";

// Assignments file. The second person name is the people's entity type.
constexpr Names<5> kAssignmentTerritory{kAddressTerritory[0], kNumber[0], kNumber[2], kNumber[3], kNumber[1]};
// "Name" can mean the person here because this file has no column for a territory's name.
constexpr Names<4> kPersonName{"PersonName", shared::LamPerson[0], shared::DisplayName[6], kName[2]};
constexpr Names<4> kDateOut{"DateOut", "Date Out", "Checked Out", "Out"};
constexpr Names<4> kDateReturned{"DateReturned", "Date Returned", "Returned", "In"};
constexpr std::string_view kAssignmentsHeader = "TerritoryNumber,PersonName,DateOut,DateReturned";

using interchange::CsvAliases;
using interchange::CsvLayout;
using interchange::CsvNeededColumn;

// Holds every name list that ParseTerritoriesCsv reads. A new column needs a place here and in the
// reader, the header line, the writer and the record's field list.
constexpr std::array<CsvAliases, 9> kTerritoryColumns{kNumber, kCityArea, kCategory, kName,  kAssignmentType,
                                                      kNotes,  kLink1,    kLink2,    kPoints};
constexpr std::array<CsvAliases, 1> kTerritoryNumbers{kNumber};
constexpr std::array<CsvNeededColumn, 1> kTerritoryNeeded{{{"territory number", kTerritoryNumbers}}};
constexpr CsvLayout kTerritoriesLayout{kTerritoryColumns, kTerritoryNeeded};

constexpr std::array<CsvAliases, 8> kAddressColumns{kAddressTerritory, kWholeAddress, kStreet, kHouseNumber,
                                                    kNumberSuffix,     kLocality,     kStatus, kAddressNotes};
constexpr std::array<CsvAliases, 1> kAddressTerritories{kAddressTerritory};
// These five lists form one requirement, since ComposeAddress can make an address from any one of
// them. A further part read there belongs here as well.
constexpr std::array<CsvAliases, 5> kAddressParts{kWholeAddress, kStreet, kHouseNumber, kNumberSuffix,
                                                  kLocality};
constexpr std::array<CsvNeededColumn, 2> kAddressNeeded{
    {{"territory number", kAddressTerritories}, {"address", kAddressParts}}};
constexpr CsvLayout kAddressesLayout{kAddressColumns, kAddressNeeded};

constexpr std::array<CsvAliases, 4> kAssignmentColumns{kAssignmentTerritory, kPersonName, kDateOut,
                                                       kDateReturned};
constexpr std::array<CsvAliases, 1> kAssignmentTerritories{kAssignmentTerritory};
constexpr std::array<CsvAliases, 1> kPersonNames{kPersonName};
// ParseAssignmentsCsv drops a row that lacks either of these texts, so a file without one of the
// columns could give no records; the date columns are not required.
constexpr std::array<CsvNeededColumn, 2> kAssignmentNeeded{
    {{"territory number", kAssignmentTerritories}, {"person name", kPersonNames}}};
constexpr CsvLayout kAssignmentsLayout{kAssignmentColumns, kAssignmentNeeded};

std::string Header(std::string_view header) {
    std::string out(header);
    out += '\n';
    return out;
}

// Appends the piece after the separator, or alone when the text is still empty; nothing for an empty piece.
void Join(std::string& text, std::string_view separator, const std::string& piece) {
    // An empty piece brings no separator with it, so a missing part leaves no stray "/" or ", "
    // behind.
    if (piece.empty()) return;
    if (!text.empty()) text += separator;
    text += piece;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CsvTerritory& r) { return out << interchange::RecordText(r); }
std::ostream& operator<<(std::ostream& out, const CsvAddress& r) { return out << interchange::RecordText(r); }
std::ostream& operator<<(std::ostream& out, const CsvAssignment& r) { return out << interchange::RecordText(r); }

// The values follow the header's order, not the record's: the record declares PointsText before
// the links, while here it comes last.
std::string TerritoryInterchange::WriteTerritoriesCsv(const std::vector<CsvTerritory>& territories) {
    std::string out = Header(kTerritoriesHeader);
    for (const CsvTerritory& t : territories)
        AppendLine(out, {t.Number, t.CityArea, t.Category, t.Name, t.AssignmentType, t.Notes, t.Link1, t.Link2,
                         t.PointsText});
    return out;
}

std::vector<CsvTerritory> TerritoryInterchange::ParseTerritoriesCsv(std::string text) {
    std::vector<CsvTerritory> result;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text), kTerritoriesLayout)) {
        std::string number = ReadText(row, kNumber);
        // A row without a number is skipped without an error. Rows that repeat a number are not
        // merged; each gives its own record.
        if (number.empty()) continue;
        CsvTerritory t;
        t.Number = std::move(number);
        t.CityArea = ReadValue(row, kCityArea);
        t.Category = ReadValue(row, kCategory);
        t.Name = ReadValue(row, kName);
        t.AssignmentType = ReadValue(row, kAssignmentType);
        t.Notes = ReadValue(row, kNotes);
        // NormalizePoints gives "" for a blank cell or for brackets without a usable pair; NullIf
        // turns that into no value, so that the record holds no blank optional text.
        t.PointsText = CsvUtil::NullIf(NormalizePoints(ReadText(row, kPoints)));
        t.Link1 = ReadValue(row, kLink1);
        t.Link2 = ReadValue(row, kLink2);
        result.push_back(std::move(t));
    }
    return result;
}

std::string TerritoryInterchange::WriteAddressesCsv(const std::vector<CsvAddress>& addresses) {
    std::string out = Header(kAddressesHeader);
    for (const CsvAddress& a : addresses) AppendLine(out, {a.TerritoryNumber, a.Address, a.Status, a.Notes});
    return out;
}

std::string TerritoryInterchange::ComposeAddress(const CsvRow& row) {
    std::string whole = ReadText(row, kWholeAddress);
    // A whole address wins, and the separate parts are then not looked at.
    if (!whole.empty()) return whole;
    // Street "Main Street", number "12", suffix "A" and locality "Hill" give "Main Street 12/A,
    // Hill"; without the street the text starts at the number, as "12/A, Hill".
    std::string text = ReadText(row, kStreet);
    Join(text, " ", ReadText(row, kHouseNumber));
    Join(text, kNumberSuffixSeparator, ReadText(row, kNumberSuffix));
    Join(text, kLocalitySeparator, ReadText(row, kLocality));
    return text;
}

std::vector<CsvAddress> TerritoryInterchange::ParseAddressesCsv(std::string text) {
    std::vector<CsvAddress> result;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text), kAddressesLayout)) {
        std::string number = ReadText(row, kAddressTerritory);
        std::string address = ComposeAddress(row);
        if (number.empty() || address.empty()) continue;
        // Filled by position, in the order of TAVREL_FIELDS_CsvAddress. The first two are both
        // strings, so swapping them would still compile. The moves come after the checks for empty
        // texts, which need the values.
        result.push_back({std::move(number), std::move(address), ReadValue(row, kStatus),
                          ReadValue(row, kAddressNotes)});
    }
    return result;
}

// Takes the records as they stand: unlike the reader, it does not leave out one with an empty
// number or person.
std::string TerritoryInterchange::WriteAssignmentsCsv(const std::vector<CsvAssignment>& assignments) {
    std::string out = Header(kAssignmentsHeader);
    for (const CsvAssignment& a : assignments)
        AppendLine(out, {a.TerritoryNumber, a.PersonName, a.DateOut, a.DateReturned});
    return out;
}

std::vector<CsvAssignment> TerritoryInterchange::ParseAssignmentsCsv(std::string text) {
    std::vector<CsvAssignment> result;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text), kAssignmentsLayout)) {
        std::string number = ReadText(row, kAssignmentTerritory);
        std::string person = ReadText(row, kPersonName);
        // Number and person must both be present, while missing dates do not drop the row. Several
        // rows for one territory all stay, as a history needs them.
        if (number.empty() || person.empty()) continue;
        result.push_back({std::move(number), std::move(person), ReadValue(row, kDateOut),
                          ReadValue(row, kDateReturned)});
    }
    return result;
}

}  // namespace tavrel::core::territories
