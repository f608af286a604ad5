#pragma once
// Importing a people file: reading and checking it, then planning, in memory, which people and groups are
// created or updated. Applying the plan is a loop of saves over the repository (Apply).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/common/clock.h"
#include "core/common/culture.h"
#include "core/common/errors.h"
#include "core/entities/people.h"
#include "core/interchange/people_interchange.h"
#include "core/storage/stores/people_store.h"

namespace tavrel::core::interchange {

class PlanBuilder;

// One usable line of a people file with the line it starts on.
struct PeopleFileLine {
    std::size_t Line = 0;
    CsvPerson Person;
};

// The usable lines of a people file, in file order. Each is kept as the place of its record in the bytes
// read, and read into its person (its cells split again, as views into the bytes) when it is asked for. The
// bytes must outlive it.
class PeopleFileLines {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PeopleFileLine;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        PeopleFileLine operator*() const { return (*lines_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        void operator++(int) { ++i_; }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        friend class PeopleFileLines;
        Iterator(const PeopleFileLines* lines, std::size_t i) : lines_(lines), i_(i) {}
        const PeopleFileLines* lines_ = nullptr;
        std::size_t i_ = 0;
    };

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    // The line as read from its record.
    PeopleFileLine operator[](std::size_t i) const;
    PeopleFileLine back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    friend class PeopleImport;
    // A record's line and its bytes [At, End); a file is far smaller than these numbers reach.
    struct Entry {
        std::uint32_t Line = 0;
        std::uint32_t At = 0;
        std::uint32_t End = 0;
    };

    std::string_view bytes_;
    char separator_ = '\0';
    std::shared_ptr<const PeopleColumns> columns_;
    std::vector<Entry> lines_;
};

// A people file read and checked, before anything is matched. Its lines point into the bytes read: keep them
// while the file is used.
struct PeopleFile {
    PeopleFileLines Lines;                  // in file order
    std::vector<std::size_t> SkippedLines;  // data lines that yield no name
    // Lines with more cells than the header, whose cells past it are not read (blank ones left out).
    std::vector<std::size_t> WiderLines;
    // Lines shorter than the header that end a run of such lines making one line of its width together: a
    // cell seems broken over them (CsvRead). Each is read as it stands.
    std::vector<std::size_t> BrokenLines;
    // Lines that are no person: those that repeat the header (two files joined into one), and those whose
    // first cell starts with "#", as a comment line does.
    std::vector<std::size_t> HeaderLines;
    std::vector<std::size_t> CommentLines;
    // The header's columns that an import does not apply (e-mail, gender, privilege, unknown ones), in file
    // order, each name once.
    std::vector<std::string> UnreadColumns;
};

// One save of an import: the new group first, when the line creates one, then the person. A step keeps only
// what its save needs beside the plan (the person is made when asked for: Plan::PersonAt).
struct PeopleImportStep {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // How the line's status columns change the person's status.
    enum class StatusChange : std::uint8_t { Keep, ToMoved, ToIdle, ToActiveUnlessMoved };

    std::size_t Line = 0;
    Guid PersonId;
    Instant At;                // when the plan made the step: the person's UpdatedAt (and CreatedAt when new)
    std::uint32_t Values = 0;  // where the line's applied values start in the plan's values
    std::uint32_t Previous = kNone;  // the step before it of the same person
    std::uint32_t Stored = kNone;    // for a person's first step, the stored person it matched
    std::uint32_t Group = kNone;     // the group the line names, in the plan's groups
    std::uint32_t NewGroup = kNone;  // the group the step creates, in the plan's new groups
    StatusChange Status = StatusChange::Keep;
    bool Later = false;      // a later step names the same person
    bool IsNew = false;      // created by this import, else matched
    bool Ambiguous = false;  // the line's name fits more than one person
};

class PeopleImport final {
public:
    PeopleImport() = delete;

    struct Result {
        int Created = 0;
        int Updated = 0;
        int GroupsCreated = 0;
        int Skipped = 0;  // lines without a usable name
        // The lines applied to one person, when more than one line named that person: each list in file
        // order, the lists by their first line.
        std::vector<std::vector<std::size_t>> SharedLines;
        // The lines whose name fits more than one person; each was applied to the first of them.
        std::vector<std::size_t> AmbiguousLines;
        std::vector<std::string> UnreadColumns;  // as in PeopleFile
        std::vector<std::size_t> WiderLines;     // as in PeopleFile
        std::vector<std::size_t> BrokenLines;    // as in PeopleFile
        std::vector<std::size_t> HeaderLines;    // as in PeopleFile
        std::vector<std::size_t> CommentLines;   // as in PeopleFile
        // The summary shown to the user; groups, skipped, shared and ambiguous lines, the columns not read,
        // the lines wider than the header, broken lines, repeated headers and comments only when there are
        // any.
        std::string ToString() const;
        friend bool operator==(const Result&, const Result&) = default;
    };

