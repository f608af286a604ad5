#pragma once
// The column names under which the CSV readers look each value up, first match first. Several formats
// share texts; a shared text is spelled once and referenced, so the formats cannot drift apart.
// Some of these texts are also column names of the database schema or texts of other catalogues (noted).
#include <array>
#include <string_view>

namespace tavrel::core::interchange::aliases {

using std::string_view;
template <std::size_t N>
using Names = std::array<string_view, N>;

// People file.
inline constexpr Names<6> LastName{"LastName", "Last Name", "Surname", "FamilyName", "Family Name", "Nachname"};
inline constexpr Names<5> FirstName{"FirstName", "First Name", "GivenName", "Given Name", "Vorname"};
// The last is the usual German heading of a column of whole names written "family name, given name".
inline constexpr Names<8> DisplayName{"DisplayName", "Name",     "FullName",  "Display Name",
                                      "Known As",    "Nickname", "Publisher", "Name, Vorname"};
// The first is the third display-name alias: a file with only that column gives both names the same value.
inline constexpr Names<3> FullName{DisplayName[2], "Full Name", "Vollständiger Name"};
inline constexpr Names<3> Gender{"Gender", "Sex", "Geschlecht"};
inline constexpr Names<7> Phone{"Phone", "PhoneNumber", "Phone Number", "Telephone", "Home Phone", "Tel", "Telefon"};
// The third is the schema's column of a person's mobile number.
inline constexpr Names<7> Mobile{"Mobile", "Mobile Number", "MobilePhone", "Cell", "Mobile Phone", "Cell Phone",
                                 "Handy"};
inline constexpr Names<4> Email{"Email", "E-Mail", "Email Address", "Mail"};
inline constexpr Names<4> Address{"Address", "Street Address", "Anschrift", "Adresse"};
inline constexpr Names<6> Privilege{"Privilege", "Privileges", "Appointment", "Role", "Servant", "Vorrecht"};
// The third is a pioneer label of the printed lists.
inline constexpr Names<4> PioneerStatus{"PioneerStatus", "Pioneer Status", "Pioneer", "Pionier"};
inline constexpr Names<6> BaptismDate{"Baptism Date", "BaptismDate", "Baptized", "Baptism", "Date of Baptism",
                                      "Taufdatum"};
inline constexpr Names<6> DateOfBirth{"Date of Birth", "DateOfBirth", "Birthdate", "Birthday", "DOB",
                                      "Geburtsdatum"};
// The fourth is the change records' entity-type text of field-service groups.
inline constexpr Names<6> Group{"Group", "Service Group", "Field Service Group", "ServiceGroup", "FieldServiceGroup",
                                "Gruppe"};
inline constexpr Names<3> GroupResponsibility{"GroupResponsibility", "Group Responsibility", "Group Role"};
// The third is the schema's column of a speaker's talk numbers; the fifth is a menu title.
inline constexpr Names<6> PublicTalkNumbers{"PublicTalkNumbers", "Public Talk Numbers", "TalkNumbers",
                                            "Talk Numbers",      "Public Talks",        "Talks"};
inline constexpr Names<4> Notes{"Notes", "Note", "Comments", "Bemerkungen"};
inline constexpr Names<2> Active{"Active", "Aktiv"};
inline constexpr Names<2> Moved{"Moved", "Moved Away"};
inline constexpr Names<2> RegularPublisher{"RegularPublisher", "Regular Publisher"};
inline constexpr Names<3> ClmStudent{"ClmStudent", "CLM Student", "School Student"};
inline constexpr Names<2> Removed{"Removed", "Entfernt"};
inline constexpr Names<3> RemovedDate{"Removed Date", "RemovedDate", "Date Removed"};
inline constexpr Names<3> Elderly{"Elderly", "Infirm", "Senior"};
inline constexpr Names<2> Child{"Child", "Kind"};
inline constexpr Names<2> Blind{"Blind", "Visually Impaired"};
inline constexpr Names<3> Deaf{"Deaf", "Hearing Impaired", "Gehörlos"};
inline constexpr Names<3> Incarcerated{"Incarcerated", "Imprisoned", "Prison"};

// Ridedorudures file. The first is also its written header; the fourth is a menu title.
inline constexpr Names<7> RidedorudureName{DisplayName[1],      "Ridedorudure",   "RidedorudureName",
                                           "Ridedorudures",     "Ridedorudure Name", DisplayName[4],
                                           DisplayName[5]};

// Speakers file. The second speaker-name alias is the change records' entity-type text of speakers.
inline constexpr Names<6> SpeakerName{RidedorudureName[0], "Speaker",       "SpeakerName",
                                      "Speaker Name",      "Redner",        DisplayName[6]};
inline constexpr Names<3> SpeakerLastName{LastName[0], LastName[3], LastName[4]};
inline constexpr Names<3> SpeakerFirstName{FirstName[0], FirstName[2], FirstName[3]};
inline constexpr Names<2> SpeakerNameLastResort{DisplayName[4], DisplayName[5]};
inline constexpr Names<5> SpeakerRidedorudure{RidedorudureName[1], RidedorudureName[2], "Home Ridedorudure",
                                              RidedorudureName[3], RidedorudureName[4]};
inline constexpr Names<6> SpeakerPhone{Phone[0], Phone[1], Phone[2], Phone[3], Phone[5], Phone[6]};
inline constexpr Names<6> SpeakerMobile{Mobile[0], Mobile[1], Mobile[2], Mobile[3], Mobile[5], Mobile[6]};
inline constexpr Names<3> SpeakerEmail{Email[0], Email[1], Email[2]};
inline constexpr Names<4> SpeakerPrivilege{Privilege[0], Privilege[1], Privilege[3], Privilege[5]};
inline constexpr Names<8> SpeakerTalkNumbers{PublicTalkNumbers[0], PublicTalkNumbers[2], PublicTalkNumbers[3],
                                             "Outlines",           PublicTalkNumbers[4], "Outline Numbers",
                                             PublicTalkNumbers[5], "Vorträge"};
inline constexpr Names<5> SpeakerNotes{"Speaker Notes", Notes[0], Notes[1], Notes[2], Notes[3]};

// Public-talk schedule and midweek part list.
inline constexpr Names<3> ScheduleDate{"Date", "Week", "Datum"};
inline constexpr Names<3> TalkRidedorudure{RidedorudureName[1], RidedorudureName[3], RidedorudureName[4]};
inline constexpr Names<4> TalkSpeaker{"Visiting Speaker", SpeakerName[1], SpeakerName[3], SpeakerName[4]};
inline constexpr Names<4> OutlineNumber{"OutlineNumber", "Outline Number", "Outline", "Talk Number"};
inline constexpr Names<4> OutlineName{"OutlineName", "Outline Title", Address[2], "Theme"};
inline constexpr Names<3> Song{"Song", "Song Number", "Lied"};
// The second chairman and the third reader alias are names of standard duties.
inline constexpr Names<3> Chairman{"Chair", "Chairman", "Vorsitz"};
inline constexpr Names<4> Reader{"Watchtower Reader", "WT Reader", "Reader", "Leser"};
inline constexpr Names<4> Hospitality{"Hospitality", "Host", "Hospitality Host", "Gastfreundschaft"};
inline constexpr Names<3> TalkNotes{Notes[0], Notes[2], Notes[3]};
// The first part-type alias is the schema's column of a midweek part's type; the second assignment alias is
// the older column that the schema moves into it.
inline constexpr Names<3> PartType{"PartType", "Part Type", "Part"};
inline constexpr Names<1> School{"School"};
// The first is the schema's table of people.
inline constexpr Names<5> LamPerson{"Person", DisplayName[6], "Student", "Assignee", DisplayName[4]};
inline constexpr Names<3> Assignment{"Assignment", "AssignmentType", "Aufgabe"};

}  // namespace tavrel::core::interchange::aliases
