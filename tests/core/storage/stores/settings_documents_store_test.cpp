// The two single documents: defaults for anything unreadable (and nothing written), camel-case stored text
// with Access keys kept, and the change record under the fixed key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "communication_fixture.h"
#include "core/changes/change_keys.h"
#include "core/common/errors.h"
#include "core/storage/stores/settings_documents_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::EmailTemplates;
using entities::MobileAppSettings;

// Checks how the mobile app settings and the email templates, each kept as JSON text in a single
// row, are read, saved and stamped. StoreSettingsValue bypasses the store to plant a raw column
// value, while Settings() supplies a filled document for the save tests. Whole documents are
// compared through the text that Members gives, so a difference in one member is enough to fail a
// check. The same text is also expected as the outbox payload, whose member names differ in case
// from those in the stored row.
class SettingsDocumentsStoreTest : public CommunicationTest {
protected:
    ISettingsDocumentsStore& store() { return repo.SettingsDocuments(); }

    // Puts a raw value in the settings row; `value` is an SQL expression.
    void StoreSettingsValue(const std::string& value) {
        // The old row is removed first because the insert uses the same fixed id. The value is
        // pasted in without quotes, so NULL, numbers and blobs keep their own SQL type, and text
        // has to bring its own quotes.
        Exec(R"(DELETE FROM "MobileAppSettings";
                INSERT INTO "MobileAppSettings" ("Id", "Json", "UpdatedAt", "UpdatedBy") VALUES ('mobile-app-settings', )" +
             value + R"(, '0001-01-01T00:00:00.0000000+00:00', '00000000-0000-0000-0000-000000000000');)");
    }

    // The values are picked to expose losses on the way through storage: an empty text that must
    // not turn into an absent one, two Access keys that differ just in case, a negative number,
    // letters outside ASCII, and a time with seven decimals and a half-hour offset.
    static MobileAppSettings Settings() {
        MobileAppSettings s;
        s.RidedorudurePin = "4711";
        s.AllowReportSending = false;
        s.ShowPublicWitnessing = true;
        s.DataProcessingMessage = "Datenschutz: Grüße aus Zürich ✓";
        s.MyNotificationEmails = "";
        s.Access.Set("Territories", 2);
        s.Access.Set("territories", 1);
        s.Access.Set("Öffentlich", -5);
        s.UpdatedAt = At("2024-03-09T19:05:00.1234567-03:30");
        s.UpdatedBy = Id("99999999-8888-7777-6666-555555555555");
        return s;
    }
};

