#include "core/storage/stores/settings_documents_store.h"

#include <string>

#include "core/storage/text/stored_documents.h"

namespace tavrel::core::storage {
namespace {

// Each document has a table of its own, named like its class, with one row under its fixed key.
template <class Document>
const std::string& SelectDocumentText() {
    static const std::string sql =
        "SELECT \"Json\" FROM " + db::QuoteIdentifier(Reflect<Document>::Name) + " WHERE \"Id\" = @Id";
    return sql;
}

}  // namespace

template <class Document>
Document SettingsDocumentsStore::ReadDocument(std::stop_token stop) {
    const std::string key = changes::ChangeKeyOf(Document{});
    return Read(stop, [&](db::Connection& c) {
        db::Value stored = c.Scalar(SelectDocumentText<Document>(), {{"@Id", key}}, stop);
        // Only a text counts; anything else reads as the defaults, like an unreadable text.
        return ReadStoredDocument<Document>(stored.Kind() == db::ValueKind::Text ? Text(stored.AsText()) : Text());
    });
}

template <class Document>
void SettingsDocumentsStore::SaveDocument(const Document& document, std::stop_token stop) {
    const std::string key = changes::ChangeKeyOf(document);
    const std::string text = WriteStoredDocument(document);
    Write(stop, [&](db::Connection& c) {
        UpsertRow(c, Reflect<Document>::Name,
                  {{"@Id", key},
                   {"@Json", text},
                   {"@UpdatedAt", ToText(document.UpdatedAt)},
                   {"@UpdatedBy", ToText(document.UpdatedBy)}},
                  stop);
        StampSaved(c, document, stop);
    });
}

entities::EmailTemplates SettingsDocumentsStore::GetEmailTemplates(std::stop_token stop) {
    return ReadDocument<entities::EmailTemplates>(stop);
}

void SettingsDocumentsStore::SaveEmailTemplates(const entities::EmailTemplates& templates, std::stop_token stop) {
    SaveDocument(templates, stop);
}

entities::MobileAppSettings SettingsDocumentsStore::GetMobileAppSettings(std::stop_token stop) {
    return ReadDocument<entities::MobileAppSettings>(stop);
}

void SettingsDocumentsStore::SaveMobileAppSettings(const entities::MobileAppSettings& settings,
                                                   std::stop_token stop) {
    SaveDocument(settings, stop);
}

}  // namespace tavrel::core::storage
