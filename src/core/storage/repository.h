#pragma once
// The repository over the encrypted database: it owns the database object, the change log and one store per
// family, and hands each family out through the family's interface (repo.People().SavePerson(person)).
//
// Adding a family is one pair of files and one line in each class below (plus the #include):
//   meetings_store.h/.cpp: IMeetingsStore, and MeetingsStore : public IMeetingsStore, public StoreBase with
//   its SQL, its column tables and its operations (store_base.h shows the frames);
//   virtual IMeetingsStore& Meetings() = 0;                        // IRidedorudureRepository
//   IMeetingsStore& Meetings() override { return Family<MeetingsStore>(); }  // SqliteRidedorudureRepository
//
// All work of one operation runs on the one connection it opened; an operation never opens a second one
// while it holds one (the gate has one slot process-wide and is not re-entrant).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/changes/change_keys.h"
#include "core/changes/hlc_clock.h"
#include "core/changes/sync_json.h"
#include "core/common/clock.h"
#include "core/storage/change_log/change_log.h"
#include "core/storage/database/database.h"
#include "core/storage/field_service_schedule_store.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/frames/store_base.h"
#include "core/storage/permission_reads.h"
#include "core/storage/repository_views.h"
#include "core/storage/stores/absences_store.h"
#include "core/storage/stores/cleaning_store.h"
#include "core/storage/stores/companion_app_store.h"
#include "core/storage/stores/devices_store.h"
#include "core/storage/stores/duties_store.h"
#include "core/storage/stores/emergency_contacts_store.h"
#include "core/storage/stores/events_store.h"
#include "core/storage/stores/field_service_store.h"
#include "core/storage/stores/groups_and_links_store.h"
#include "core/storage/stores/local_needs_store.h"
#include "core/storage/stores/meeting_attendance_store.h"
#include "core/storage/stores/meeting_schedule_store.h"
#include "core/storage/stores/meeting_task_store.h"
#include "core/storage/stores/message_templates_store.h"
#include "core/storage/stores/midweek_meeting_store.h"
#include "core/storage/stores/notice_board_store.h"
#include "core/storage/stores/notifications_store.h"
#include "core/storage/stores/people_store.h"
#include "core/storage/stores/permissions_store.h"
#include "core/storage/stores/profile_store.h"
#include "core/storage/stores/public_talk_meeting_store.h"
#include "core/storage/stores/public_talk_store.h"
#include "core/storage/stores/public_witnessing_store.h"
#include "core/storage/stores/role_assignments_store.h"
#include "core/storage/stores/schedule_event_store.h"
#include "core/storage/stores/settings_documents_store.h"
#include "core/storage/stores/sharing_config_store.h"
#include "core/storage/stores/slot_template_store.h"
#include "core/storage/stores/swap_request_store.h"
#include "core/storage/stores/territories_store.h"
#include "core/storage/stores/user_activity_store.h"
#include "core/storage/stores/week_publish_state_store.h"

namespace tavrel::core::storage {

// The store families that pages, services, printers, seeders and sync adapters use, one accessor each.
class IRidedorudureRepository {
public:
    virtual ~IRidedorudureRepository() = default;

    // Store families:
    virtual IPeopleStore& People() = 0;
    virtual IGroupsAndLinksStore& GroupsAndLinks() = 0;
    virtual IAbsencesStore& Absences() = 0;
    virtual ITerritoriesStore& Territories() = 0;
    virtual IDutiesStore& Duties() = 0;
    virtual IRoleAssignmentsStore& RoleAssignments() = 0;
    virtual IPermissionsStore& Permissions() = 0;
    virtual IFieldServiceStore& FieldService() = 0;
    virtual IEventsStore& Events() = 0;
    virtual IProfileStore& Profile() = 0;

    // What the field-service schedule and the permission model read, over the families above.
    virtual IFieldServiceScheduleStore& Schedule() = 0;
    virtual IPermissionReads& PermissionReads() = 0;

    virtual INotificationsStore& Notifications() = 0;
    virtual INoticeBoardStore& NoticeBoard() = 0;
    virtual IMessageTemplatesStore& MessageTemplates() = 0;
    virtual IEmergencyContactsStore& EmergencyContacts() = 0;
    virtual ISettingsDocumentsStore& SettingsDocuments() = 0;
    virtual ICompanionAppStore& CompanionApp() = 0;
    virtual IUserActivityStore& UserActivities() = 0;
    virtual IDevicesStore& Devices() = 0;
    virtual ISharingConfigStore& SharingConfig() = 0;
    virtual IMidweekMeetingStore& MidweekMeetings() = 0;
    virtual IMeetingTaskStore& MeetingTasks() = 0;
    virtual ICleaningStore& Cleaning() = 0;
    virtual IMeetingScheduleStore& MeetingSchedules() = 0;
    virtual ILocalNeedsStore& LocalNeeds() = 0;
    virtual IMeetingAttendanceStore& MeetingAttendance() = 0;
    virtual IScheduleEventStore& ScheduleEvents() = 0;
    virtual ISlotTemplateStore& SlotTemplates() = 0;
    virtual ISwapRequestStore& SwapRequests() = 0;
    virtual IWeekPublishStateStore& WeekPublishStates() = 0;
    virtual IPublicWitnessingStore& PublicWitnessing() = 0;
    virtual IPublicTalkStore& PublicTalks() = 0;
    virtual IPublicTalkMeetingStore& PublicTalkMeetings() = 0;
};

class SqliteRidedorudureRepository : public IRidedorudureRepository {
public:
    using GatedSqliteConnection = storage::GatedSqliteConnection;

