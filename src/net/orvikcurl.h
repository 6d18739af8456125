#pragma once
// One libcurl easy handle doing one HTTP(S) request at a time: HEAD or GET, the body kept in
// memory, failures thrown as orvikcurl_exception with the library's text. The process-wide
// curl_global_init/curl_global_cleanup belong to the worker pool, not to this class.

#include "feeds/feed_status.h"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// A failed transfer; what() is the library's error text with every credential removed, for
// the download log; code() says the same as a feed status code (feeds/feed_status.h) and
// reason() in the user's words, in the chosen language (windows-1251).
class orvikcurl_exception : public std::exception {
public:
    explicit orvikcurl_exception(std::string message, std::string code = {})
        : message_(std::move(message)), code_(std::move(code)), reason_(status_text(code_)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& code() const noexcept { return code_; }
    // The library's text when no code was given.
    const std::string& reason() const noexcept { return reason_.empty() ? message_ : reason_; }

private:
    std::string message_;
    std::string code_;
    std::string reason_;
};

// The reason a feed's status gives for a failed transfer: what went wrong as the user can
// act on it, in windows-1251. A time-out names the seconds the library says it waited
// ("after N milliseconds"), else `timeout_ms`, the limit that was set (0: none).
std::string failure_reason(CURLcode code, std::string_view library_text, long timeout_ms);
// The same as a feed status code.
std::string failure_code(CURLcode code, std::string_view library_text, long timeout_ms);

// Owner of a curl easy handle; move-only, cleans the handle up when it goes.
struct curl_easy_deleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using curl_easy_handle = std::unique_ptr<CURL, curl_easy_deleter>;

// The figures the download log shows after a transfer.
struct transfer_statistics {
    long request_bytes = 0;  // all requests sent, redirects included
    long header_bytes = 0;   // all response headers received
    double upload_bytes = 0; // body bytes sent
    double download_bytes = 0;
    double download_speed = 0; // average, bytes per second
    double total_seconds = 0;
    long redirect_count = 0;
};

class orvikcurl {
public:
    using write_function = curl_write_callback;
    // Called with (context, expected body bytes, received body bytes, upload total, uploaded);
    // a non-zero result aborts the transfer.
    using progress_function = curl_xferinfo_callback;
    using header_function = curl_write_callback;

    static constexpr const char* default_user_agent = "orvik rss aggregator";

    // Set by the owner before each request; they stay in force for the next one.
    bool accept_compressed = false; // a GET asks for and decodes gzip and deflate bodies
    std::string url;                // the URL of the last request
    std::string user, password;     // server credentials; both empty sends none
    std::string proxy_host;         // empty: no proxy of our own
    int proxy_port = 0;             // 0 or less: the port in proxy_host, else the default
    std::string proxy_user, proxy_password;
    std::string user_agent = default_user_agent;
    std::map<std::string, std::string> headers; // filled by the header callback; first wins
    // Each answer of the last request in order, redirects first: its status and Location.
    // Filled by the header callback, at most max_answers of them.
    struct answer_step {
        long status = 0;
        std::string location;
    };
    std::vector<answer_step> answers;
    static constexpr std::size_t max_answers = 16;
    write_function write_callback = &append_to_body;
    progress_function progress_callback = nullptr;
    void* progress_context = nullptr;
    header_function header_callback = nullptr; // collect_header with this object as context
    void* header_context = nullptr;            // collects into `headers`
    // A body that grows past this many bytes (after decoding) fails the transfer with
    // too_large_code(), whatever the server declared.
    std::size_t max_body_bytes = default_max_body_bytes;
    static constexpr std::size_t default_max_body_bytes = 16u << 20;
    // The credentials go to the server only over https, or over http with a scheme that
    // does not reveal the password; for credentials the user did not give for this feed.
    bool credentials_need_safe_channel = false;

    // Creates the handle with a 60 s connect time-out, up to 10 redirects over http and https
    // only, and TLS peer and host verification on.
    orvikcurl();
    orvikcurl(const orvikcurl&) = delete; // the handle keeps pointers into this object
    orvikcurl& operator=(const orvikcurl&) = delete;

    void set_connect_timeout(long seconds);
    // The whole transfer, redirects included, fails with the library's time-out text when it
    // takes longer than this; 0 sets no limit.
    void set_transfer_timeout(long milliseconds);

    // Header-only request with the Accept-Encoding a get() would send; returns the (empty)
    // body. Throws orvikcurl_exception on failure.
    const std::string& head(const std::string& address);
    // Full request; returns the body, decoded when accept_compressed. HTTP error statuses are
    // not failures. Throws orvikcurl_exception when the transfer fails. `extra_headers`
    // ("Name: value") go with this request only.
    const std::string& get(const std::string& address,
                           const std::vector<std::string>& extra_headers = {});

    // curl_easy_getinfo into a value starting at 0; use the getter that matches the id's type.
    double info_double(CURLINFO id) const;
    long info_long(CURLINFO id) const;
    transfer_statistics statistics() const;

    const std::string& body() const { return body_; }
    // The body of the last request, moved out.
    std::string take_body() { return std::move(body_); }
    // The library's text for the last failure, as received.
    const char* error_text() const { return error_text_; }

    // Adds one received header line to `headers` (name before the first ':', both sides
    // trimmed of spaces and line ends); the first value of a name is kept.
    void add_header_line(std::string_view line);
    // Header callback for the library: context is an orvikcurl, or null to ignore the line.
    static size_t collect_header(char* data, size_t size, size_t count, void* context);
    // Default write callback: appends to the body of the orvikcurl given as context, up to
    // max_body_bytes.
    static size_t append_to_body(char* data, size_t size, size_t count, void* context);
    // The failure code of a body past max_body_bytes.
    std::string too_large_code() const;
    // The failure code of headers past what the library takes (a line or all of them).
    static std::string answer_too_large_code();
    // A header of the last response only (not of a redirect before it), its name in any
    // case; nothing when that response has none.
    std::optional<std::string> answer_header(const char* name) const;
    // The HTTP status of the last response; 0 without one.
    long status_code() const { return info_long(CURLINFO_RESPONSE_CODE); }
    // The address the last request ended at, after redirects; "" when unknown.
    std::string effective_url() const;
    // Whether the last transfer held back credentials a server asked for (see
    // credentials_need_safe_channel).
    bool credentials_withheld() const { return credentials_withheld_; }

    // `text` with URL user information and this object's passwords masked, fit for a log.
    std::string without_credentials(std::string text) const;

private:
    CURLcode perform(const std::string& address);
    void set_accept_encoding();
    void set_credentials();
    void set_proxy();
    [[noreturn]] void fail(CURLcode code) const;
    long transfer_timeout_ms_ = 0;

    curl_easy_handle handle_;
    std::string body_;
    bool body_too_large_ = false;
    bool credentials_withheld_ = false;
    char error_text_[CURL_ERROR_SIZE] = {};
};

// `url` with any "user:password@" part after the scheme removed.
std::string url_without_user_info(std::string_view url);

} // namespace orvik
