// Adapters of the communication and companion-app families.
#include "core/entities/communication.h"
#include "core/entities/companion_app.h"
#include "core/sync/sync_store_adapter.h"

namespace tavrel::core::sync {
namespace {

using namespace entities;
using Repo = storage::IRidedorudureRepository;
using storage::ICompanionAppStore;
using storage::IEmergencyContactsStore;
using storage::IMessageTemplatesStore;
using storage::INoticeBoardStore;
using storage::INotificationsStore;
using storage::ISettingsDocumentsStore;
using storage::IUserActivityStore;

using UserActivitySyncAdapter =
    StoreSyncAdapter<UserActivity, &Repo::UserActivities, &IUserActivityStore::SaveUserActivity,
                     &IUserActivityStore::DeleteUserActivity>;
using MobileAppInstallSyncAdapter =
    StoreSyncAdapter<MobileAppInstall, &Repo::CompanionApp, &ICompanionAppStore::SaveMobileAppInstall,
                     &ICompanionAppStore::DeleteMobileAppInstall>;
using MobileAppUserSyncAdapter =
    StoreSyncAdapter<MobileAppUser, &Repo::CompanionApp, &ICompanionAppStore::SaveMobileAppUser>;
using MobileAppSettingsSyncAdapter =
    StoreSyncAdapter<MobileAppSettings, &Repo::SettingsDocuments, &ISettingsDocumentsStore::SaveMobileAppSettings>;
using EmailTemplatesSyncAdapter =
    StoreSyncAdapter<EmailTemplates, &Repo::SettingsDocuments, &ISettingsDocumentsStore::SaveEmailTemplates>;
using NotificationSyncAdapter =
    StoreSyncAdapter<Notification, &Repo::Notifications, &INotificationsStore::SaveNotification,
                     &INotificationsStore::DeleteNotification>;
using NoticeBoardItemSyncAdapter =
    StoreSyncAdapter<NoticeBoardItem, &Repo::NoticeBoard, &INoticeBoardStore::SaveNoticeBoardItem,
                     &INoticeBoardStore::DeleteNoticeBoardItem>;
// A tombstone key that is no identifier names no template: it deletes nothing.
using MessageTemplateSyncAdapter =
    StoreSyncAdapter<MessageTemplate, &Repo::MessageTemplates, &IMessageTemplatesStore::SaveMessageTemplate,
                     &IMessageTemplatesStore::DeleteMessageTemplate, NonIdKey::Skip>;
using EmergencyContactSyncAdapter =
    StoreSyncAdapter<EmergencyContact, &Repo::EmergencyContacts, &IEmergencyContactsStore::SaveEmergencyContact,
                     &IEmergencyContactsStore::DeleteEmergencyContact>;

}  // namespace

void AddCommunicationSyncAdapters(SyncAdapterList& out) {
    AddSyncAdapters<UserActivitySyncAdapter, MobileAppInstallSyncAdapter, MobileAppUserSyncAdapter,
                    MobileAppSettingsSyncAdapter, EmailTemplatesSyncAdapter, NotificationSyncAdapter,
                    NoticeBoardItemSyncAdapter, MessageTemplateSyncAdapter, EmergencyContactSyncAdapter>(out);
}

}  // namespace tavrel::core::sync
