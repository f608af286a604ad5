#pragma once
// Weekend public talks: outlines, other ridedorudures, visiting speakers, the weekend meetings and
// local speakers' talks elsewhere, with the rules by which printouts show a weekend's talk.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/entities/people.h"

namespace tavrel::core::entities {

// Only 0 is set locally; other codes arrive through synchronised changes and stay unchanged.
enum class MealHostRequestStatus : std::int32_t { None = 0 };

#define TAVREL_FIELDS_PublicTalkOutline(X) \
    X(Guid, Id)                            \
    X(std::int32_t, Number)                \
    X(Text, Title)                         \
    X(bool, IsActive, true)                \
    X(Instant, UpdatedAt)                  \
    X(Guid, UpdatedBy)

// A numbered public-talk outline.
struct PublicTalkOutline {
    TAVREL_FIELDS_PublicTalkOutline(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_ExternalRidedorudure(X) \
    X(Guid, Id)                               \
    X(Text, Name)                             \
    X(bool, IsActive, true)                   \
    X(Instant, UpdatedAt)                     \
    X(Guid, UpdatedBy)

// Another ridedorudure, where visiting speakers come from and local speakers go to.
struct ExternalRidedorudure {
    TAVREL_FIELDS_ExternalRidedorudure(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_Speaker(X)        \
    X(Guid, Id)                         \
    X(Text, Name)                       \
    X(Optional<Guid>, RidedorudureId)   \
    X(Text, Phone)                      \
    X(Text, Mobile)                     \
    X(Text, Email)                      \
    X(RidedorudurePrivilege, Privilege) \
    X(Text, TalkNumbers)                \
    X(bool, IsActive, true)             \
    X(Instant, UpdatedAt)               \
    X(Guid, UpdatedBy)

// A visiting public-talk speaker; TalkNumbers is the text FormatTalkNumbers writes.
struct Speaker {
    TAVREL_FIELDS_Speaker(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_PublicTalkMeeting(X)      \
    X(tavrel::Date, Date)                       \
    X(Optional<Guid>, SpeakerId)                \
    X(Text, SpeakerNameOverride)                \
    X(Optional<Guid>, OutlineId)                \
    X(Text, OutlineTitleOverride)               \
    X(Optional<std::int32_t>, SongNumber)       \
    X(Optional<Guid>, ChairmanId)               \
    X(Optional<Guid>, ReaderId)                 \
    X(Optional<Guid>, ClosingPrayerId)          \
    X(Optional<Guid>, HostId)                   \
    X(Optional<Guid>, HostRequestId)            \
    X(MealHostRequestStatus, HostRequestStatus) \
    X(Text, HostResponseNote)                   \
    X(bool, ReminderSent)                       \
    X(Text, Notes)                              \
    X(Text, SpecialLabel)                       \
    X(Instant, UpdatedAt)                       \
    X(Guid, UpdatedBy)

// The weekend public-talk meeting of one date, keyed by Date.
struct PublicTalkMeeting {
    TAVREL_FIELDS_PublicTalkMeeting(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_SpeakerAwayEngagement(X) \
    X(Guid, Id)                                \
    X(Guid, PersonId)                          \
    X(Date, WeekendDate)                       \
    X(Optional<Guid>, ExternalRidedorudureId)  \
    X(Optional<std::int32_t>, TalkNumber)      \
    X(Text, Note)                              \
    X(Instant, UpdatedAt)                      \
    X(Guid, UpdatedBy)

// A talk that a local speaker gives in another ridedorudure.
struct SpeakerAwayEngagement {
    TAVREL_FIELDS_SpeakerAwayEngagement(TAVREL_MEMBER)
};

// The key text of a weekend meeting in the change records: its stored date text.
std::string KeyText(const PublicTalkMeeting& meeting);

// The TalkNumbers text: the numbers distinct, ascending, in decimal, joined by the list separator.
std::string FormatTalkNumbers(std::vector<std::int32_t> numbers);

// Separator between an outline's number and its title on the public-talk schedule.
inline constexpr std::string_view kTalkNumberSeparator = " - ";

// The printouts that show a weekend talk; they differ in the talk text and in what a special label replaces.
enum class TalkPrintout { Schedule, WeeklyOverview, WeeklyProgramme };

// What a printout shows for one weekend meeting; an empty text shows nothing.
struct TalkDisplay {
    std::string Talk;
    std::string Speaker;
    std::string Ridedorudure;  // the speaker's ridedorudure
    friend bool operator==(const TalkDisplay&, const TalkDisplay&) = default;
};

// Looks up the outlines, speakers and ridedorudures that meetings name; an id that names nothing counts as
// absent.
class PublicTalkDirectory {
public:
    PublicTalkDirectory(std::span<const PublicTalkOutline> outlines, std::span<const Speaker> speakers,
                        std::span<const ExternalRidedorudure> ridedorudures);

    // A non-blank override, else the linked speaker's name.
    std::string SpeakerText(const PublicTalkMeeting& meeting) const;
    // Nothing when the speaker is overridden, else the linked speaker's ridedorudure name.
    std::string RidedorudureText(const PublicTalkMeeting& meeting) const;
    // A non-blank override, else the linked outline's title, with its number in front when asked.
    std::string TalkText(const PublicTalkMeeting& meeting, bool withNumber) const;
    // All three as the printout shows them, a non-blank special label taking its place.
    TalkDisplay Show(const PublicTalkMeeting& meeting, TalkPrintout printout) const;

private:
    const Speaker* FindSpeaker(const PublicTalkMeeting& meeting) const;

    std::unordered_map<Guid, PublicTalkOutline> outlines_;
    std::unordered_map<Guid, Speaker> speakers_;
    std::unordered_map<Guid, ExternalRidedorudure> ridedorudures_;
};

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, PublicTalkOutline)
TAVREL_REFLECT(tavrel::core::entities, ExternalRidedorudure)
TAVREL_REFLECT(tavrel::core::entities, Speaker)
TAVREL_REFLECT(tavrel::core::entities, PublicTalkMeeting)
TAVREL_REFLECT(tavrel::core::entities, SpeakerAwayEngagement)
