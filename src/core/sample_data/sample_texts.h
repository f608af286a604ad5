#pragma once
// The fixed texts the sample seeding run writes. They are part of the sample data's identity (stored rows and
// printed sheets depend on them), so once sample data exist they never change.
#include <array>
#include <string_view>

namespace tavrel::core::sample_data::texts {

inline constexpr std::string_view kKingdomHallAddress = "6200 Mintaváros, Fő utca 1.";
inline constexpr std::string_view kCircuitOverseerName = "Balogh Tamás";

// Between family and given name, between the two digit groups of a phone number, and between a street and its
// house number.
inline constexpr std::string_view kSeparator = " ";
inline constexpr std::string_view kMobilePrefix = "+36 30 ";
inline constexpr std::string_view kLandlinePrefix = "+36 76 ";
inline constexpr std::string_view kContactMobilePrefix = "+36 20 ";
inline constexpr std::string_view kShortNumberFormat = "{:03}";
inline constexpr std::string_view kLongNumberFormat = "{:04}";
inline constexpr std::string_view kPostalPrefix = "6";
inline constexpr std::string_view kAddressInfix = " Mintaváros, ";
inline constexpr std::string_view kAddressSuffix = ".";
inline constexpr std::string_view kSampleNote = "Sample person for trying out the program.";
inline constexpr std::string_view kElderNote = "Serves on the body of elders.";
inline constexpr std::string_view kEmailPrefix = "sample";
inline constexpr std::string_view kEmailSuffix = "@example.com";
inline constexpr std::string_view kRelationshipOdd = "Spouse";
inline constexpr std::string_view kRelationshipEven = "Parent";
inline constexpr std::string_view kAbsenceReason1 = "Holiday";
inline constexpr std::string_view kAbsenceReason2 = "Hospital stay";

inline constexpr std::array<std::string_view, 15> kOutlineTitles = {
    "Where Can We Find Lasting Peace?", "Is There Hope for the Earth?",
    "Why Kindness Matters Today",       "Finding Joy in Giving",
    "What Makes a Family Strong",       "Coping With Anxiety",
    "Learning From Creation",           "The Value of True Friendship",
    "Honesty in a Dishonest World",     "Using Our Time Wisely",
    "Comfort for Those Who Mourn",      "Keeping Our Balance in Hard Times",
    "Raising Children With Love",       "Why We Can Trust the Future",
    "A Life With Real Purpose",
};

inline constexpr std::string_view kCityArea = "Mintaváros";
// A 1 by 1 pixel PNG, in standard Base64.
inline constexpr std::string_view kMapImageBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
inline constexpr std::string_view kMapImageFileName = "sample-map.png";

inline constexpr std::string_view kVisitTitle = "Circuit overseer's visit";
inline constexpr std::string_view kThirdEventTitle = "Ridedorudure cleaning day";
inline constexpr std::array<std::string_view, 4> kNoticeTitles = {
    "Accounts report",
    "Cleaning of the Kingdom Hall",
    "Theocratic ministry school schedule",
    "Convention invitations have arrived",
};
inline constexpr std::string_view kTopic1Title = "Keeping the hall tidy";
inline constexpr std::string_view kTopic1Description =
    "How each of us can help to keep the hall clean and orderly.";
inline constexpr std::string_view kTopic2Title = "Preaching in the cold season";

// The summary: each piece is followed by its value, the last by the demonstration text.
inline constexpr std::array<std::string_view, 10> kSummaryPieces = {
    "Sample data is ready.\nPeople: ", "\nService groups: ",        "\nTerritories: ",
    "\nMidweek meetings assigned: ",   "\nField service reports: ", "\nField service assignments: ",
    "\nMeeting attendance: ",          "\nMeeting tasks: ",         "\nPublic talks added: ",
    "\nDemonstration talks: ",
};

}  // namespace tavrel::core::sample_data::texts
