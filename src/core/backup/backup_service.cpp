/*
 * Carries the field-service data between a repository, a BackupData in memory and a file on disk.
 * Export gathers the records and Write saves them as text; Read loads and parses a file, and
 * Restore puts its records into a repository. Restore does not look at the version or the origin
 * of the data, so a caller asks RestoreRefusal between Read and Restore. Stop tokens are passed
 * down to the repository and file calls, and RestoreProgress is the one object through which a
 * running restore reports.
 */
#include "core/backup/backup_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/backup/backup_json.h"
#include "core/common/date_format.h"
#include "core/common/display_formats.h"
#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"

namespace tavrel::core::backup {

namespace {

// SuggestedFileName builds names from these two and IsBackupFileName recognises them; after a
// change, RemoveStaleCopies would pass over copies named the old way.
constexpr std::string_view kFileNamePrefix = "tavrel-fieldservice-backup-";
constexpr std::string_view kFileNameSuffix = ".json";
constexpr std::size_t kChunk = 16384;

// The error number comes in as an argument, so nothing done while the message is put together can
// change it.
Error FileError(std::string_view what, const std::filesystem::path& path, int err) {
    return Error(fmt::format("{} {}: {}", what, path.string(), std::strerror(err)));
}

// The backup may be the one copy the user keeps: an earlier file at the name stays until the new one is whole.
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::stop_token stop) {
    storage::ReplaceKeptFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, stop);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path, std::stop_token stop) {
    const storage::FileHandle f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!f) throw FileError("Cannot open the file", path, errno);
    struct stat st {};
    if (::fstat(f.Get(), &st) != 0) throw FileError("Cannot read the file", path, errno);
    // Refused by its size before any memory is set aside for it.
    if (static_cast<std::uintmax_t>(st.st_size) > BackupService::kMaxFileBytes)
        throw FormatError("The backup file is larger than 100 MB, so it is not a backup of this program.");
    std::vector<std::uint8_t> bytes;
    // The size is only a hint for the allocation; the loop reads until read returns 0, so a file
    // that shrinks or grows meanwhile is still taken as it is found.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[kChunk];
    for (;;) {
        if (stop.stop_requested()) throw OperationCanceledError();
        ssize_t n = ::read(f.Get(), buf, sizeof buf);
        if (n < 0) {
            // An interrupted read goes back to the top of the loop, where the stop token is looked
            // at again before the next try.
            if (errno == EINTR) continue;
            throw FileError("Cannot read the file", path, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() > BackupService::kMaxFileBytes)
            throw FormatError("The backup file is larger than 100 MB, so it is not a backup of this program.");
    }
    return bytes;
}

// The instant as the local clock shows it, at the local offset of that moment.
Instant ToLocal(const Instant& i) {
    constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;
    // Seconds since the Unix epoch, as localtime_r expects: an instant whose ticks equal the
    // constant gives 0.
    std::int64_t seconds = (i.UtcTicks() - kUnixEpochTicks) / kTicksPerSecond;
    auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return i;
    try {
        // tm_gmtoff is in seconds east of UTC and the offset here in minutes, so two hours east is
        // 7200 / 60 = 120.
        return i.ToOffset(static_cast<std::int32_t>(local.tm_gmtoff / 60));
    } catch (const ArgumentError&) {
        return i;  // at the ends of the calendar the local reading does not exist
    }
}

std::string TwoDigits(int v) { return fmt::format("{:02}", v); }

}  // namespace

BackupData BackupService::Export(storage::IRidedorudureRepository& repository, const IClock& clock,
                                 std::stop_token stop) {
    // Taken once, so both ends of the assignments' range below are counted from the same day even
    // if midnight passes during the export.
    const Date today = clock.Today();
    auto profile = repository.Profile().GetRidedorudureProfile(stop);
    BackupData data;
    data.CreatedAt = clock.LocalNow();
    // The name must be copied before the next line moves the profile away.
    if (profile) data.RidedorudureName = profile->Name;
    data.Profile = std::move(profile);
    data.Groups = repository.GroupsAndLinks().GetAllServiceGroups(stop);
    data.People = repository.People().GetAllPeople(stop);
    data.DutyAssignments = repository.GroupsAndLinks().GetAllPersonDutyTypeAssignments(stop);
    data.MeetingTimes = repository.FieldService().GetAllFieldServiceMeetingTimes(stop);
    // Only assignments within kAssignmentYears before or after today enter the backup; the other
    // records are not limited by date.
    data.Assignments = repository.FieldService().GetFieldServiceAssignmentsInRange(today.AddYears(-kAssignmentYears),
                                                                    today.AddYears(kAssignmentYears), stop);
    data.Unavailability = repository.Absences().GetAllUnavailability(stop);
    // Events of other types are dropped, so a restore brings back the visits alone.
    for (auto& e : repository.Events().GetAllRidedorudureEvents(stop))
        if (e.Type == entities::RidedorudureEventType::CircuitOverseerVisit)
            data.CircuitOverseerVisits.push_back(std::move(e));
    return data;
}

