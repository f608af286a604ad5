/*
 * The doubles keep their state in public members, which a test fills before the import runs or
 * reads afterwards, and the sleeper and the meeting store throw when a flag asks for it. Nothing
 * here locks, so a test sharing a double between threads has to order the accesses itself. RtfOf
 * stands apart and only turns text into file content.
 */
#pragma once
// Doubles and fixtures of the workbook import tests: preferences in memory, a sleeper that records its waits,
// a midweek store in memory and RTF week files.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/errors.h"
#include "core/common/sleeper.h"
#include "core/common/utf16_text.h"
#include "core/storage/app_preferences.h"
#include "core/storage/stores/midweek_meeting_store.h"
#include "support/loopback_server.h"

namespace tavrel::test {

class MemoryPreferences final : public core::storage::IAppPreferences {
public:
    Text Get(std::string_view key, const Text& defaultValue) const override {
        auto it = values.find(std::string(key));
        // Only a missing key gives the default; a stored empty string comes back as an empty text.
        return it == values.end() ? defaultValue : Text(it->second);
    }
    bool Set(std::string_view key, std::string_view value) override {
        values[std::string(key)] = value;
        return true;
    }
    bool Remove(std::string_view key) override {
        values.erase(std::string(key));
        return true;
    }
    bool OnlyThisUserCanWrite() const override { return true; }
    std::map<std::string, std::string> values;
};

class RecordingSleeper final : public ISleeper {
public:
    void Sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) override {
        // A stop requested beforehand throws before anything is recorded, so it leaves no entry in
        // waits.
        if (stop.stop_requested()) throw OperationCanceledError();
        // Recorded ahead of both throws below, so a cancelled or failed wait still shows up. No
        // time passes here.
        waits.push_back(static_cast<int>(duration.count()));
        if (cancelOnWait) {
            cancelOnWait->request_stop();
            throw OperationCanceledError();
        }
        if (failWaits) throw InvalidOperationError("The wait failed.");
    }
    std::vector<int> waits;
    bool failWaits = false;
    std::stop_source* cancelOnWait = nullptr;  // triggered by the first wait
};

class MemoryMeetingStore final : public core::storage::IMidweekMeetingStore {
public:
    std::optional<core::entities::LifeAndMinistryMeeting> FindLifeAndMinistryMeeting(Date weekStart,
                                                                                   std::stop_token = {}) override {
        auto it = meetings.find(weekStart);
        if (it == meetings.end()) return std::nullopt;
        return it->second;
    }
    std::vector<core::entities::LifeAndMinistryMeeting> GetLifeAndMinistryMeetingsInRange(
        Date from, Date to, std::stop_token = {}) override {
        std::vector<core::entities::LifeAndMinistryMeeting> found;
        // Both ends count: with weeks of 1, 8 and 15 June, the range 2 to 15 June gives the 8th
        // and the 15th, in date order.
        for (auto it = meetings.lower_bound(from); it != meetings.end() && it->first <= to; ++it)
            found.push_back(it->second);
        return found;
    }
    void SaveLifeAndMinistryMeeting(const core::entities::LifeAndMinistryMeeting& meeting,
                                    std::stop_token = {}) override {
        // Thrown before the map and the counter change, so a failed save leaves both as they were.
        if (failSaves) throw DatabaseError("disk I/O error", 10);
        meetings[meeting.WeekStart] = meeting;
        ++saves;
    }
    void DeleteLifeAndMinistryMeeting(Date weekStart, std::stop_token = {}) override { meetings.erase(weekStart); }
    std::map<Date, core::entities::LifeAndMinistryMeeting> meetings;
    bool failSaves = false;
    int saves = 0;
};

// An RTF file of the text: line feeds become \par, other characters beyond ASCII \uN? escapes.
inline std::string RtfOf(std::string_view utf8) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}{\\*\\generator test;}\\f0\\fs22 ";
    for (char16_t c : Utf8ToUtf16(utf8)) {
        if (c == u'\n') rtf += "\\par\r\n";
        else if (c == u'\\' || c == u'{' || c == u'}') rtf += std::string("\\") + static_cast<char>(c);
        else if (c < 128) rtf += static_cast<char>(c);
        else rtf += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
    }
    return rtf + "}";
}

}  // namespace tavrel::test