    // ArgumentError unless the key has exactly 32 bytes. Opens nothing; the file is created by the first
    // open. Change records take their instants and clock values from `clock` (the system clock when none is
    // given).
    SqliteRidedorudureRepository(std::filesystem::path databasePath, std::span<const std::uint8_t> key,
                                 bool openTimeOption, std::shared_ptr<const IClock> clock = nullptr);
    ~SqliteRidedorudureRepository() override;
    SqliteRidedorudureRepository(const SqliteRidedorudureRepository&) = delete;
    SqliteRidedorudureRepository& operator=(const SqliteRidedorudureRepository&) = delete;

    // The database (open, initialise, checkpoint) and the change log (stamps, outbox, remote applies).
    storage::Database& Db() { return database_; }
    ChangeLog& Changes() { return changes_; }

    // Shorthands of the database's own operations.
    void Initialize(std::stop_token stop = {}) { database_.Initialize(stop); }
    GatedSqliteConnection Open(std::stop_token stop = {}) { return database_.Open(stop); }
    void Checkpoint(std::stop_token stop = {}) { database_.Checkpoint(stop); }
    void WithDeferredFlush(const std::function<void()>& work, std::stop_token stop = {}) {
        database_.WithDeferredFlush(work, stop);
    }
    static void ClearAllPools() { storage::Database::ClearAllPools(); }

    IPeopleStore& People() override { return Family<PeopleStore>(); }
    IGroupsAndLinksStore& GroupsAndLinks() override { return Family<GroupsAndLinksStore>(); }
    IAbsencesStore& Absences() override { return Family<AbsencesStore>(); }
    ITerritoriesStore& Territories() override { return Family<TerritoriesStore>(); }
    IDutiesStore& Duties() override { return Family<DutiesStore>(); }
    IRoleAssignmentsStore& RoleAssignments() override { return Family<RoleAssignmentsStore>(); }
    IPermissionsStore& Permissions() override { return Family<PermissionsStore>(); }
    IFieldServiceStore& FieldService() override { return Family<FieldServiceStore>(); }
    IEventsStore& Events() override { return Family<EventsStore>(); }
    IProfileStore& Profile() override { return Family<ProfileStore>(); }

    IFieldServiceScheduleStore& Schedule() override { return schedule_; }
    IPermissionReads& PermissionReads() override { return permissionReads_; }

    INotificationsStore& Notifications() override { return Family<NotificationsStore>(); }
    INoticeBoardStore& NoticeBoard() override { return Family<NoticeBoardStore>(); }
    IMessageTemplatesStore& MessageTemplates() override { return Family<MessageTemplatesStore>(); }
    IEmergencyContactsStore& EmergencyContacts() override { return Family<EmergencyContactsStore>(); }
    ISettingsDocumentsStore& SettingsDocuments() override { return Family<SettingsDocumentsStore>(); }
    ICompanionAppStore& CompanionApp() override { return Family<CompanionAppStore>(); }
    IUserActivityStore& UserActivities() override { return Family<UserActivityStore>(); }
    IDevicesStore& Devices() override { return Family<DevicesStore>(); }
    ISharingConfigStore& SharingConfig() override { return Family<SharingConfigStore>(); }
    IMidweekMeetingStore& MidweekMeetings() override { return Family<MidweekMeetingStore>(); }
    IMeetingTaskStore& MeetingTasks() override { return Family<MeetingTaskStore>(); }
    ICleaningStore& Cleaning() override { return Family<CleaningStore>(); }
    IMeetingScheduleStore& MeetingSchedules() override { return Family<MeetingScheduleStore>(); }
    ILocalNeedsStore& LocalNeeds() override { return Family<LocalNeedsStore>(); }
    IMeetingAttendanceStore& MeetingAttendance() override { return Family<MeetingAttendanceStore>(); }
    IScheduleEventStore& ScheduleEvents() override { return Family<ScheduleEventStore>(); }
    ISlotTemplateStore& SlotTemplates() override { return Family<SlotTemplateStore>(); }
    ISwapRequestStore& SwapRequests() override { return Family<SwapRequestStore>(); }
    IWeekPublishStateStore& WeekPublishStates() override { return Family<WeekPublishStateStore>(); }
    IPublicWitnessingStore& PublicWitnessing() override { return Family<PublicWitnessingStore>(); }
    IPublicTalkStore& PublicTalks() override { return Family<PublicTalkStore>(); }
    IPublicTalkMeetingStore& PublicTalkMeetings() override { return Family<PublicTalkMeetingStore>(); }

private:
    // The store of class S, made on first use and kept for the repository's life.
    template <class S>
    S& Family();

    storage::Database database_;
    ChangeLog changes_;
    ScheduleStoreView schedule_{*this, database_};
    PermissionReadsView permissionReads_{*this};
    std::mutex familiesMutex_;
    std::vector<std::pair<std::type_index, std::unique_ptr<StoreBase>>> families_;
};

template <class S>
S& SqliteRidedorudureRepository::Family() {
    std::lock_guard lock(familiesMutex_);
    for (auto& [type, store] : families_)
        if (type == std::type_index(typeid(S))) return static_cast<S&>(*store);
    families_.emplace_back(std::type_index(typeid(S)), std::make_unique<S>(database_, changes_));
    return static_cast<S&>(*families_.back().second);
}

}  // namespace tavrel::core::storage