    // How far an import that failed got.
    struct Partial {
        int PeopleSaved = 0;                // stored, by the lines from the first on, each person once
        std::size_t RefusedLine = 0;        // the line whose save was refused; 0 when no line's save failed
        std::size_t FirstLineNotSaved = 0;  // the line of the first person not stored; 0 when all are
        bool SavesBegan = false;            // false when the import failed before its first save
        // The message that names the refused line and says what was stored.
        std::string ToString() const;
        friend bool operator==(const Partial&, const Partial&) = default;
    };

    struct Plan {
        std::vector<PeopleImportStep> Steps;  // in file order
        std::vector<std::size_t> SkippedLines;
        std::vector<std::vector<std::size_t>> SharedLines;  // as in Result
        std::vector<std::string> UnreadColumns;             // as in PeopleFile
        std::vector<std::size_t> WiderLines;                // as in PeopleFile
        std::vector<std::size_t> BrokenLines;               // as in PeopleFile
        std::vector<std::size_t> HeaderLines;               // as in PeopleFile
        std::vector<std::size_t> CommentLines;              // as in PeopleFile
        // What an import of the whole plan tells: the people it makes and changes, each once whatever
        // lines name it.
        Result Counts() const;
        // The people that the steps name, and those that the first `steps` steps name.
        std::size_t People() const { return PeopleIn(Steps.size()); }
        std::size_t PeopleIn(std::size_t steps) const;
        // The first and the last instant that the steps stamp their people with.
        std::pair<Instant, Instant> Stamps() const;
        // An import of the plan whose first `kept` steps are stored, cut short by step `failed`'s refusal
        // (or, without it, by a stop or a failed commit).
        Partial Reached(std::size_t kept, std::optional<std::size_t> failed) const;
        // The person of a step as it is to be saved, and the group it creates.
        entities::Person PersonAt(std::size_t step) const;
        std::optional<entities::ServiceGroup> NewGroupAt(std::size_t step) const;

        // Makes the steps' people, cheapest in step order: it keeps the person of each step that a later
        // step changes, until that step is made. A step asked for again is made anew from the person's first.
        class Maker {
        public:
            explicit Maker(const Plan& plan) : plan_(plan) {}
            entities::Person PersonAt(std::size_t step);

        private:
            const Plan& plan_;
            std::unordered_map<std::uint32_t, entities::Person> kept_;  // by step
        };

    private:
        friend class PeopleImport;
        friend class PlanBuilder;
        // The applied values of every line, one after the other (DisplayName, FullName, LastName, FirstName,
        // Address, Phone, Mobile), each as a code in 7-bit groups (0 when absent, 1 for a full name that
        // repeats the display name, else its length plus two), then its bytes: far smaller than the people
        // they make.
        std::string values_;
        std::vector<entities::Person> stored_;  // the stored people that lines matched
        std::vector<Guid> groups_;
        std::vector<entities::ServiceGroup> newGroups_;
    };

    // Larger files are refused unread. The application's own export of kMaxLines people with every column
    // filled, saved again by a spreadsheet with every cell quoted, is read with room to spare (about 24 MiB
    // with long values).
    static constexpr std::size_t kMaxFileBytes = 32u * 1024u * 1024u;
    // The most people lines and columns a file may have: far more than any list of people has (a
    // ridedorudure has a few hundred people), and few enough that the read and the plan stay small.
    static constexpr std::size_t kMaxLines = 50000;
    static constexpr std::size_t kMaxColumns = 1000;

    // Checks and reads the file's bytes, which the file points into. FormatError, naming the line, for a file
    // that is too large (in bytes, lines or columns; a line at its first cell past the columns), is not
    // UTF-8, leaves a quotation mark open, has a header that reads two ways (FormatFailure::ReadsTwoWays), is
    // saved with a colon or a space between its columns or with apostrophes quoting its cells
    // (SeparatorNotTaken, DelimiterNotTaken: saying what to save it with), or has a header without a name
    // column (saying how the header was split and what it holds). An empty file gives no lines.
    // OperationCanceledError when the token stops it, looked at after every line.
    static PeopleFile ReadFile(std::string_view bytes, std::stop_token stop = {});

    // Matches every line against the people (stored ones first, then those created by earlier lines) by
    // display name or full name, and the groups by name, both in the culture's order ignoring case. Pure:
    // saves nothing. OperationCanceledError when the token stops it, looked at for every person and line.
    static Plan MakePlan(
        const PeopleFile& file, std::span<const entities::Person> people,
        std::span<const entities::ServiceGroup> groups, const IClock& clock,
        const CultureCollator& names = CultureCollator(CultureCollator::Strength::IgnoreCase),
        std::stop_token stop = {});

