/*
 * Fetches and posts over libcurl, checking each address against the allowed schemes before
 * connecting. Perform does one exchange on a handle of its own, and its callbacks share a Transfer
 * that holds the body, the size cap and the stop token. Get loops over Perform to follow redirects
 * itself, under one deadline; Post makes a single exchange and hands back whatever status came. A
 * failed exchange is thrown, and BodyText is a separate step that turns a reply's bytes into
 * UTF-8.
 */
#include "core/common/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/common/errors.h"
#include "core/common/utf16_text.h"

namespace tavrel::http {
namespace {

void EnsureCurlInitialized() {
    static std::once_flag once;
    // Global setup should run once before libcurl is used for transfers, so clients constructed at
    // the same time wait here for the first one.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;  // the scheme's default when the address names none
};

// The scheme, host and port of an absolute address; false when libcurl cannot read it.
bool SplitUrl(std::string_view url, UrlParts& parts) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return false;
    std::string text(url);
    // The flag lets libcurl parse schemes it cannot transfer, leaving the verdict to Allowed. A
    // text with no scheme still fails here.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
    auto part = [&](CURLUPart which, std::string& out, unsigned int flags = 0) {
        char* value = nullptr;
        if (curl_url_get(handle.get(), which, &value, flags) != CURLUE_OK) return false;
        out = value;
        curl_free(value);
        return true;
    };
    if (!part(CURLUPART_SCHEME, parts.scheme)) return false;
    parts.scheme = Lower(parts.scheme);
    // A missing host is no parse failure; it stays empty and Allowed refuses the address.
    if (!part(CURLUPART_HOST, parts.host)) parts.host.clear();
    parts.host = Lower(parts.host);
    if (!part(CURLUPART_PORT, parts.port, CURLU_DEFAULT_PORT)) parts.port.clear();
    return true;
}

bool SameOrigin(const UrlParts& a, const UrlParts& b) {
    // SplitUrl fills in the default port, so an https address with :443 and one without a port
    // count as the same origin.
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

// localhost, [::1] or an IPv4 literal of 127.0.0.0/8.
bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // Digits and exactly three dots are required because a name like 127.a.b.c begins the same way
    // but could resolve to any machine.
    if (!host.starts_with("127.") || std::count(host.begin(), host.end(), '.') != 3) return false;
    return std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

bool Allowed(const HttpClientOptions& options, const UrlParts& parts) {
    if (parts.host.empty()) return false;
    // The scheme was lowered by SplitUrl and is compared exactly, so entries of AllowedSchemes
    // must be in lower case to match.
    if (std::find(options.AllowedSchemes.begin(), options.AllowedSchemes.end(), parts.scheme) !=
        options.AllowedSchemes.end())
        return true;
    return options.AllowLoopbackHttp && parts.scheme == "http" && IsLoopbackHost(parts.host);
}

struct Transfer {
    std::vector<std::uint8_t> body;
    std::size_t cap = 0;
    bool overCap = false;
    std::stop_token stop;
};

std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    // A body of exactly cap bytes passes: with a cap of 10 and 8 held, 2 more are kept and 3 are
    // refused whole.
    if (transfer->body.size() + bytes > transfer->cap) {
        transfer->overCap = true;
        return 0;  // ends the transfer with a write error
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero result makes libcurl abort the transfer; Perform then sees the stop request and
    // reports a cancellation.
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The charset parameter of a Content-Type value, empty when it has none.
std::string CharsetOf(std::string_view contentType) {
    // Lowering changes no lengths, so the position found here also fits the original text, from
    // which the value is cut with its case intact: charset="ISO-8859-1"; gives ISO-8859-1.
    std::string lower = Lower(contentType);
    std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::string_view value = std::string_view(contentType).substr(at + 8);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
    return std::string(value);
}

}  // namespace

bool IsAllowedAddress(const HttpClientOptions& options, std::string_view url) {
    UrlParts parts;
    return SplitUrl(url, parts) && Allowed(options, parts);
}

std::string BodyText(const HttpResponse& response) {
    std::string_view bytes(reinterpret_cast<const char*>(response.Body.data()), response.Body.size());
    std::string charset = CharsetOf(response.ContentType);
    std::string lower = Lower(charset);
    if (charset.empty() || lower == "utf-8" || lower == "utf8") {
        if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        return Utf16ToUtf8(Utf8ToUtf16(bytes));  // invalid sequences become U+FFFD
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(charset.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status) || !converter) throw FormatError(fmt::format("The character set '{}' is not known.", charset));
    std::u16string text(bytes.size() * 2 + 2, u'\0');
    std::int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                        static_cast<std::int32_t>(text.size()), bytes.data(),
                                        static_cast<std::int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) throw FormatError(fmt::format("The text is not in the character set '{}'.", charset));
    text.resize(static_cast<std::size_t>(length));
    return Utf16ToUtf8(text);
}

CurlHttpClient::CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) { EnsureCurlInitialized(); }

