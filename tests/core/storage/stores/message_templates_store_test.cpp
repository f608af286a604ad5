// Message templates and emergency contacts: stored forms, the readers' tolerances and the change records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "communication_fixture.h"
#include "core/common/errors.h"
#include "core/storage/stores/emergency_contacts_store.h"
#include "core/storage/stores/message_templates_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::EmergencyContact;
using entities::MessageTemplate;

// Checks message templates and emergency contacts side by side through two stores of one
// repository. Template and Contact build minimal entities that the tests then vary, and Members
// makes whole entities comparable after a round trip. Raw SQL serves both to see the stored form,
// where NULL and empty text differ, and to plant values that the readers must tolerate. Change
// records are checked through the fixture's helpers, including that a repeated delete leaves one
// tombstone.
const Guid kPerson = Guid::Parse("7d3c3f1e-2b7a-4f0e-9a59-0c2f4b1e6a10");

class MessageTemplatesStoreTest : public CommunicationTest {
protected:
    IMessageTemplatesStore& templates() { return repo.MessageTemplates(); }
    IEmergencyContactsStore& contacts() { return repo.EmergencyContacts(); }

    // Subject and Body keep their defaults, which are empty texts and not absent ones, so the
    // result can be saved as it stands. The negative SortOrder has to survive the round trip too.
    static MessageTemplate Template(std::string_view id) {
        MessageTemplate t;
        t.Id = Id(id);
        t.Name = "Welcome";
        t.SortOrder = -2;
        t.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        t.UpdatedBy = Id("99999999-8888-7777-6666-555555555555");
        return t;
    }
    // Only the two ids are set; the texts and the linked person stay absent and are stored as
    // NULL.
    static EmergencyContact Contact(std::string_view id) {
        EmergencyContact c;
        c.Id = Id(id);
        c.PersonId = kPerson;
        return c;
    }
};

TEST_F(MessageTemplatesStoreTest, TemplatesReadBackWithEmptyTextsKept) {
    MessageTemplate empty = Template("0b0b0b0b-0000-0000-0000-000000000001");
    MessageTemplate full = Template("0b0b0b0b-0000-0000-0000-000000000002");
    full.Subject = "Grüße";
    full.Body = "Hello {FirstName}";
    templates().SaveMessageTemplate(empty);
    templates().SaveMessageTemplate(full);
    auto all = templates().GetAllMessageTemplates();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(Members(all[0]), Members(empty));
    EXPECT_EQ(Members(all[1]), Members(full));
    // quote() prints '' for an empty text and NULL for a missing one, so this proves that the
    // empty template was stored with real empty texts.
    EXPECT_EQ(Rows(R"(SELECT quote("Subject"), quote("Body") FROM "MessageTemplate" ORDER BY rowid)"),
              "'' | ''\n'Grüße' | 'Hello {FirstName}'\n");
    EXPECT_EQ(RecordsOf("MessageTemplate", ToText(full.Id)).Actor, "99999999-8888-7777-6666-555555555555");

    // A save refuses absent texts, so NULL can only be planted directly. The reader turns it into
    // an empty text.
    Exec(R"(UPDATE "MessageTemplate" SET "Subject" = NULL, "Body" = NULL)");
    for (const MessageTemplate& t : templates().GetAllMessageTemplates()) {
        EXPECT_EQ(t.Subject, "");
        EXPECT_EQ(t.Body, "");
    }
}

TEST_F(MessageTemplatesStoreTest, AbsentRequiredTextsWriteNothing) {
    // Each pass takes a complete template and removes one of the three texts through a member
    // pointer, so a failure can only come from that text.
    for (Text MessageTemplate::*member : {&MessageTemplate::Name, &MessageTemplate::Subject, &MessageTemplate::Body}) {
        MessageTemplate t = Template("0b0b0b0b-0000-0000-0000-000000000001");
        t.*member = std::nullopt;
        EXPECT_THROW(templates().SaveMessageTemplate(t), InvalidOperationError);
    }
    // Checked after the loop, so it covers the three refused saves together: no row and no change
    // record.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "MessageTemplate")"), 0);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(MessageTemplatesStoreTest, TemplateDeleteTombstonesAndASaveRevivesIt) {
    MessageTemplate t = Template("0b0b0b0b-0000-0000-0000-000000000001");
    templates().SaveMessageTemplate(t);
    templates().DeleteMessageTemplate(t.Id);
    EXPECT_TRUE(templates().GetAllMessageTemplates().empty());
    EXPECT_EQ(RecordsOf("MessageTemplate", ToText(t.Id)).Tombstones, 1);
    templates().SaveMessageTemplate(t);
    EXPECT_EQ(RecordsOf("MessageTemplate", ToText(t.Id)).Tombstones, 0);
    // No template has the empty id, so this covers a delete that finds no row from the start.
    ExpectRepeatedDeleteTombstonesOnce("MessageTemplate", ToText(Guid()),
                                       [&] { templates().DeleteMessageTemplate(Guid()); });
}

