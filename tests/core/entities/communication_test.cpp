/*
 * Checks the built-in e-mail texts, the placeholder tables of e-mail and message templates, and
 * the start values of the communication entities. The two tables overlap in a few pairs, and the
 * tests address those by index, so inserting or reordering pairs means updating the indexes here.
 * The default texts are then scanned to show that what they put in braces is a placeholder from
 * the e-mail table.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/entities/communication.h"

namespace tavrel::core::entities {
namespace {

TEST(EmailTemplatesTest, StartsWithTheBuiltInTextsAndAnEmptyLink) {
    EmailTemplates t;
    EXPECT_EQ(t.MessageSubject, std::string(EmailTemplateDefaults::MessageSubject));
    EXPECT_EQ(t.MessageBody, std::string(EmailTemplateDefaults::MessageBody));
    EXPECT_EQ(t.AssignmentSubject, std::string(EmailTemplateDefaults::AssignmentSubject));
    EXPECT_EQ(t.AssignmentBody, std::string(EmailTemplateDefaults::AssignmentBody));
    EXPECT_EQ(t.ReminderSubject, std::string(EmailTemplateDefaults::ReminderSubject));
    EXPECT_EQ(t.ReminderBody, std::string(EmailTemplateDefaults::ReminderBody));
    EXPECT_FALSE(t.AutoSendAssignmentEmails);
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(t.AppDownloadLink.has_value());
    EXPECT_EQ(*t.AppDownloadLink, "");
    // The default subject consists of one placeholder and nothing else.
    EXPECT_EQ(*t.MessageSubject, EmailTemplates::Placeholders[1].first);
}

TEST(EmailTemplatesTest, PlaceholderTablesShareOnlyTheirStatedTexts) {
    const auto& mt = MessageTemplate::Placeholders;
    const auto& et = EmailTemplates::Placeholders;
    // E-mail pair -> message-template pair with the same placeholder (0-based).
    const std::map<int, int> shared = {{0, 0}, {3, 9}, {4, 8}, {5, 10}, {6, 3}};
    for (auto [e, m] : shared) EXPECT_EQ(et[e].first, mt[m].first) << e;
    // Pair 0 shares its placeholder but has its own description, while pair 6 shares both.
    EXPECT_NE(et[0].second, mt[0].second);
    EXPECT_EQ(et[6].second, mt[3].second);

    // Apart from those, every placeholder, description and default text is distinct.
    std::map<std::string_view, int> uses;
    for (const auto& p : mt) ++uses[p.first], ++uses[p.second];
    for (int i = 0; i < static_cast<int>(et.size()); ++i) {
        // Shared placeholders were already counted through the message table; counting them again
        // would give 2. The same holds for the description of pair 6 below.
        if (!shared.count(i)) ++uses[et[i].first];
        if (i != 6) ++uses[et[i].second];
    }
    // MessageSubject is left out because it equals the placeholder of e-mail pair 1 and would
    // raise that count to 2.
    for (auto text : {EmailTemplateDefaults::MessageBody, EmailTemplateDefaults::AssignmentSubject,
                      EmailTemplateDefaults::AssignmentBody, EmailTemplateDefaults::ReminderSubject,
                      EmailTemplateDefaults::ReminderBody})
        ++uses[text];
    for (const auto& [text, count] : uses) EXPECT_EQ(count, 1) << text;
}

TEST(EmailTemplatesTest, DefaultTextsUseOnlyKnownPlaceholders) {
    for (auto text : {EmailTemplateDefaults::MessageSubject, EmailTemplateDefaults::MessageBody,
                      EmailTemplateDefaults::AssignmentSubject, EmailTemplateDefaults::AssignmentBody,
                      EmailTemplateDefaults::ReminderSubject, EmailTemplateDefaults::ReminderBody}) {
        for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
            // In "Hi {a}" the braces stand at 3 and 5, so the length is 5 + 1 - 3 = 3 and the
            // piece is "{a}".
            auto used = text.substr(open, text.find('}', open) + 1 - open);
            bool known = false;
            for (const auto& p : EmailTemplates::Placeholders) known = known || p.first == used;
            EXPECT_TRUE(known) << used << " in " << text;
        }
    }
}

TEST(CommunicationDefaultsTest, EmptyValuesAreNotAbsent) {
    MessageTemplate m;
    EXPECT_FALSE(m.Name.has_value());
    // An absent optional never equals a string, so this checks presence as well as emptiness.
    EXPECT_EQ(m.Subject, std::string());
    EXPECT_EQ(m.Body, std::string());

    NoticeBoardAttachment a;
    ASSERT_TRUE(a.Data.has_value());
    EXPECT_TRUE(a.Data->empty());
}

}  // namespace
}  // namespace tavrel::core::entities