namespace {

// Holds views only, so the address, body and headers must outlive the Perform call. A method other
// than POST is sent as GET.
struct Request {
    const char* method;
    std::string_view url;
    std::span<const std::uint8_t> body;  // POST only; empty: no content
    std::span<const HttpHeader> headers;
    std::stop_token stop;
};

// One exchange, no redirect followed. Gives the reply whatever its status; the Location of a redirect lands in
// `location`.
HttpResponse Perform(const HttpClientOptions& options, const Request& request, std::chrono::milliseconds remaining,
                     std::string& location) {
    if (request.stop.stop_requested()) throw OperationCanceledError();
    UrlParts parts;
    std::string url(request.url);
    if (!SplitUrl(url, parts) || !Allowed(options, parts))
        throw NotSupportedError(fmt::format("The address '{}' is not allowed.", url));
    // libcurl reads a timeout of 0 as no limit, so a spent deadline has to be caught before it
    // gets there.
    if (remaining.count() <= 0) throw InvalidOperationError("The request timed out.");

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) throw InvalidOperationError("The request could not be prepared.");
    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto addHeader = [&](const std::string& line) {
        // Appending keeps the list's head; a null result leaves the list as it was.
        curl_slist* head = curl_slist_append(headerList.get(), line.c_str());
        if (!head) throw InvalidOperationError("The request could not be prepared.");
        if (!headerList) headerList.reset(head);
    };
    const bool post = std::string_view(request.method) == "POST";
    if (post) {
        // An empty value removes the header libcurl would add on its own.
        addHeader(request.body.empty() ? "Content-Type:" : "Content-Type: application/json; charset=utf-8");
        // Otherwise libcurl may announce a larger body with Expect: 100-continue and hold it back
        // for a while, waiting for the server's go-ahead.
        addHeader("Expect:");
    }
    for (const HttpHeader& h : request.headers) addHeader(h.Name + ": " + h.Value);
    Transfer transfer{{}, options.MaxBodyBytes, false, request.stop};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, parts.scheme.c_str());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Turns away a reply whose announced length is already over the cap; OnWrite counts the bytes
    // of one that announces none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBodyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default, and without them OnProgress would never see a stop
    // request.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    if (post) {
        static const char kNoContent[] = "";
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // Without an explicit size libcurl would take the body to end at its first zero byte.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // The body is not copied, so request.body must stay alive until the transfer ends. An
        // empty one still needs a real pointer: given null, libcurl would ask its read callback
        // for the data.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS,
                         request.body.empty() ? kNoContent : reinterpret_cast<const char*>(request.body.data()));
    }
    if (!options.UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options.UserAgent.c_str());
    if (headerList) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());

    CURLcode result = curl_easy_perform(h);
    // The order matters: cancellation and the cap can both surface as generic libcurl errors, so
    // their own marks are looked at before the result code. A stop that arrives as the transfer
    // finishes also discards the reply.
    if (request.stop.stop_requested()) throw OperationCanceledError();
    if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED)
        throw InvalidOperationError(fmt::format("The response is larger than {} bytes.", options.MaxBodyBytes));
    if (result == CURLE_OPERATION_TIMEDOUT) throw InvalidOperationError("The request timed out.");
    if (result != CURLE_OK)
        throw InvalidOperationError(
            fmt::format("The request failed: {}", errorText[0] ? errorText : curl_easy_strerror(result)));

    HttpResponse response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.Status);
    location.clear();
    char* redirect = nullptr;
    // libcurl gives the target already resolved to an absolute address, which SplitUrl needs. The
    // string belongs to the handle and is copied before the handle goes.
    curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect);
    if (redirect) location = redirect;
    char* contentType = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType) response.ContentType = contentType;
    response.Body = std::move(transfer.body);
    return response;
}

std::chrono::milliseconds Remaining(std::chrono::steady_clock::time_point deadline) {
    // Truncates to whole milliseconds, so less than one left counts as none and Perform reports a
    // timeout.
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
}

}  // namespace

bool IsSuccess(long status) { return status >= 200 && status < 300; }

void RequireSuccess(const HttpResponse& response) {
    if (!IsSuccess(response.Status))
        throw InvalidOperationError(fmt::format("The server answered with status {}.", response.Status));
}

HttpResponse CurlHttpClient::Get(std::string_view url, std::span<const HttpHeader> headers, std::stop_token stop) {
    // One deadline covers the whole chain: with a timeout of 30 s, a first hop of 20 s leaves 10 s
    // for the rest.
    const auto deadline = std::chrono::steady_clock::now() + options_.Timeout;
    std::string current(url);
    UrlParts first;
    for (int redirects = 0;; ++redirects) {
        if (stop.stop_requested()) throw OperationCanceledError();
        UrlParts parts;
        if (!SplitUrl(current, parts) || !Allowed(options_, parts))
            throw NotSupportedError(fmt::format("The address '{}' is not allowed.", current));
        if (redirects == 0)
            first = parts;
        else if (parts.scheme != first.scheme)
            throw NotSupportedError(fmt::format("The redirect to '{}' changes the scheme.", current));
        // The caller's headers (credentials among them) are meant for the first origin only; once a redirect
        // has left it they stay behind, even where a later one comes back.
        if (!SameOrigin(parts, first)) headers = {};

        std::string location;
        HttpResponse response = Perform(options_, {"GET", current, {}, headers, stop}, Remaining(deadline), location);
        // A 3xx reply without a target falls through to RequireSuccess and is thrown as an error.
        if (response.Status >= 300 && response.Status < 400 && !location.empty()) {
            // The counter holds the redirects already followed, so with MaxRedirects 1 the second
            // redirect throws.
            if (redirects >= options_.MaxRedirects) throw InvalidOperationError("Too many redirects.");
            current = location;
            continue;
        }
        RequireSuccess(response);
        return response;
    }
}

HttpResponse CurlHttpClient::Post(std::string_view url, std::span<const std::uint8_t> jsonBody,
                                  std::span<const HttpHeader> headers, std::stop_token stop) {
    // A redirect is not followed and the status is not checked: the target is dropped and the
    // caller gets the reply as it is, to pass to RequireSuccess if needed.
    std::string location;
    return Perform(options_, {"POST", url, jsonBody, headers, stop},
                   Remaining(std::chrono::steady_clock::now() + options_.Timeout), location);
}

}  // namespace tavrel::http
