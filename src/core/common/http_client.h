#pragma once
// HTTP GET and POST over libcurl with the library's safety limits: only allowed schemes (https by default, plain http
// only to a loopback host when switched on), certificates checked, a few redirects that keep the scheme, a
// whole-request time limit and a cap on the body size.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::http {

inline constexpr std::size_t kDefaultMaxBodyBytes = 5 * 1024 * 1024;

struct HttpClientOptions {
    std::string UserAgent;                        // a product token, sent with every request
    std::chrono::milliseconds Timeout{60'000};    // per request, redirects included
    std::size_t MaxBodyBytes = kDefaultMaxBodyBytes;
    int MaxRedirects = 3;
    std::vector<std::string> AllowedSchemes{"https"};  // lower case
    bool AllowLoopbackHttp = false;               // http:// to 127.0.0.1, [::1] or localhost (test servers)
};

struct HttpHeader {
    std::string Name;
    std::string Value;
};

struct HttpResponse {
    long Status = 0;
    std::string ContentType;  // as the server sent it; empty when it sent none
    std::vector<std::uint8_t> Body;
};

bool IsSuccess(long status);  // 200 to 299
// The status error: InvalidOperationError whose message carries the status, for a status outside 200 to 299.
void RequireSuccess(const HttpResponse& response);

// Whether the options allow a request to the address (scheme and, for loopback http, host).
bool IsAllowedAddress(const HttpClientOptions& options, std::string_view url);

// The body as UTF-8 text, decoded by the charset the Content-Type names (UTF-8 when it names none).
// FormatError for a charset no converter knows.
std::string BodyText(const HttpResponse& response);

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // One GET. A redirect to another origin (scheme, host or port) goes without the given headers, and so
    // does every request after it. Fails with NotSupportedError for an address or redirect the options
    // refuse, with InvalidOperationError for a failed transfer, a time-out, a body over the cap or a status
    // outside 2xx, and with OperationCanceledError once the token is triggered.
    virtual HttpResponse Get(std::string_view url, std::span<const HttpHeader> headers = {},
                             std::stop_token stop = {}) = 0;
    // One POST; a non-empty body goes as JSON (UTF-8), an empty one as no content. It follows no redirect, so
    // the headers reach only the address given, and gives the reply of every completed exchange whatever its
    // status (a redirect included): the caller reads Status, or calls RequireSuccess. Fails as Get does for a
    // refused address, a failed transfer, a time-out, a body over the cap and cancellation.
    virtual HttpResponse Post(std::string_view url, std::span<const std::uint8_t> jsonBody,
                              std::span<const HttpHeader> headers = {}, std::stop_token stop = {}) = 0;
};

// One easy handle per request, so a client may serve several threads at once.
class CurlHttpClient final : public IHttpClient {
public:
    explicit CurlHttpClient(HttpClientOptions options);
    HttpResponse Get(std::string_view url, std::span<const HttpHeader> headers = {},
                     std::stop_token stop = {}) override;
    HttpResponse Post(std::string_view url, std::span<const std::uint8_t> jsonBody,
                      std::span<const HttpHeader> headers = {}, std::stop_token stop = {}) override;
    const HttpClientOptions& Options() const { return options_; }

private:
    HttpClientOptions options_;
};

}  // namespace tavrel::http