BackupData BackupService::Export(storage::IRidedorudureRepository& repository, std::stop_token stop) {
    return Export(repository, *SystemClock::Shared(), stop);
}

void BackupService::Write(const std::filesystem::path& path, const BackupData& data, std::stop_token stop) {
    // The whole text exists before the file is touched, so data that cannot be written, such as a
    // fraction that is not finite, leaves an earlier backup as it was.
    std::string text = WriteBackupJson(data);
    WriteBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, stop);
}

std::optional<BackupData> BackupService::Read(const std::filesystem::path& path, std::stop_token stop) {
    auto bytes = ReadBytes(path, stop);
    return ReadBackupJson(bytes);
}

std::optional<std::string_view> BackupService::RestoreRefusal(const BackupData& data) {
    // The version is tested first, so a file of version 2 is called newer even if it lacks
    // CreatedAt. A file without FormatVersion keeps the initial value 1, and only
    // CarriesWriterMembers gives it away.
    if (data.FormatVersion > kBackupFormatVersion) return kNewerBackupText;
    if (!data.CarriesWriterMembers || data.FormatVersion < 1) return kNotABackupText;
    return std::nullopt;
}

std::string RestoreProgress::Text() const {
    // The two counts are loaded one after the other, so the text may be made while another thread
    // is restoring.
    return fmt::format("Restoring the backup\u2026 {} of {} items written.", Written.load(), Total.load());
}

void BackupService::Restore(storage::IRidedorudureRepository& repository, const BackupData& data,
                            std::stop_token stop) {
    RestoreProgress progress;
    Restore(repository, data, progress, stop);
}

void BackupService::Restore(storage::IRidedorudureRepository& repository, const BackupData& data,
                            RestoreProgress& progress, std::stop_token stop) {
    // Reset before Total is set, so a progress object used again does not show an old count
    // against a smaller new total.
    progress.Written = 0;
    progress.Total = (data.Profile ? 1 : 0) + data.Groups.size() + data.People.size() + data.DutyAssignments.size() +
                     data.MeetingTimes.size() + data.Assignments.size() + data.Unavailability.size() +
                     data.CircuitOverseerVisits.size();
    // An item counts only once its save has returned. Relaxed order is enough because no other
    // data is published through the counter.
    auto each = [&](const auto& items, const auto& save) {
        for (const auto& item : items) {
            save(item);
            progress.Written.fetch_add(1, std::memory_order_relaxed);
        }
    };
    if (data.Profile) {
        repository.Profile().SaveRidedorudureProfile(*data.Profile, stop);
        progress.Written.fetch_add(1, std::memory_order_relaxed);
    }
    each(data.Groups, [&](const auto& g) { repository.GroupsAndLinks().SaveServiceGroup(g, stop); });
    // People go in before the duty assignments and the times away, whose records refer to them by
    // PersonId.
    each(data.People, [&](const auto& p) { repository.People().SavePerson(p, stop); });
    each(data.DutyAssignments,
         [&](const auto& l) { repository.GroupsAndLinks().SavePersonDutyTypeAssignment(l, stop); });
    each(data.MeetingTimes, [&](const auto& m) { repository.FieldService().SaveFieldServiceMeetingTime(m, stop); });
    each(data.Assignments, [&](const auto& a) { repository.FieldService().SaveFieldServiceAssignment(a, stop); });
    each(data.Unavailability, [&](const auto& u) { repository.Absences().SaveUnavailabilityEntry(u, stop); });
    each(data.CircuitOverseerVisits, [&](const auto& e) { repository.Events().SaveRidedorudureEvent(e, stop); });
}

