// The fetching side of the importer: the issue's file list, the week files and their parsing.
#include <fmt/format.h>

#include <cctype>

#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/meeting_workbook/meeting_workbook_parser.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/meeting_workbook/rtf_text.h"
#include "core/meeting_workbook/workbook_messages.h"

namespace tavrel::core::meeting_workbook {
namespace {

namespace msg = messages;

// The path to the file list: {"files": {"H": {"RTF": [ {"file": {"url": ...}, "title": ...}, ... ]}}}.
constexpr std::string_view kFirstLevel = "files";
constexpr std::string_view kSecondLevel = "H";
constexpr std::string_view kFileList = "RTF";
constexpr std::string_view kFileMember = "file";
constexpr std::string_view kAddressMember = "url";
constexpr std::string_view kTitleMember = "title";
constexpr std::string_view kRtfSuffix = ".rtf";

// The suffix is compared with the tail of the text, so "a/W.RTF" and ".rtf" compare from index 7 -
// 4 = 3 and match. A text shorter than the suffix is turned away first, because the subtraction
// would wrap round. The casts to unsigned char matter: std::tolower is undefined for a negative
// char.
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// Calls onMember for every member of the object that is next; looking a member up in any other value fails.
template <class F>
void ForEachMember(json::Reader& r, F&& onMember) {
    // Null is not an object either, so it fails here instead of counting as an object without
    // members. Each callback in this file must read or skip its member's value, since the reader
    // moves forward only.
    if (r.Peek() != json::Reader::Kind::Object) r.Fail("A member is looked up in a value that is not an object");
    r.BeginObject();
    std::string name;
    while (r.NextMember(name)) onMember(name);
}

// A string, or none for null; any other value fails.
Text ReadOptionalString(json::Reader& r) {
    if (r.TryNull()) return std::nullopt;
    if (r.Peek() != json::Reader::Kind::String) r.Fail("A value is neither a string nor null");
    return r.String();
}

// What ReadItem gathers from one list entry before ReadFileList decides whether to keep it. An
// address can be present but null: hasAddress is then true while address stays empty, and the
// entry is dropped.
struct Item {
    bool hasAddress = false;
    Text address;
    Text title;
    bool badTitle = false;
};

Item ReadItem(json::Reader& r) {
    Item item;
    ForEachMember(r, [&](const std::string& name) {
        if (name == kFileMember) {
            // A repeated member replaces the earlier one completely, even if the later object
            // names no address, so the state is cleared before reading.
            item.hasAddress = false;
            item.address.reset();
            ForEachMember(r, [&](const std::string& inner) {
                if (inner != kAddressMember) return r.Skip();
                item.hasAddress = true;
                item.address = ReadOptionalString(r);
            });
        } else if (name == kTitleMember) {
            // The last title decides here too: a good or null title after a bad one clears the
            // mark.
            item.badTitle = false;
            if (r.TryNull()) item.title.reset();
            else if (r.Peek() == json::Reader::Kind::String) item.title = r.String();
            else {
                item.badTitle = true;  // fails only when the item is kept
                r.Skip();
            }
        } else {
            r.Skip();
        }
    });
    return item;
}

// Keeps the entries whose address ends in the RTF suffix, in list order. A value that is not an
// array gives an empty list, which FetchIssue reports as an issue without week files, whereas an
// element that is not an object fails the whole list.
std::vector<WeekFile> ReadFileList(json::Reader& r) {
    std::vector<WeekFile> files;
    if (r.Peek() != json::Reader::Kind::Array) {
        r.Skip();
        return files;
    }
    r.BeginArray();
    while (r.NextElement()) {
        Item item = ReadItem(r);
        // This filter has to come before the title check, so that an odd title on an entry of
        // another file type cannot fail the list.
        if (!item.hasAddress || !item.address || !EndsWithIgnoreCase(*item.address, kRtfSuffix)) continue;
        if (item.badTitle) r.Fail("A title is neither a string nor null");
        std::string title;
        if (item.title && !item.title->empty()) {
            title = *item.title;
        } else {
            // A missing, null or empty title is replaced by the last path segment: "a/b/W.rtf"
            // becomes "W.rtf", and an address without a slash is used whole.
            std::size_t slash = item.address->rfind('/');
            title = slash == std::string::npos ? *item.address : item.address->substr(slash + 1);
        }
        files.push_back({*item.address, std::move(title)});
    }
    return files;
}

// The Latin-1 reading of the bytes: ASCII unchanged, every other byte its own code unit.
std::u16string BytesToText(const std::vector<std::uint8_t>& bytes) { return std::u16string(bytes.begin(), bytes.end()); }

std::string SchemeOf(std::string_view url) {
    std::size_t colon = url.find("://");
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// An http feed address without the loopback option changes nothing here; the constructor's address
// check then decides on the unchanged scheme settings.
http::HttpClientOptions ClientOptions(const WorkbookImporterOptions& options) {
    http::HttpClientOptions client;
    client.UserAgent = std::string(MeetingWorkbookWebImporter::kUserAgent);
    client.Timeout = std::chrono::seconds(60);
    client.MaxBodyBytes = http::kDefaultMaxBodyBytes;
    client.MaxRedirects = 3;
    // Only the feed base's own scheme: https, or http to loopback for a test server.
    if (SchemeOf(options.FeedBaseAddress) == "http" && options.AllowLoopbackHttp) {
        client.AllowedSchemes.clear();
        client.AllowLoopbackHttp = true;
    }
    return client;
}

}  // namespace

MeetingWorkbookWebImporter::MeetingWorkbookWebImporter(std::shared_ptr<storage::IAppPreferences> preferences,
                                                       WorkbookImporterOptions options)
    : preferences_(std::move(preferences)), options_(std::move(options)) {
    // From here on both pointers are set, which Pause and the import runs rely on when they
    // dereference them without a check.
    if (!options_.Clock) options_.Clock = SystemClock::Shared();
    if (!options_.Sleeper) options_.Sleeper = SystemSleeper::Shared();
    // The address is checked while the client options are still intact; they are moved into the
    // HTTP client afterwards.
    http::HttpClientOptions client = ClientOptions(options_);
    if (!http::IsAllowedAddress(client, options_.FeedBaseAddress))
        throw ArgumentError("The workbook feed address must be an https address.");
    http_ = std::make_unique<http::CurlHttpClient>(std::move(client));
}

// An issue covers two months and is named by the odd one: March and April both give 3, December
// gives 11. February gives 1, so the year never has to change.
WorkbookIssue MeetingWorkbookWebImporter::IssueFor(Date date) {
    int month = date.Month();
    return {date.Year(), month % 2 == 1 ? month : month - 1};
}

// The month is padded to two digits, so 2025 and 3 give "202503". FetchIssue appends this directly
// to the feed base address, which must therefore already end with whatever separator the feed
// needs.
std::string MeetingWorkbookWebImporter::IssueCode(std::int32_t year, std::int32_t month) {
    return fmt::format("{}{:02d}", year, month);
}

// Walks down three nested objects and skips all other members. A missing level leaves the list
// empty, but a level that is present and not an object fails.
std::vector<WeekFile> MeetingWorkbookWebImporter::ParseRtfEntries(std::string_view json) {
    json::Reader r(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), json::kDefaultMaxDepth);
    std::vector<WeekFile> files;
    ForEachMember(r, [&](const std::string& first) {
        if (first != kFirstLevel) return r.Skip();
        // A repeated member discards what its earlier twin delivered, so the last one wins at each
        // level.
        files.clear();
        ForEachMember(r, [&](const std::string& second) {
            if (second != kSecondLevel) return r.Skip();
            files.clear();
            ForEachMember(r, [&](const std::string& list) {
                if (list != kFileList) return r.Skip();
                files = ReadFileList(r);
            });
        });
    });
    r.End();
    return files;
}

void MeetingWorkbookWebImporter::Pause(int milliseconds, std::stop_token stop) const {
    try {
        options_.Sleeper->Sleep(std::chrono::milliseconds(milliseconds), stop);
    } catch (const OperationCanceledError&) {
        // This handler must stay ahead of the general one below, or a cancellation during a pause
        // would be swallowed and the run would go on.
        throw;
    } catch (const std::exception&) {
        // A failed pause never ends a run.
    }
}

// Only failed downloads are repeated. A refused address, an unreadable file, a week without a
// start date and used-up attempts all give none, while a cancellation is passed on.
Optional<WorkbookWeek> MeetingWorkbookWebImporter::DownloadWeek(const WeekFile& file, std::int32_t year,
                                                                std::stop_token stop) const {
    for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
        std::vector<std::uint8_t> body;
        try {
            body = http_->Get(file.Url, {}, stop).Body;
        } catch (const OperationCanceledError&) {
            throw;
        } catch (const NotSupportedError&) {
            return std::nullopt;  // a refused address never becomes allowed: no retries
        } catch (const Error&) {
            // The wait grows with the attempt, one step after the first failure and two after the
            // second; after the last attempt there is none.
            if (attempt < kDownloadAttempts) Pause(kRetryStepMilliseconds * attempt, stop);
            continue;
        }
        try {
            WorkbookWeek week = MeetingWorkbookParser::ParseWeek(RtfText::Extract(BytesToText(body)), year, file.Title);
            // Requiring a start date here is what lets UpsertWeek treat a missing one as a
            // programming error.
            if (week.StartDate) return week;
        } catch (const Error&) {
            // An unreadable file has no week; it is not downloaded again.
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Failures of the feed come back as an empty week list with a message, so callers test Weeks and
// not an exception. The file list is requested once, without the retries that week files get.
IssueFetch MeetingWorkbookWebImporter::FetchIssue(std::int32_t year, std::int32_t month, std::stop_token stop) const {
    const std::string code = IssueCode(year, month);
    std::string feedText;
    try {
        feedText = http::BodyText(http_->Get(options_.FeedBaseAddress + code, {}, stop));
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const Error& e) {
        return {{}, {}, fmt::format("{}{}{}{}", msg::kFeedFailureLead, code, msg::kDetailSeparator, e.what())};
    }
    std::vector<WeekFile> files;
    try {
        files = ParseRtfEntries(feedText);
    } catch (const Error& e) {
        return {{}, {}, fmt::format("{}{}", msg::kFeedReadFailureLead, e.what())};
    }
    if (files.empty()) return {{}, {}, fmt::format("{}{}{}", msg::kEmptyIssueLead, code, msg::kEmptyIssueTail)};

    IssueFetch fetch;
    for (const WeekFile& file : files) {
        if (Optional<WorkbookWeek> week = DownloadWeek(file, year, stop)) {
            fetch.Weeks.push_back(std::move(*week));
        } else if (MeetingWorkbookParser::ParseDateRange(Text(file.Title), year).first) {
            // Only a file whose title holds a readable date range counts as a skipped week; other
            // RTF files in the list are passed over without a report.
            fetch.Skipped.push_back(file.Title);
        }
        // Runs after each file, whether it gave a week or not, to space out the requests.
        Pause(kPaceMilliseconds, stop);
    }
    if (fetch.Weeks.empty()) fetch.Message = std::string(msg::kNoWeek);
    return fetch;
}

}  // namespace tavrel::core::meeting_workbook
