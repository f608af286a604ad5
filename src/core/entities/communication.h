/*
 * Declares the plain records for emergency contacts, notices, notifications and message texts.
 * Each record is written once as a TAVREL_FIELDS list of type, name and optional initial value;
 * the struct expands the list into its data members, and TAVREL_REFLECT names the struct again at
 * the end. EmailTemplateDefaults supplies the starting texts that EmailTemplates copies into its
 * own fields. The structs neither check their values nor replace placeholders, so that work falls
 * to the code that uses them.
 */
#pragma once
// Emergency contacts, notices, notifications and message templates.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

enum class NoticeCategory : std::int32_t { Default = 0 };
enum class NotificationKind : std::int32_t { Default = 0, AssignmentConfirmation = 1 };
// With a ResponseChoice present, None counts as a refusal.
enum class NotificationResponse : std::int32_t { None = 0, Accepted = 1 };

// A placeholder that a template text may contain, and what it stands for.
using PlaceholderPair = std::pair<std::string_view, std::string_view>;

// LinkedPersonId may be absent, PersonId may not, so test the link before use. A Text field that
// is absent differs from an empty one; IsBlank treats both alike.
#define TAVREL_FIELDS_EmergencyContact(X) \
    X(Guid, Id)                           \
    X(Guid, PersonId)                     \
    X(Text, Name)                         \
    X(Text, Mobile)                       \
    X(Text, Phone)                        \
    X(Text, Email)                        \
    X(Text, Relationship)                 \
    X(Text, Notes)                        \
    X(bool, IsRidedorudureMember)         \
    X(Optional<Guid>, LinkedPersonId)     \
    X(std::int32_t, OrderIndex)

// Whom to call for a person in an emergency.
struct EmergencyContact {
    TAVREL_FIELDS_EmergencyContact(TAVREL_MEMBER)
};

// DisplayDate and ExpiryDate can each be absent without the other, so a reader tests them
// separately.
#define TAVREL_FIELDS_NoticeBoardItem(X) \
    X(Guid, Id)                          \
    X(NoticeCategory, Category)          \
    X(Text, Title)                       \
    X(Text, Body)                        \
    X(Optional<Date>, DisplayDate)       \
    X(Optional<Date>, ExpiryDate)        \
    X(Text, Link)                        \
    X(std::int32_t, Ordinal)             \
    X(Instant, UpdatedAt)                \
    X(Guid, UpdatedBy)

// One entry of the notice board.
struct NoticeBoardItem {
    TAVREL_FIELDS_NoticeBoardItem(TAVREL_MEMBER)
};

// std::in_place builds an empty vector inside the optional; without it Data would start absent,
// which Bytes keeps apart from empty. Size is a field of its own and does not follow Data: putting
// three bytes into Data leaves Size unchanged.
#define TAVREL_FIELDS_NoticeBoardAttachment(X) \
    X(Guid, Id)                                \
    X(Guid, NoticeItemId)                      \
    X(Text, FileName)                          \
    X(Text, ContentType)                       \
    X(Bytes, Data, std::in_place)              \
    X(std::int64_t, Size)                      \
    X(Text, DriveFileId)                       \
    X(Text, DriveLink)                         \
    X(Instant, UpdatedAt)                      \
    X(Guid, UpdatedBy)

// A file attached to a notice. Data starts as the empty block; Size is filled only by the store's listing.
struct NoticeBoardAttachment {
    TAVREL_FIELDS_NoticeBoardAttachment(TAVREL_MEMBER)
};

// Response alone cannot tell an unanswered request from a refusal, since both are None; read
// ResponseChoice with it. None without a choice is not yet a refusal, None with a choice is one.
// ResponseDeadline, ReadAt and RespondedAt may be absent and need a test before use.
#define TAVREL_FIELDS_Notification(X)       \
    X(Guid, Id)                             \
    X(Guid, RecipientPersonId)              \
    X(NotificationKind, Kind)               \
    X(Text, Title)                          \
    X(Text, Body)                           \
    X(Text, Link)                           \
    X(bool, RequiresResponse)               \
    X(Text, ResponseOptions)                \
    X(Text, ResponseChoice)                 \
    X(NotificationResponse, Response)       \
    X(Optional<Instant>, ResponseDeadline)  \
    X(Guid, BatchId)                        \
    X(Instant, CreatedAt)                   \
    X(Guid, CreatedBy)                      \
    X(Optional<Instant>, ReadAt)            \
    X(Optional<Instant>, RespondedAt)       \
    X(Instant, UpdatedAt)                   \
    X(Guid, UpdatedBy)

// A message to one person, optionally awaiting an answer. An assignment-confirmation request has Kind 1
// and the assignment's key in Link.
struct Notification {
    TAVREL_FIELDS_Notification(TAVREL_MEMBER)
};

// Subject and Body start as present but empty text, while Name is given no initial value and so
// starts absent; a reader of a fresh template meets both.
#define TAVREL_FIELDS_MessageTemplate(X) \
    X(Guid, Id)                          \
    X(Text, Name)                        \
    X(Text, Subject, std::string())      \
    X(Text, Body, std::string())         \
    X(std::int32_t, SortOrder)           \
    X(Instant, UpdatedAt)                \
    X(Guid, UpdatedBy)