void BackupService::RestoreIntoNewDatabase(storage::SqliteRidedorudureRepository& repository,
                                           const BackupData& data, std::stop_token stop) {
    RestoreProgress progress;
    RestoreIntoNewDatabase(repository, data, progress, stop);
}

void BackupService::RestoreIntoNewDatabase(storage::SqliteRidedorudureRepository& repository,
                                           const BackupData& data, RestoreProgress& progress,
                                           std::stop_token stop) {
    // The whole restore is one unit inside RunAllOrNothing, and the deferred flush encloses that
    // unit, so it ends only after the restore has. Written is not turned back if the restore
    // throws.
    repository.WithDeferredFlush(
        [&] { repository.Db().RunAllOrNothing([&] { Restore(repository, data, progress, stop); }, stop); }, stop);
}

RestoredCounts BackupService::StoredCounts(storage::IRidedorudureRepository& repository,
                                           std::stop_token stop) {
    // The assignments are counted over the whole calendar, not over the years that Export covers.
    return {repository.People().CountPeople(stop),
            repository.FieldService()
                .GetFieldServiceAssignmentsInRange(Date::MinValue(), Date::MaxValue(), stop)
                .size()};
}

std::string BackupService::Describe(const BackupData& data) {
    std::string s = "Backup of the field-service data\nCreated: ";
    // A CreatedAt still at its initial value means that none was given.
    if (data.CreatedAt == Instant()) {
        s += "unknown";
    } else {
        Instant local = ToLocal(data.CreatedAt);
        TimeOfDay t = local.LocalTime();
        s += fmt::format("{} {}:{}", FormatDate(local.LocalDate(), kDateFormat, kInvariantLocale),
                         TwoDigits(t.Hour()), TwoDigits(t.Minute()));
    }
    // The dereference relies on IsBlank being true for a name that is absent.
    if (!IsBlank(data.RidedorudureName)) s += "\nRidedorudure: " + *data.RidedorudureName;
    s += fmt::format("\nPeople: {}, groups: {}, meeting times: {}.", data.People.size(), data.Groups.size(),
                     data.MeetingTimes.size());
    s += fmt::format("\nAssignments: {}, times away: {}, CO visits: {}.", data.Assignments.size(),
                     data.Unavailability.size(), data.CircuitOverseerVisits.size());
    return s;
}

std::string BackupService::SuggestedFileName(const IClock& clock) {
    // The clock is read once, so date and time belong to the same moment. Year 2031, month 3, day
    // 5 at 7:08:09 gives 20310305-070809 between prefix and suffix; the fixed widths make the
    // names sort by time.
    Instant now = clock.LocalNow();
    Date d = now.LocalDate();
    TimeOfDay t = now.LocalTime();
    return fmt::format("{}{:04}{:02}{:02}-{:02}{:02}{:02}{}", kFileNamePrefix, d.Year(), d.Month(), d.Day(),
                       t.Hour(), t.Minute(), t.Second(), kFileNameSuffix);
}

std::string BackupService::SuggestedFileName() { return SuggestedFileName(*SystemClock::Shared()); }

bool BackupService::IsBackupFileName(std::string_view name) {
    // The prefix has 27 characters and the suffix 5, so a name needs at least 33: something must
    // stand between them, though it is not checked to be a date.
    return name.size() > kFileNamePrefix.size() + kFileNameSuffix.size() && name.starts_with(kFileNamePrefix) &&
           name.ends_with(kFileNameSuffix);
}

void BackupService::CopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::stop_token stop) {
    // Copied byte for byte without being parsed, under the same size limit as Read. The source is
    // held whole in memory before the target is replaced.
    auto bytes = ReadBytes(from, stop);
    WriteBytes(to, bytes, stop);
}

void BackupService::RemoveStaleCopies(const std::filesystem::path& folder) {
    // A copy, or what a write of one killed before its rename left.
    storage::RemoveUsersFilesIn(folder, [](std::string_view name) {
        // A leftover counts only if the name it was meant for is a backup's, so those of other
        // files stay.
        const auto leftover = storage::KeptFileLeftoverFor(name);
        return IsBackupFileName(name) || (leftover && IsBackupFileName(*leftover));
    });
}

}  // namespace tavrel::core::backup