TEST_F(MessageTemplatesStoreTest, ContactsReadBackPerPerson) {
    EmergencyContact bare = Contact("0c0c0c0c-0000-0000-0000-000000000001");
    EmergencyContact full = Contact("0c0c0c0c-0000-0000-0000-000000000002");
    full.Name = "Anna";
    // An empty mobile number next to the absent one of bare: the stored rows below show them as an
    // empty column and as NULL.
    full.Mobile = "";
    full.Phone = "+41 44 000 00 00";
    full.Email = "anna@example.org";
    full.Relationship = "Sister";
    full.Notes = "Évenings only";
    full.IsRidedorudureMember = true;
    // The empty Guid is a value here, not a missing link: it is stored as its text of zeros, while
    // an absent link becomes NULL.
    full.LinkedPersonId = Guid();
    full.OrderIndex = -1;
    EmergencyContact other = Contact("0c0c0c0c-0000-0000-0000-000000000003");
    other.PersonId = Id("0b0b0b0b-0000-0000-0000-000000000009");
    for (const auto& c : {bare, full, other}) contacts().SaveEmergencyContact(c);

    auto mine = contacts().GetEmergencyContactsForPerson(kPerson);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(Members(mine[0]), Members(bare));
    EXPECT_EQ(Members(mine[1]), Members(full));
    // A person without contacts gets an empty list, not an error.
    EXPECT_TRUE(contacts().GetEmergencyContactsForPerson(Id("0b0b0b0b-0000-0000-0000-000000000008")).empty());
    EXPECT_EQ(Rows(R"(SELECT "Name", "Mobile", "LinkedPersonId" FROM "EmergencyContact" ORDER BY rowid LIMIT 2)"),
              "NULL | NULL | NULL\nAnna |  | 00000000-0000-0000-0000-000000000000\n");

    // Plants forms that differ from what a save writes: -1 for true, and a Guid in braces with
    // upper-case letters. The condition also matches the contact of the other person, which the
    // read below leaves out.
    Exec(R"(UPDATE "EmergencyContact" SET "IsRidedorudureMember" = -1,
                   "LinkedPersonId" = '{0B0B0B0B-0000-0000-0000-000000000009}' WHERE "Name" IS NULL)");
    EmergencyContact read = contacts().GetEmergencyContactsForPerson(kPerson).at(0);
    EXPECT_TRUE(read.IsRidedorudureMember);
    EXPECT_EQ(read.LinkedPersonId, Id("0b0b0b0b-0000-0000-0000-000000000009"));
}

// Contact sets no actor, and the upsert record carries the empty Guid.
TEST_F(MessageTemplatesStoreTest, ContactChangesCarryTheEmptyActor) {
    EmergencyContact c = Contact("0c0c0c0c-0000-0000-0000-000000000001");
    contacts().SaveEmergencyContact(c);
    Records r = RecordsOf("EmergencyContact", ToText(c.Id));
    EXPECT_EQ(r.Operation, "Upsert");
    EXPECT_EQ(r.Actor, ToText(Guid()));
    contacts().DeleteEmergencyContact(c.Id);
    EXPECT_TRUE(contacts().GetEmergencyContactsForPerson(kPerson).empty());
    // The row is already gone at this point, so the helper exercises deletes of a contact that
    // existed once.
    ExpectRepeatedDeleteTombstonesOnce("EmergencyContact", ToText(c.Id),
                                       [&] { contacts().DeleteEmergencyContact(c.Id); });
}

TEST_F(MessageTemplatesStoreTest, SuppressedFlowChangesRowsWithoutChangeRecords) {
    {
        // Stamping resumes when the block ends. The deletes name ids that were not saved, so one
        // template and one contact remain to show that the saves took effect.
        auto suppression = repo.Changes().SuppressSyncStamping();
        templates().SaveMessageTemplate(Template("0b0b0b0b-0000-0000-0000-000000000001"));
        templates().DeleteMessageTemplate(Id("0b0b0b0b-0000-0000-0000-000000000002"));
        contacts().SaveEmergencyContact(Contact("0c0c0c0c-0000-0000-0000-000000000001"));
        contacts().DeleteEmergencyContact(Id("0c0c0c0c-0000-0000-0000-000000000002"));
    }
    EXPECT_EQ(templates().GetAllMessageTemplates().size(), 1u);
    EXPECT_EQ(contacts().GetEmergencyContactsForPerson(kPerson).size(), 1u);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage::test
