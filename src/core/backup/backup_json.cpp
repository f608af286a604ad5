/*
 * Turns a BackupData into indented JSON text and back, with both directions driven by the
 * reflected field lists, so that a field of a type handled here is written and read once it is in
 * its record's list. Writing recurses between WriteRecord and Write, all of it appending to one
 * IndentedWriter. Reading mirrors it through ReadRecord, ReadMember and Read. Beside the JSON
 * reader, BackupReader keeps the path to the current value and the place where that value starts;
 * both must be current whenever something throws, since Document builds the location in the error
 * text from them.
 */
#include "core/backup/backup_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/common/entity_json.h"
#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/number_text.h"

namespace tavrel::core::backup {

namespace {

using namespace tavrel::core::entities;

// The writer and the reader share this limit: the writer throws at the 65th open bracket, so
// raising it for one side alone would let a backup be written that cannot be read back.
constexpr int kMaxDepth = 64;

using json::detail::IsList;
using json::detail::IsOptional;

// The members a reader refuses to do without, by record.
template <class E>
std::span<const std::string_view> RequiredMembers() {
    using namespace std::string_view_literals;
    // The names must equal the declared field names to the letter: ReadRecord marks a member as
    // seen by comparing the two, so a misspelt name here would fail every read of that record.
    if constexpr (std::same_as<E, ServiceGroup>) {
        static constexpr std::array v{"Id"sv, "Name"sv, "CreatedAt"sv, "UpdatedAt"sv};
        return v;
    } else if constexpr (std::same_as<E, UnavailabilityEntry>) {
        static constexpr std::array v{"Id"sv, "PersonId"sv, "DateRangeStart"sv, "DateRangeEnd"sv};
        return v;
    } else if constexpr (std::same_as<E, PersonDutyTypeAssignment>) {
        static constexpr std::array v{"PersonId"sv, "DutyTypeId"sv};
        return v;
    } else if constexpr (std::same_as<E, Person>) {
        static constexpr std::array v{"Id"sv,        "DisplayName"sv, "FullName"sv, "Gender"sv,
                                      "CreatedAt"sv, "UpdatedAt"sv,   "UpdatedBy"sv};
        return v;
    } else if constexpr (std::same_as<E, FieldServiceMeetingTime>) {
        static constexpr std::array v{"Id"sv, "DayOfWeek"sv, "StartTime"sv, "UpdatedAt"sv, "UpdatedBy"sv};
        return v;
    } else if constexpr (std::same_as<E, FieldServiceAssignment>) {
        static constexpr std::array v{"Date"sv, "StartTime"sv, "UpdatedAt"sv, "UpdatedBy"sv};
        return v;
    } else if constexpr (std::same_as<E, RidedorudureEvent>) {
        static constexpr std::array v{"Id"sv, "Name"sv, "StartDate"sv, "UpdatedAt"sv, "UpdatedBy"sv};
        return v;
    } else if constexpr (std::same_as<E, RidedorudureProfile>) {
        static constexpr std::array v{"Id"sv, "Code"sv, "UpdatedAt"sv, "UpdatedBy"sv};
        return v;
    } else {
        // A record without a list of its own, BackupData among them, is never refused for a
        // missing member; for the root, ReadRecord notes the absence in CarriesWriterMembers
        // instead.
        return {};
    }
}

template <class E>
bool IsRequired(std::string_view member) {
    auto r = RequiredMembers<E>();
    return std::find(r.begin(), r.end(), member) != r.end();
}

// A member the writer leaves out whatever it holds: the secret of the online meeting.
template <class E>
bool NeverWritten(std::string_view member) {
    // Only WriteRecord asks this. The reader makes no such exception, so a file that does carry
    // the declared member has it read like any other.
    return std::same_as<E, RidedorudureProfile> && member == "MeetingPassword";
}

// ---- Writing ----

class IndentedWriter {
public:
    std::vector<std::uint8_t> out;

