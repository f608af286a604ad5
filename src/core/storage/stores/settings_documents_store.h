#pragma once
// The two single documents of a database, each stored whole as JSON text under a fixed key: the e-mail
// templates and the companion-app settings. A read never fails for want of a readable document: anything
// missing or unreadable reads as a new document with its defaults, and nothing is written. Saves are
// replicated under the documents' fixed keys.
// The settings' RidedorudurePin is kept in clear because the companion app reads it so; it never goes into an
// error or a log.
#include <stop_token>

#include "core/entities/communication.h"
#include "core/entities/companion_app.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ISettingsDocumentsStore {
public:
    virtual ~ISettingsDocumentsStore() = default;
    virtual entities::EmailTemplates GetEmailTemplates(std::stop_token stop = {}) = 0;
    virtual void SaveEmailTemplates(const entities::EmailTemplates& templates, std::stop_token stop = {}) = 0;
    virtual entities::MobileAppSettings GetMobileAppSettings(std::stop_token stop = {}) = 0;
    virtual void SaveMobileAppSettings(const entities::MobileAppSettings& settings, std::stop_token stop = {}) = 0;
};

class SettingsDocumentsStore : public ISettingsDocumentsStore, public StoreBase {
public:
    SettingsDocumentsStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    entities::EmailTemplates GetEmailTemplates(std::stop_token stop) override;
    void SaveEmailTemplates(const entities::EmailTemplates& templates, std::stop_token stop) override;
    entities::MobileAppSettings GetMobileAppSettings(std::stop_token stop) override;
    void SaveMobileAppSettings(const entities::MobileAppSettings& settings, std::stop_token stop) override;

private:
    template <class Document>
    Document ReadDocument(std::stop_token stop);
    template <class Document>
    void SaveDocument(const Document& document, std::stop_token stop);
};

}  // namespace tavrel::core::storage