TEST_F(SettingsDocumentsStoreTest, NoRowReadsAsDefaultsAndWritesNothing) {
    MobileAppSettings s = store().GetMobileAppSettings();
    EXPECT_EQ(Members(s), Members(MobileAppSettings{}));
    EXPECT_FALSE(s.RidedorudurePin);
    EXPECT_EQ(s.Access.Size(), 0u);
    EXPECT_TRUE(s.ShowTerritories);
    EXPECT_FALSE(s.ShowPublicWitnessing);
    EmailTemplates t = store().GetEmailTemplates();
    EXPECT_EQ(Members(t), Members(EmailTemplates{}));
    EXPECT_EQ(t.AppDownloadLink, "");
    // The two row counts are added up, so 0 means that neither read stored its defaults.
    EXPECT_EQ(Count(R"(SELECT (SELECT count(*) FROM "MobileAppSettings") + (SELECT count(*) FROM "EmailTemplates"))"), 0);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(SettingsDocumentsStoreTest, UnreadableStoredValuesReadAsDefaults) {
    // One bad part makes the whole document fall back to defaults, including a known member of the
    // wrong type. The number 2147483648 is one more than a 32-bit signed integer can hold. The
    // empty object is different: it can be read, but has no members, so the result is the defaults
    // as well.
    const std::vector<std::string> values = {
        "NULL",
        "42",
        "x'7B7D'",
        "''",
        "'   '",
        "'null'",
        R"('{"showTerritories":')",
        R"('{"ShowTerritories":false,"RidedorudurePin":"4711"}')",  // the declared names, as in a payload
        R"('{"showTerritories":"false"}')",
        R"('{"showClmTimes":null}')",
        R"('{"access":{"Territories":"2"}}')",
        R"('{"access":{"Territories":2147483648}}')",
        R"('{"ridedorudurePin":4711}')",
        R"('[]')",
        R"('{}')",
        R"('{} trailing')",
    };
    for (const std::string& v : values) {
        // Adds the value to a failure message, since all of them run through the same two checks.
        SCOPED_TRACE(v);
        StoreSettingsValue(v);
        // The SQL function quote() writes the value as a literal, so NULL and the text 'null' look
        // different. Equal text before and after the read shows that the bad value was left in
        // place and not overwritten with defaults.
        std::string before = Rows(R"(SELECT quote("Json") FROM "MobileAppSettings")");
        EXPECT_EQ(Members(store().GetMobileAppSettings()), Members(MobileAppSettings{}));
        EXPECT_EQ(Rows(R"(SELECT quote("Json") FROM "MobileAppSettings")"), before);
    }
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(SettingsDocumentsStoreTest, PartialTextKeepsItsMembersAndDefaultsTheRest) {
    // An unknown member is skipped even when its value is nested, and members that are missing
    // keep their defaults. This differs from a known member of the wrong type, which discards the
    // whole document.
    StoreSettingsValue(R"('{"showTerritories":false,"ridedorudurePin":"0815","unknown":[1,{"a":2}],"access":{"Kt":3}}')");
    MobileAppSettings expected;
    expected.ShowTerritories = false;
    expected.RidedorudurePin = "0815";
    expected.Access.Set("Kt", 3);
    EXPECT_EQ(Members(store().GetMobileAppSettings()), Members(expected));
}

TEST_F(SettingsDocumentsStoreTest, SavedDocumentsReadBackWholeInCamelCase) {
    store().SaveMobileAppSettings(Settings());
    EmailTemplates t;
    t.MessageSubject = "Grüße, {FirstName}";
    // An absent body has to come back as absent, which the whole-document comparison below checks.
    t.ReminderBody = std::nullopt;
    t.AutoSendAssignmentEmails = true;
    t.AppDownloadLink = "https://example.org/app";
    t.UpdatedAt = At("2024-05-01T00:00:00.0000000+09:00");
    store().SaveEmailTemplates(t);

    EXPECT_EQ(Members(store().GetMobileAppSettings()), Members(Settings()));
    EXPECT_EQ(Members(store().GetEmailTemplates()), Members(t));
    std::string text = Rows(R"(SELECT "Json" FROM "MobileAppSettings")");
    // Searching backwards from position 0 can match just at the start, so this tests what the text
    // begins with.
    EXPECT_EQ(text.rfind(R"({"ridedorudurePin":"4711","allowReportSending":false,)", 0), 0u) << text;
    // Camel case applies to member names but not to Access keys: "Territories" keeps its capital
    // and stays apart from "territories". The keys keep the order in which they were set, and the
    // letter Ö is stored as an escape sequence.
    EXPECT_NE(text.find(R"("access":{"Territories":2,"territories":1,"\u00D6ffentlich":-5})"), std::string::npos) << text;
    EXPECT_EQ(Rows(R"(SELECT "Id", "UpdatedAt", "UpdatedBy" FROM "MobileAppSettings")"),
              "mobile-app-settings | 2024-03-09T19:05:00.1234567-03:30 | 99999999-8888-7777-6666-555555555555\n");
}

TEST_F(SettingsDocumentsStoreTest, SavesReplaceTheRowAndStampUnderTheFixedKey) {
    // The email templates are saved first so that the later check can show that two settings saves
    // leave them alone.
    store().SaveEmailTemplates(EmailTemplates{});
    MobileAppSettings s = Settings();
    store().SaveMobileAppSettings(s);
    s.ShowMyContacts = false;
    store().SaveMobileAppSettings(s);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "MobileAppSettings")"), 1);
    EXPECT_FALSE(store().GetMobileAppSettings().ShowMyContacts);
    EXPECT_EQ(Members(store().GetEmailTemplates()), Members(EmailTemplates{}));

    Records r = RecordsOf("MobileAppSettings", changes::kMobileAppSettingsKey);
    // Two saves leave one state row and one outbox row. The actor comes from UpdatedBy in the
    // document, and for the templates, where it was never set, it is the default id.
    EXPECT_EQ(r.State, 1);
    EXPECT_EQ(r.Outbox, 1);
    EXPECT_EQ(r.Actor, "99999999-8888-7777-6666-555555555555");
    EXPECT_EQ(RecordsOf("EmailTemplates", changes::kEmailTemplatesKey).Actor, ToText(Guid()));
    auto outbox = repo.Changes().GetSyncOutbox();
    // The outbox also holds the email templates, so the entry is looked up by its type. The
    // iterator and the payload are both asserted before they are used, because reading through a
    // missing one would be undefined.
    auto it = std::find_if(outbox.begin(), outbox.end(), [](const auto& e) { return e.EntityType == "MobileAppSettings"; });
    ASSERT_NE(it, outbox.end());
    ASSERT_TRUE(it->Payload);
    // The payload matches the document after the second save, with ShowMyContacts already false.
    EXPECT_EQ(std::string(it->Payload->begin(), it->Payload->end()), Members(s));
}

TEST_F(SettingsDocumentsStoreTest, SuppressedSaveWritesTheRowOnly) {
    {
        // Suppression holds back the change records but not the row itself, so the document can
        // still be read after the block.
        auto suppression = repo.Changes().SuppressSyncStamping();
        store().SaveMobileAppSettings(Settings());
    }
    EXPECT_EQ(store().GetMobileAppSettings().RidedorudurePin, "4711");
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(SettingsDocumentsStoreTest, AFailedSaveKeepsTheStoredDocumentAndItsErrorHoldsNoPin) {
    store().SaveMobileAppSettings(Settings());
    // The triggers are made after the first save, which therefore succeeds. One covers an update
    // of the outbox row and the other an insert, so the stamp fails whichever way it is written.
    Exec(R"(CREATE TRIGGER fail BEFORE UPDATE ON "sync_outbox" BEGIN SELECT RAISE(ABORT, 'outbox refused'); END;
            CREATE TRIGGER fail2 BEFORE INSERT ON "sync_outbox" BEGIN SELECT RAISE(ABORT, 'outbox refused'); END;)");
    MobileAppSettings changed = Settings();
    changed.RidedorudurePin = "98765";
    try {
        store().SaveMobileAppSettings(changed);
        // Reached when nothing was thrown. Without it the test could pass although the save had
        // gone through.
        ADD_FAILURE() << "the save did not fail";
    } catch (const DatabaseError& e) {
        // The new PIN is part of the document being written, so the error text must not repeat the
        // values of the failed save.
        EXPECT_EQ(std::string(e.what()).find("98765"), std::string::npos);
    }
    // The old PIN is still there although the failure came from the outbox, so the document row
    // and its stamp are written together or not at all.
    EXPECT_EQ(store().GetMobileAppSettings().RidedorudurePin, "4711");
}

}  // namespace
}  // namespace tavrel::core::storage::test