    // Checked before the push, so 64 containers may be open at once. The bracket is already in the
    // output when this throws, which does no harm because the exception leaves WriteBackupJson and
    // the buffer goes with it.
    void Open(char c) {
        out.push_back(static_cast<std::uint8_t>(c));
        if (static_cast<int>(first_.size()) >= kMaxDepth)
            throw InvalidOperationError(fmt::format("A backup cannot nest deeper than {} levels.", kMaxDepth));
        first_.push_back(true);
    }
    // The entry is popped before the line end, so the bracket is indented like the line that
    // opened it. A container that got no item is closed on the same line, as {} or []. Each call
    // needs an Open before it, since back() on an empty vector is undefined.
    void Close(char c) {
        bool empty = first_.back();
        first_.pop_back();
        if (!empty) NewLine();
        out.push_back(static_cast<std::uint8_t>(c));
    }
    // Before a member or an element: the separator, a line end and the indentation.
    void Item() {
        if (!first_.back()) out.push_back(',');
        first_.back() = false;
        NewLine();
    }
    void Raw(std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
    void Quoted(std::string_view ascii) {
        out.push_back('"');
        Raw(ascii);
        out.push_back('"');
    }

private:
    void NewLine() {
        out.push_back('\n');
        // Two spaces for each open container: an element of a list in the root object has two open
        // around it and is indented by four.
        out.insert(out.end(), 2 * first_.size(), static_cast<std::uint8_t>(' '));
    }
    // One entry for each open container, true until its first item is written; the size is the
    // current depth.
    std::vector<bool> first_;
};

// Each member's quoted name, a colon and a space, prepared once per record.
template <class E>
const std::vector<std::string>& NameTexts() {
    // Filled in ForEachField's order, which is what lets WriteRecord pair names with members by a
    // running index.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        ForEachField<E>([&](std::string_view n, auto) { v.push_back(json::Writer::EscapedName(n) + " "); });
        return v;
    }();
    return names;
}

template <class T>
void Write(IndentedWriter& w, const T& v);

template <class E>
    requires kIsReflected<E>
void WriteRecord(IndentedWriter& w, const E& record) {
    const auto& names = NameTexts<E>();
    std::size_t i = 0;
    w.Open('{');
    ForEachField<E>([&](std::string_view name, auto member) {
        const auto& value = record.*member;
        // The index moves on before any of the returns below, so a member left out does not shift
        // the names of those after it.
        const std::string& nameText = names[i++];
        using V = std::remove_cvref_t<decltype(value)>;
        if (NeverWritten<E>(name)) return;
        // These tests must come before Item, which would already have written a comma and a line
        // end. A null list is left out, but an empty one that is not null is written as [].
        if constexpr (IsOptional<V>::value) {
            if (!value) return;
        } else if constexpr (IsList<V>::value) {
            if (value.IsNull()) return;
        }
        w.Item();
        w.Raw(nameText);
        Write(w, value);
    });
    w.Close('}');
}

template <class T>
void Write(IndentedWriter& w, const T& v) {
    // The order of the branches matters: bool also satisfies std::integral, and std::to_chars does
    // not accept a bool.
    if constexpr (std::same_as<T, bool>) {
        w.Raw(v ? "true" : "false");
    } else if constexpr (std::is_enum_v<T>) {
        Write(w, static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::integral<T>) {
        // A 64-bit integer takes at most 20 characters, sign included, so the conversion cannot
        // run out of room and its error code is not looked at.
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        w.Raw(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
    } else if constexpr (std::same_as<T, double>) {
        // JSON has no way to write an infinity or a NaN.
        if (!std::isfinite(v)) throw ArgumentError("A number that is not finite cannot be written to a backup.");
        w.Raw(FormatRoundTripDouble(v));
    } else if constexpr (std::same_as<T, std::string>) {
        w.out.push_back('"');
        json::AppendEscaped(w.out, v);
        w.out.push_back('"');
    } else if constexpr (std::same_as<T, Guid>) {
        w.Quoted(json::GuidText(v));
    } else if constexpr (std::same_as<T, Date>) {
        w.Quoted(json::DateText(v));
    } else if constexpr (std::same_as<T, TimeOfDay>) {
        w.Quoted(json::TimeText(v));
    } else if constexpr (std::same_as<T, Instant>) {
        w.Quoted(json::InstantText(v));
    } else if constexpr (IsOptional<T>::value) {
        // Dereferenced without a test because WriteRecord has already returned for a member that
        // is empty.
        Write(w, *v);
    } else if constexpr (IsList<T>::value) {
        w.Open('[');
        for (const auto& e : v) {
            w.Item();
            Write(w, e);
        }
        w.Close(']');
    } else {
        WriteRecord(w, v);
    }
}

// ---- Reading ----

class BackupReader {
public:
    explicit BackupReader(std::span<const std::uint8_t> bytes) : bytes_(bytes), r_(bytes, kMaxDepth) {}

    // Every FormatError from below passes through here once to gain its location. Nothing pops
    // path_ or clears valueStart_ while the exception unwinds, so they still describe the place of
    // the fault. None is returned for the literal null alone.
    std::optional<BackupData> Document() {
        try {
            if (r_.TryNull()) {
                r_.End();
                return std::nullopt;
            }
            BackupData data;
            // Located compares with this exact phrase to tell that the file is no backup at all;
            // the two texts must change together.
            if (r_.Peek() != json::Reader::Kind::Object) Fail("the document is not an object");
            ReadRecord(data);
            r_.End();
            return data;
        } catch (const FormatError& e) {
            throw FormatError(Located(e.what()));
        }
    }

private:
    // A fault at the current value; the reader's own faults come here through Document's handler.
    [[noreturn]] void Fail(std::string_view what) { throw FormatError(std::string(what)); }

    // The fault as a sentence that says where it is, the line and the character within it counted from 1
    // as an editor counts them, and what to do.
    std::string Located(std::string_view what) const {
        constexpr std::string_view kAdvice =
            " Choose a backup that Tavrel saved and that no program changed since.";
        // The JSON reader's messages name the byte offset; the located message says line and character.
        constexpr std::string_view kReaderPrefix = "Invalid JSON at byte ";
        const bool syntax = what.starts_with(kReaderPrefix);
        if (syntax) {
            auto colon = what.find(": ");
            if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
        }
        if (what.ends_with('.')) what.remove_suffix(1);
        // The marked start wins over the reader's position, because a text of the wrong form, such
        // as a bad date, has already been consumed when the fault is found and the reader stands
        // behind it.
        const std::size_t pos = std::min(valueStart_.value_or(r_.Position()), bytes_.size());
        std::size_t line = 1, character = 1;
        for (std::size_t i = 0; i < pos; ++i) {
            if (bytes_[i] == '\n') {
                ++line;
                character = 1;
            } else if ((bytes_[i] & 0xC0) != 0x80) {  // a character's first byte
                ++character;
            }
        }
        // Joined from the pieces the reads pushed, for example $.People[3].FullName; list indexes
        // count from 0, unlike lines and characters.
        std::string path = "$";
        for (const auto& p : path_) path += p;
        const auto at = [&] { return fmt::format("line {}, character {}", line, character); };
        std::size_t first = 0;  // the document's first character that is not a space
        while (first < bytes_.size() && (bytes_[first] == ' ' || bytes_[first] == '\t' ||
                                         bytes_[first] == '\n' || bytes_[first] == '\r'))
            ++first;
        // This return also guards the next test, which reads the byte at first.
        if (first == bytes_.size())
            return fmt::format("The backup file cannot be read: it is empty.{}", kAdvice);
        if (path_.empty() && pos == first && (syntax || what == "the document is not an object")) {
            const char c = static_cast<char>(bytes_[first]);
            const std::string begins = c > ' ' && c < 0x7F ? fmt::format(" with \u201C{}\u201D", c) : "";
            return fmt::format(
                "The backup file cannot be read: it begins{} ({}), where a backup begins with "
                "\u201C{{\u201D, so it is no backup.{}",
                begins, at(), kAdvice);
        }
        if (syntax && pos >= bytes_.size())
            return fmt::format(
                "The backup file cannot be read: it ends at {} before the backup does ({} at {}), as a file "
                "cut short does.{}",
                at(), what, path, kAdvice);
        return fmt::format("The backup file cannot be read: {} at {} ({}).{}", what, path, at(), kAdvice);
    }

    // The elements of the list that starts at the reader's place, counted by a reader of their own; 0 where
    // it is not well-formed, which the read itself then finds.
    std::size_t ElementsAhead() const {
        // The reader of its own leaves r_ where it is, so the list is scanned twice: once to
        // count, once to read.
        try {
            json::Reader ahead(bytes_.subspan(r_.Position()), kMaxDepth);
            std::size_t n = 0;
            ahead.BeginArray();
            while (ahead.NextElement()) {
                ahead.Skip();
                ++n;
            }
            return n;
        } catch (const FormatError&) {
            return 0;
        }
    }

    // Marks the start of the value about to be read, for the position of a fault in its form.
    void MarkValue() {
        r_.Peek();
        valueStart_ = r_.Position();
    }
    // Needed once a value is read or its contents are entered; otherwise a later fault would be
    // reported at the start of this older value.
    void ClearMark() { valueStart_.reset(); }

    template <class E>
        requires kIsReflected<E>
    void ReadRecord(E& record) {
        auto required = RequiredMembers<E>();
        std::vector<bool> seen(required.size());
        bool version = false, created = false;  // the members every backup writer writes
        r_.BeginObject();
        std::string name;
        while (r_.NextMember(name)) {
            bool matched = false;
            ForEachField<E>([&](std::string_view declared, auto member) {
                // ForEachField goes on through the remaining fields after a match, so they are
                // turned away here.
                if (matched || declared != name) return;
                matched = true;
                path_.push_back("." + name);
                ReadMember<E>(declared, record.*member);
                path_.pop_back();
                for (std::size_t k = 0; k < required.size(); ++k)
                    if (required[k] == declared) seen[k] = true;
                // Set for each record, as groups and people have a CreatedAt too, but used only
                // for the root below.
                version = version || declared == "FormatVersion";
                created = created || declared == "CreatedAt";
            });
            if (!matched) r_.Skip();
        }
        // Checked after the object has ended, so the path names the record and the position is
        // where the reader then stands.
        for (std::size_t k = 0; k < required.size(); ++k)
            if (!seen[k]) Fail(fmt::format("the required member {} is missing", required[k]));
        if constexpr (std::same_as<E, BackupData>) record.CarriesWriterMembers = version && created;
    }

    template <class E, class V>
    void ReadMember(std::string_view declared, V& value) {
        // Read does not know which member it fills and takes any null as an absent value, so a
        // null in a required text has to be caught here. The mark is still set when this fails and
        // points at the null.
        if constexpr (std::same_as<V, Text>) {
            MarkValue();
            if (r_.TryNull()) {
                if (IsRequired<E>(declared)) Fail("a required text is null");
                value.reset();
                ClearMark();
                return;
            }
            ClearMark();
        }
        Read(value);
    }

    template <class T>
    void Read(T& v) {
        MarkValue();
        if constexpr (IsOptional<T>::value) {
            if (r_.TryNull()) {
                v.reset();
                ClearMark();
                return;
            }
            typename T::value_type inner{};
            Read(inner);
            v = std::move(inner);
            return;
        } else if constexpr (IsList<T>::value) {
            if (r_.Peek() == json::Reader::Kind::Null) Fail("a list is null");
            if (r_.Peek() != json::Reader::Kind::Array) Fail("expected a list");
            ClearMark();
            // Filled apart and moved in when complete, so a repeated member replaces the earlier
            // list instead of adding to it. The bound on the reserve: a file of 1,000,000 bytes
            // and elements of 200 bytes allow at most 10,000 places, whatever the count says.
            T fresh;
            // A list of the root (people, assignments: the bulk of a file) is made at its size at once, so
            // that its growth never holds it twice.
            // No more than twice the file's size is set aside, whatever a list of empty elements counts.
            if (path_.size() == 1)
                fresh.reserve(std::min(ElementsAhead(), 2 * bytes_.size() / sizeof(typename T::value_type)));
            r_.BeginArray();
            std::size_t index = 0;
            while (r_.NextElement()) {
                path_.push_back(fmt::format("[{}]", index++));
                MarkValue();
                if (r_.Peek() == json::Reader::Kind::Null) Fail("a list element is null");
                typename T::value_type e{};
                Read(e);
                fresh.push_back(std::move(e));
                path_.pop_back();
            }
            v = std::move(fresh);
            return;
        } else if constexpr (std::same_as<T, bool>) {
            v = r_.Bool();
        } else if constexpr (std::is_enum_v<T>) {
            // Of the integers wider than a bool, Read takes only std::int32_t, so an enum over
            // another such type does not compile here.
            std::underlying_type_t<T> u{};
            Read(u);
            v = static_cast<T>(u);
        } else if constexpr (std::same_as<T, std::int32_t>) {
            v = static_cast<std::int32_t>(r_.Integer(INT32_MIN, INT32_MAX));
        } else if constexpr (std::same_as<T, double>) {
            v = r_.Double();
        } else if constexpr (std::same_as<T, std::string>) {
            v = r_.String();
        } else if constexpr (std::same_as<T, Guid>) {
            // String has moved past the value by now, so this fault and those of the dates and
            // times below rely on the mark set at the top.
            if (!json::ParseGuidText(r_.String(), v)) Fail("not an identifier");
        } else if constexpr (std::same_as<T, Date>) {
            if (!json::ParseDateText(r_.String(), v)) Fail("not a date");
        } else if constexpr (std::same_as<T, TimeOfDay>) {
            if (!json::ParseTimeText(r_.String(), v)) Fail("not a time of day");
        } else if constexpr (std::same_as<T, Instant>) {
            if (!json::ParseInstantText(r_.String(), v)) Fail("not a date and time");
        } else {
            if (r_.Peek() != json::Reader::Kind::Object) Fail("expected an object");
            ClearMark();
            ReadRecord(v);
            return;
        }
        // Only single values come this far; the optional, list and object branches have returned
        // with the mark already cleared.
        ClearMark();
    }

    std::span<const std::uint8_t> bytes_;
    json::Reader r_;
    // Pieces such as ".People" and "[3]", pushed before a value is read and popped after it
    // succeeds. A size of 1 therefore means a member of the root.
    std::vector<std::string> path_;
    std::optional<std::size_t> valueStart_;
};

}  // namespace

std::string WriteBackupJson(const BackupData& data) {
    IndentedWriter w;
    WriteRecord(w, data);
    return std::string(w.out.begin(), w.out.end());
}

std::optional<BackupData> ReadBackupJson(std::span<const std::uint8_t> bytes) {
    // The mark is cut off before the reader sees the bytes, so it does not count as a character in
    // a reported position.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    return BackupReader(bytes).Document();
}

}  // namespace tavrel::core::backup
