#pragma once
// The keys of the ridedorudure appointments that grant permissions: the RoleKey texts of role assignments,
// and the keys of the first four groups of the ridedorudure roles printout, which prints them in this order.
// They are stored and exchanged with other devices, so none of them may ever change.
#include <string_view>

namespace tavrel::core::permissions {

namespace appointment_keys {
// Group 1
inline constexpr std::string_view kCoordinator = "coordinator";
inline constexpr std::string_view kSecretary = "secretary";
inline constexpr std::string_view kAttendantOverseer = "attendant-overseer";
inline constexpr std::string_view kAudioVideoOverseer = "audio-video-overseer";
// Group 2
inline constexpr std::string_view kLifeAndMinistryOverseer = "life-and-ministry-overseer";
inline constexpr std::string_view kLifeAndMinistryAssistant = "life-and-ministry-assistant";
inline constexpr std::string_view kAuxiliaryCounselor = "auxiliary-counselor";  // grants nothing
// Group 3
inline constexpr std::string_view kServiceOverseer = "service-overseer";
inline constexpr std::string_view kPioneerServant = "pioneer-servant";  // grants nothing
inline constexpr std::string_view kTerritoryServant = "territory-servant";
// Group 4
inline constexpr std::string_view kDutyScheduler = "duty-scheduler";
inline constexpr std::string_view kAccountsServant = "accounts-servant";
inline constexpr std::string_view kAccountsAuditor = "accounts-auditor";
}  // namespace appointment_keys

// Titles that the roles printout shares with permission role names: the first role of groups 2 and 3 is
// titled like its group, and the third role of group 3 has a title of its own.
namespace appointment_titles {
inline constexpr std::string_view kLifeAndMinistryOverseer = "Life and Ministry Overseer";
inline constexpr std::string_view kServiceOverseer = "Service Overseer";
inline constexpr std::string_view kTerritoryServant = "Territory Servant";
}  // namespace appointment_titles

}  // namespace tavrel::core::permissions