// A reusable message text.
struct MessageTemplate {
    // Placeholders below is static and outside the field list, so no object carries it. Its size
    // is written by hand: a twelfth pair does not compile until the 11 is raised, and a pair
    // removed without lowering it leaves two empty views at the end.
    TAVREL_FIELDS_MessageTemplate(TAVREL_MEMBER)

    // Stored templates contain these placeholders, so the texts never change.
    static constexpr std::array<PlaceholderPair, 11> Placeholders{{
        {"{FirstName}", "The recipient's first name"},
        {"{LastName}", "The recipient's last name"},
        {"{FullName}", "The recipient's full name"},
        {"{RidedorudureName}", "The name of the ridedorudure"},
        {"{Today}", "Today's date"},
        {"{SenderName}", "The sender's name"},
        {"{ServiceGroup}", "The recipient's field-service group"},
        {"{SenderEmail}", "The sender's e-mail address"},
        {"{AssignmentDate}", "The date of an assignment"},
        {"{Assignment}", "The name of an assignment"},
        {"{AppDownloadLink}", "The link to download the companion app"},
    }};
};

// The built-in e-mail texts; stored documents contain their placeholders, so they never change.
struct EmailTemplateDefaults {
    static constexpr std::string_view MessageSubject = "{Subject}";
    static constexpr std::string_view MessageBody = "Dear {FirstName},\n\n{Message}\n\n{RidedorudureName}";
    static constexpr std::string_view AssignmentSubject = "Your assignment on {AssignmentDate}";
    // The compiler joins adjacent literals with nothing between them, so the line breaks must
    // stand inside the pieces. Of the three default bodies, this is the one that holds
    // {AppDownloadLink}.
    static constexpr std::string_view AssignmentBody =
        "Dear {FirstName},\n\nYou have been assigned to {Assignment} on {AssignmentDate}.\n\n"
        "Get the companion app: {AppDownloadLink}\n\n{RidedorudureName}";
    static constexpr std::string_view ReminderSubject = "Reminder: {Assignment} on {AssignmentDate}";
    static constexpr std::string_view ReminderBody =
        "Dear {FirstName},\n\nThis is a reminder of your assignment to {Assignment} on {AssignmentDate}.\n\n"
        "{RidedorudureName}";
};

// std::string(...) copies each default, so an object's text can be edited without touching the
// constants. The defaults apply when an object is built; a text set absent later is not refilled.
// One UpdatedAt and UpdatedBy stamp covers the whole document, and no text has a stamp of its own.
#define TAVREL_FIELDS_EmailTemplates(X)                                              \
    X(Text, MessageSubject, std::string(EmailTemplateDefaults::MessageSubject))       \
    X(Text, MessageBody, std::string(EmailTemplateDefaults::MessageBody))             \
    X(Text, AssignmentSubject, std::string(EmailTemplateDefaults::AssignmentSubject)) \
    X(Text, AssignmentBody, std::string(EmailTemplateDefaults::AssignmentBody))       \
    X(Text, ReminderSubject, std::string(EmailTemplateDefaults::ReminderSubject))     \
    X(Text, ReminderBody, std::string(EmailTemplateDefaults::ReminderBody))           \
    X(bool, AutoSendAssignmentEmails)                                                 \
    X(Text, AppDownloadLink, std::string())                                           \
    X(Instant, UpdatedAt)                                                             \
    X(Guid, UpdatedBy)

// The one document of e-mail texts of a database, stored and replicated whole.
struct EmailTemplates {
    // {Subject} and {Message} stand in this list but not in that of MessageTemplate, so a text
    // copied from here to there can carry placeholders the other list does not name.
    TAVREL_FIELDS_EmailTemplates(TAVREL_MEMBER)

    static constexpr std::array<PlaceholderPair, 7> Placeholders{{
        {"{FirstName}", "First name of the person who receives the e-mail"},
        {"{Subject}", "Subject of the message being sent"},
        {"{Message}", "Text of the message being sent"},
        {"{Assignment}", "The assignment the e-mail is about"},
        {"{AssignmentDate}", "Date of the assignment the e-mail is about"},
        {"{AppDownloadLink}", "Link from which members download the companion app"},
        {"{RidedorudureName}", "The name of the ridedorudure"},
    }};
};

}  // namespace tavrel::core::entities

// These lines stand outside the namespace and so pass it as an argument. Each struct with a field
// list has its line here; EmailTemplateDefaults has none, as it holds constants and no fields.
TAVREL_REFLECT(tavrel::core::entities, EmergencyContact)
TAVREL_REFLECT(tavrel::core::entities, NoticeBoardItem)
TAVREL_REFLECT(tavrel::core::entities, NoticeBoardAttachment)
TAVREL_REFLECT(tavrel::core::entities, Notification)
TAVREL_REFLECT(tavrel::core::entities, MessageTemplate)
TAVREL_REFLECT(tavrel::core::entities, EmailTemplates)
