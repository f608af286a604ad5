#pragma once
// What the desktop keeps for the companion mobile app, signed-in devices and data sharing.
// The switches, texts and Access levels are the companion app's settings: stored and replicated unchanged.
#include <cstdint>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

// RidedorudurePin is kept in clear because the companion app needs it so; never log, print or export it.
#define TAVREL_FIELDS_MobileAppSettings(X)         \
    X(Text, RidedorudurePin)                       \
    X(bool, AllowReportSending, true)              \
    X(bool, ShowDataProcessingMessage)             \
    X(Text, DataProcessingMessage)                 \
    X(bool, AllowAttendanceSending, true)          \
    X(bool, AppointedBrothers, true)               \
    X(bool, ShowClmTimes, true)                    \
    X(bool, AllowHospitalityRequests, true)        \
    X(bool, AutoAssignHospitality, true)           \
    X(Text, ProgramNotificationEmails)             \
    X(bool, ShowFieldServiceSchedule, true)        \
    X(bool, ShowPublicWitnessing)                  \
    X(bool, AllowPublicWitnessingSignups)          \
    X(bool, ShowFieldServiceMeetings, true)        \
    X(bool, ShowContactsOnClmSheets, true)         \
    X(bool, ShowTerritories, true)                 \
    X(bool, ShowPublisherData, true)               \
    X(bool, ShowMyReportHistory, true)             \
    X(bool, ShowMyContacts, true)                  \
    X(bool, ShowMyEmergencyContacts, true)         \
    X(bool, AllowSetUnavailability, true)          \
    X(bool, AllowLiteratureRequests)               \
    X(Text, MyNotificationEmails)                  \
    X(IntMap, Access)                              \
    X(Instant, UpdatedAt)                          \
    X(Guid, UpdatedBy)

// The one settings document of the companion app; Access keys compare exactly (case-sensitive).
struct MobileAppSettings {
    TAVREL_FIELDS_MobileAppSettings(TAVREL_MEMBER)
};

// Pin is kept in clear for the companion app; never log, print or export it.
#define TAVREL_FIELDS_MobileAppUser(X) \
    X(Guid, PersonId)                  \
    X(Text, Pin)                       \
    X(bool, Delegate)                  \
    X(Instant, UpdatedAt)              \
    X(Guid, UpdatedBy)

// One person's access to the companion app; keyed by PersonId.
struct MobileAppUser {
    TAVREL_FIELDS_MobileAppUser(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_MobileAppInstall(X) \
    X(Text, DeviceId)                     \
    X(Guid, PersonId)                     \
    X(Text, AppVersion)                   \
    X(Text, Platform)                     \
    X(Text, DeviceModel)                  \
    X(Text, Manufacturer)                 \
    X(Text, OsVersion)                    \
    X(Instant, LastSeenUtc)               \
    X(Instant, UpdatedAt)                 \
    X(Guid, UpdatedBy)

// One installation of the companion app; keyed by the DeviceId text the app reports.
struct MobileAppInstall {
    TAVREL_FIELDS_MobileAppInstall(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_UserActivity(X) \
    X(Guid, PersonId)                 \
    X(Instant, LastSeenUtc)           \
    X(Text, Platform)                 \
    X(Instant, UpdatedAt)             \
    X(Guid, UpdatedBy)

// When a person was last seen in a companion app; keyed by PersonId.
struct UserActivity {
    TAVREL_FIELDS_UserActivity(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_Device(X)            \
    X(Guid, DeviceId)                      \
    X(Guid, PersonId)                      \
    X(Text, RefreshTokenHash)              \
    X(Optional<Instant>, LastSeenAt)       \
    X(Text, Platform)                      \
    X(Text, FriendlyName)                  \
    X(Optional<Instant>, RevokedAt)

// A signed-in device of a person, local to this installation; valid until RevokedAt is set.
// Only a digest of the refresh token is ever held.
struct Device {
    TAVREL_FIELDS_Device(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_RidedorudureSharingConfig(X)     \
    X(Guid, RidedorudureId)                            \
    X(Text, Region)                                    \
    X(bool, SharingEnabled)                            \
    X(Bytes, EncryptionSalt)                           \
    X(Bytes, AuthSalt)                                 \
    X(std::int32_t, KeyDerivationParametersVersion)    \
    X(std::uint8_t, SyncEnvelopeFormatVersion)

// This installation's configuration for sharing through the relay; local, one record, never stamped.
struct RidedorudureSharingConfig {
    TAVREL_FIELDS_RidedorudureSharingConfig(TAVREL_MEMBER)
};

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, MobileAppSettings)
TAVREL_REFLECT(tavrel::core::entities, MobileAppUser)
TAVREL_REFLECT(tavrel::core::entities, MobileAppInstall)
TAVREL_REFLECT(tavrel::core::entities, UserActivity)
TAVREL_REFLECT(tavrel::core::entities, Device)
TAVREL_REFLECT(tavrel::core::entities, RidedorudureSharingConfig)