    // Reads the file before any repository call, then loads people and groups (repository.People() and
    // repository.GroupsAndLinks()) and plans the import: the file and the loads end with the plan, which
    // holds all the saves need. Saves nothing; the token reaches the read, the loads and the plan.
    template <class Repository>
    static Plan Prepare(Repository& repository, std::string_view bytes, const IClock& clock,
                        std::stop_token stop = {}) {
        PeopleFile file = ReadFile(bytes, stop);
        auto people = repository.People().GetAllPeople(stop);
        auto groups = repository.GroupsAndLinks().GetAllServiceGroups(stop);
        return MakePlan(file, people, groups, clock, CultureCollator(CultureCollator::Strength::IgnoreCase),
                        stop);
    }

    // Saves the plan step by step in file order: each new group before the person that names it. A failure
    // leaves the earlier saves in place and, before its error goes on, tells `partial` (when given) how far
    // the import got: the people that the store reports kept. A people store that saves a list of people in
    // one go (SavePeople) gets all steps in one call, each person made as the store comes to it. `progress`,
    // when set, is told on the saving thread, each time more are stored, how many people are stored (a fresh
    // open finds them) of the people the import saves. The result counts the people made and changed that
    // the store reports kept.
    using Progress = std::function<void(std::size_t saved, std::size_t people)>;
    template <class Repository>
    static Result Save(Repository& repository, const Plan& plan, Partial* partial, const Progress& progress,
                       std::stop_token stop = {}) {
        if (partial) *partial = {};
        const std::size_t people = plan.People();
        storage::PeopleSaveProgress saved;
        if (progress) saved.Committed = [&](std::size_t kept) { progress(plan.PeopleIn(kept), people); };
        try {
            if constexpr (requires {
                              repository.People().SavePeople(storage::PersonSaveList(), &saved, stop);
                          }) {
                // Each save made as the store comes to it, and made once when asked again (a group's step
                // and its person's).
                Plan::Maker maker(plan);
                storage::PersonSave save;
                std::size_t made = SIZE_MAX;
                const storage::PersonSaveList saves{
                    plan.Steps.size(),
                    [&](std::size_t i) { return plan.Steps[i].NewGroup != PeopleImportStep::kNone; },
                    [&](std::size_t i) -> const storage::PersonSave& {
                        if (i != made) {
                            made = SIZE_MAX;
                            save = {plan.NewGroupAt(i), maker.PersonAt(i)};
                            made = i;
                        }
                        return save;
                    }};
                repository.People().SavePeople(saves, &saved, stop);
            } else {
                Plan::Maker maker(plan);
                for (std::size_t i = 0; i < plan.Steps.size(); ++i) {
                    saved.Kept = i;
                    saved.Failed = i;
                    if (stop.stop_requested()) throw OperationCanceledError();
                    if (auto group = plan.NewGroupAt(i))
                        repository.GroupsAndLinks().SaveServiceGroup(*group, stop);
                    repository.People().SavePerson(maker.PersonAt(i), stop);
                    if (saved.Committed) saved.Committed(i + 1);
                }
                saved.Kept = plan.Steps.size();
            }
        } catch (const OperationCanceledError&) {
            if (partial) *partial = plan.Reached(saved.Kept, std::nullopt);
            throw;
        } catch (...) {
            if (partial) *partial = plan.Reached(saved.Kept, saved.Failed);
            throw;
        }
        return plan.Counts();
    }

    // Prepare, then Save. A failure before the first save leaves `partial` (when given) saying so.
    template <class Repository>
    static Result Apply(Repository& repository, std::string_view bytes, const IClock& clock, Partial* partial,
                        const Progress& progress, std::stop_token stop = {}) {
        if (partial) *partial = {};
        const Plan plan = Prepare(repository, bytes, clock, stop);
        return Save(repository, plan, partial, progress, stop);
    }
    template <class Repository>
    static Result Apply(Repository& repository, std::string_view bytes, const IClock& clock, Partial* partial,
                        std::stop_token stop = {}) {
        return Apply(repository, bytes, clock, partial, Progress(), stop);
    }
    template <class Repository>
    static Result Apply(Repository& repository, std::string_view bytes, const IClock& clock,
                        std::stop_token stop = {}) {
        return Apply(repository, bytes, clock, nullptr, Progress(), stop);
    }
    // What a running import says of its progress: the people saved of the people it saves.
    static std::string ProgressText(std::size_t saved, std::size_t people);
};

}  // namespace tavrel::core::interchange
