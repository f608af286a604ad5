/*
 * Checks the JSON text form of settings and e-mail templates by writing entities out and reading
 * them back. Reading is lenient: absent text, damaged text or a member of the wrong type gives the
 * default values instead of an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/entities/communication.h"
#include "core/entities/companion_app.h"
#include "core/storage/text/stored_documents.h"

namespace tavrel::core::storage {
namespace {

using entities::EmailTemplates;
using entities::MobileAppSettings;

TEST(StoredDocumentTest, SettingsRoundTripUnderCamelCaseNames) {
    MobileAppSettings s;
    s.RidedorudurePin = "4711";
    s.AllowReportSending = false;
    s.Access.Set("Schedule", 2);
    // The two keys differ only in case and must stay two entries. The camel-case rule applies to
    // member names, not to the keys of this map.
    s.Access.Set("schedule", 1);
    std::string text = WriteStoredDocument(s);
    // A search limited to position 0 is a prefix test, so this also fixes the order of the first
    // two members.
    EXPECT_EQ(text.rfind(R"({"ridedorudurePin":"4711","allowReportSending":false,)", 0), 0u) << text;
    EXPECT_NE(text.find(R"("access":{"Schedule":2,"schedule":1})"), std::string::npos) << text;
    MobileAppSettings back = ReadStoredDocument<MobileAppSettings>(text);
    EXPECT_EQ(back.RidedorudurePin, s.RidedorudurePin);
    EXPECT_FALSE(back.AllowReportSending);
    EXPECT_EQ(back.Access, s.Access);
}

TEST(StoredDocumentTest, MissingMembersKeepTheirDefaults) {
    auto s = ReadStoredDocument<MobileAppSettings>(Text(R"({"ridedorudurePin":"1"})"));
    EXPECT_TRUE(s.AllowReportSending);
    EXPECT_FALSE(s.AllowLiteratureRequests);
    EXPECT_EQ(s.RidedorudurePin, "1");
}

TEST(StoredDocumentTest, DamagedOrForeignDocumentsReadAsDefaults) {
    // The last two cases are valid JSON: one has a member name in the wrong case, the other a
    // string where a boolean belongs.
    const char* texts[] = {"", "   ", "null", "{not json", "[1,2]", R"({"AllowReportSending":false})",
                           R"({"allowReportSending":"no"})"};
    for (const char* t : texts) {
        auto s = ReadStoredDocument<MobileAppSettings>(Text(t));
        EXPECT_TRUE(s.AllowReportSending) << t;
        EXPECT_FALSE(s.RidedorudurePin) << t;
    }
    EXPECT_TRUE(ReadStoredDocument<MobileAppSettings>(std::nullopt).ShowTerritories);
}

TEST(StoredDocumentTest, EmailTemplatesKeepTheirTexts) {
    EmailTemplates t;
    std::string text = WriteStoredDocument(t);
    EmailTemplates back = ReadStoredDocument<EmailTemplates>(text);
    // Compares the written texts, which covers whatever the writer puts out without naming each
    // template.
    EXPECT_EQ(WriteStoredDocument(back), text);
}

}  // namespace
}  // namespace tavrel::core::storage
