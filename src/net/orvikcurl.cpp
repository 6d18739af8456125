#include "net/orvikcurl.h"

#include "content/ansi.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <strings.h>

namespace orvik {

namespace {

constexpr long connect_timeout_seconds = 60;
constexpr long max_redirects = 10;
constexpr const char* allowed_protocols = "http,https";
constexpr std::string_view header_spaces = " \r\n"; // tabs are part of a value

// Text made only of spaces and line ends gives an empty view; spaces inside the text stay.
std::string_view trimmed_header_part(std::string_view text) {
    const auto first = text.find_first_not_of(header_spaces);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(header_spaces);
    return text.substr(first, last - first + 1);
}

// Null puts the library's default back, which may still be a proxy named in the environment; an
// empty string would switch proxies off altogether.
const char* text_or_null(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

void replace_all(std::string& text, const std::string& what, std::string_view with) {
    // An empty pattern matches at every position, so the loop would never end.
    if (what.empty())
        return;
    // The search resumes behind the inserted text. Otherwise a password of "*" would be found
    // again inside its own "***" mask without end.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.replace(at, what.size(), with), at += with.size();
}

} // namespace

std::string url_without_user_info(std::string_view url) {
    std::string result;
    for (;;) {
        const auto scheme_end = url.find("://");
        if (scheme_end == std::string_view::npos)
            break;
        const auto host_start = scheme_end + 3;
        // Spaces, line ends and quotes also end the authority, because an error text may have more
        // words after the address.
        const auto host_end = url.find_first_of("/?# \t\r\n'\"", host_start);
        const auto authority = url.substr(host_start, host_end - host_start);
        result.append(url.substr(0, host_start));
        // The last "@" is taken, so a password that itself contains one is removed whole.
        const auto at = authority.rfind('@');
        result.append(at == std::string_view::npos ? authority : authority.substr(at + 1));
        // host_end is npos when the address runs to the end of the text; the min then consumes all
        // that is left.
        url.remove_prefix(std::min(host_end, url.size()));
    }
    result.append(url);
    return result;
}

orvikcurl::orvikcurl() : handle_(curl_easy_init()) {
    CURL* h = handle_.get();
    // Without a handle the object still works as a value: setters and getters skip the library,
    // and a request fails in perform().
    if (!h)
        return;
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
    // The library writes into this member during transfers, so the object must stay where it is
    // while the handle lives.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, allowed_protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, allowed_protocols);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Workers run transfers on their own threads; the library must not use signals there.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
}

void orvikcurl::set_connect_timeout(long seconds) {
    if (handle_)
        curl_easy_setopt(handle_.get(), CURLOPT_CONNECTTIMEOUT, seconds);
}

void orvikcurl::set_transfer_timeout(long milliseconds) {
    // Kept as well as handed to the library, because fail() names this limit when the library's
    // text gives no waiting time.
    transfer_timeout_ms_ = milliseconds;
    if (handle_)
        curl_easy_setopt(handle_.get(), CURLOPT_TIMEOUT_MS, std::max(0L, milliseconds));
}

const std::string& orvikcurl::head(const std::string& address) {
    if (handle_) {
        // Asked like the GET it stands for: servers tag each encoding of a document apart.
        set_accept_encoding();
        // Stays on the handle until a get() sets CURLOPT_HTTPGET, which turns it off again.
        curl_easy_setopt(handle_.get(), CURLOPT_NOBODY, 1L);
    }
    if (const auto code = perform(address); code != CURLE_OK)
        fail(code);
    return body_;
}

const std::string& orvikcurl::get(const std::string& address,
                                  const std::vector<std::string>& extra_headers) {
    curl_slist* headers_sent = nullptr;
    for (const std::string& header : extra_headers) {
        // A failed append returns null and leaves the list built so far untouched, so the old head
        // is kept until success is known and can still be freed.
        curl_slist* longer = curl_slist_append(headers_sent, header.c_str());
        if (!longer) {
            curl_slist_free_all(headers_sent);
            throw std::bad_alloc();
        }
        headers_sent = longer;
    }
    // The library does not copy the list, so it has to live until the transfer is over; this owner
    // also frees it when fail() throws.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list(headers_sent,
                                                                           &curl_slist_free_all);
    if (handle_) {
        set_accept_encoding();
        curl_easy_setopt(handle_.get(), CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle_.get(), CURLOPT_HTTPHEADER, list.get());
    }
    const auto code = perform(address);
    // The handle serves the next feed too, which must not send this one's headers.
    if (handle_)
        curl_easy_setopt(handle_.get(), CURLOPT_HTTPHEADER, nullptr);
    // Thrown only after the header option is cleared, so a failed request leaves no pointer to the
    // freed list in the handle.
    if (code != CURLE_OK)
        fail(code);
    return body_;
}

std::optional<std::string> orvikcurl::answer_header(const char* name) const {
    curl_header* found = nullptr;
    // Index 0 is the first header of that name and request -1 the last one in a redirect chain.
    // The value belongs to the library and is copied out before a later transfer replaces it.
    if (!handle_ || curl_easy_header(handle_.get(), name, 0, CURLH_HEADER, -1, &found) != CURLHE_OK)
        return std::nullopt;
    return std::string(found->value);
}

std::string orvikcurl::effective_url() const {
    char* address = nullptr;
    if (!handle_ ||
        curl_easy_getinfo(handle_.get(), CURLINFO_EFFECTIVE_URL, &address) != CURLE_OK || !address)
        return {};
    return address;
}

void orvikcurl::set_accept_encoding() {
    curl_easy_setopt(handle_.get(), CURLOPT_ACCEPT_ENCODING,
                     accept_compressed ? "gzip, deflate" : "identity");
}

CURLcode orvikcurl::perform(const std::string& address) {
    body_.clear();
    body_too_large_ = false;
    credentials_withheld_ = false;
    headers.clear();
    answers.clear();
    url = address;
    error_text_[0] = '\0';
    CURL* h = handle_.get();
    if (h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent.c_str());
        if (write_callback) {
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_callback);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        }
        if (progress_callback) {
            curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress_callback);
            if (progress_context)
                curl_easy_setopt(h, CURLOPT_XFERINFODATA, progress_context);
        }
        if (header_callback && header_context) {
            curl_easy_setopt(h, CURLOPT_HEADERDATA, header_context);
            curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, header_callback);
        }
        set_credentials();
        set_proxy();
    }
    const CURLcode code = curl_easy_perform(h);
    if (h && credentials_need_safe_channel && (!user.empty() || !password.empty()) &&
        url.rfind("https://", 0) != 0 && info_long(CURLINFO_RESPONSE_CODE) == 401) {
        const auto asked = headers.find("WWW-Authenticate");
        credentials_withheld_ = asked != headers.end() && asked->second.rfind("Basic", 0) == 0;
    }
    return code;
}

void orvikcurl::set_credentials() {
    CURL* h = handle_.get();
    // Name and password go separately so that a colon in either survives.
    if (!user.empty() || !password.empty()) {
        // Over plain http a Basic answer would hand the password to whoever asks.
        const bool plain_http = url.rfind("https://", 0) != 0;
        // CURLAUTH_ANYSAFE is every scheme except Basic; with CURLAUTH_ANY the library picks the
        // strongest one the server offers.
        const unsigned long schemes =
            credentials_need_safe_channel && plain_http ? CURLAUTH_ANYSAFE : CURLAUTH_ANY;
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, schemes);
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    } else {
        // The handle is reused for the next feed: forget the previous feed's credentials.
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_NONE));
        curl_easy_setopt(h, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr);
    }
}

void orvikcurl::set_proxy() {
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_PROXY, text_or_null(proxy_host));
    // Zero makes the library use the port written in the host string, or its default.
    curl_easy_setopt(h, CURLOPT_PROXYPORT, proxy_port > 0 ? static_cast<long>(proxy_port) : 0L);
    // A name without a password, or the reverse, is still sent; both options are cleared only when
    // both are empty.
    const bool proxy_credentials = !proxy_user.empty() || !proxy_password.empty();
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy_credentials ? proxy_user.c_str() : nullptr);
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD,
                     proxy_credentials ? proxy_password.c_str() : nullptr);
}

void orvikcurl::fail(CURLcode code) const {
    if (body_too_large_)
        throw orvikcurl_exception(status_text(too_large_code()), too_large_code());
    std::string text = error_text_;
    // The library refuses a header line past its buffer as "Out of memory", and headers past
    // its total with a receive error: either way the server said too much, the machine is fine.
    if (code == CURLE_OUT_OF_MEMORY || text.starts_with("Too large response headers"))
        throw orvikcurl_exception(status_text(answer_too_large_code()), answer_too_large_code());
    if (text.empty())
        text = curl_easy_strerror(code);
    std::string status = failure_code(code, text, transfer_timeout_ms_);
    throw orvikcurl_exception(without_credentials(std::move(text)), std::move(status));
}

namespace {

// The milliseconds in a library time-out text ("... after 60001 milliseconds ..."), or -1.
long waited_milliseconds(std::string_view text) {
    constexpr std::string_view after = "after ";
    const size_t at = text.find(after);
    if (at == std::string_view::npos)
        return -1;
    long value = 0;
    size_t p = at + after.size();
    const size_t digits_start = p;
    // The bound stops the number at nine digits, which fits a 32-bit long; a longer one leaves a
    // digit where " millisecond" is expected and gives -1.
    while (p < text.size() && text[p] >= '0' && text[p] <= '9' && value < 100000000)
        value = value * 10 + (text[p++] - '0');
    if (p == digits_start || !text.substr(p).starts_with(" millisecond"))
        return -1;
    return value;
}

std::string timeout_code(std::string_view library_text, long timeout_ms) {
    long waited = waited_milliseconds(library_text);
    if (waited < 0)
        waited = timeout_ms;
    if (waited <= 0)
        return std::string(status_codes::timeout);
    const long seconds = std::max(1L, (waited + 500) / 1000);
    return std::string(status_codes::timeout_after) + "|" + std::to_string(seconds);
}

} // namespace

std::string failure_reason(CURLcode code, std::string_view library_text, long timeout_ms) {
    return status_text(failure_code(code, library_text, timeout_ms));
}

std::string failure_code(CURLcode code, std::string_view library_text, long timeout_ms) {
    using namespace status_codes;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return timeout_code(library_text, timeout_ms);
    case CURLE_COULDNT_CONNECT:
        return std::string(cannot_connect);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return std::string(bad_address);
    case CURLE_COULDNT_RESOLVE_HOST:
        return std::string(host_not_found);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return std::string(proxy_not_found);
    case CURLE_PROXY:
        return std::string(proxy_refused);
    case CURLE_PEER_FAILED_VERIFICATION:
        return std::string(certificate_rejected);
    case CURLE_SSL_CONNECT_ERROR:
        return std::string(secure_connection_failed);
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return std::string(certificate_error);
    case CURLE_TOO_MANY_REDIRECTS:
        return std::string(too_many_redirects);
    case CURLE_GOT_NOTHING:
        return std::string(got_nothing);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        return std::string(connection_broken);
    case CURLE_WEIRD_SERVER_REPLY:
        return std::string(not_http);
    case CURLE_BAD_CONTENT_ENCODING:
        return std::string(bad_compression);
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
        return std::string(access_denied);
    case CURLE_ABORTED_BY_CALLBACK:
        return std::string(aborted);
    default:
        return std::string(network_error) + "|" + std::to_string(static_cast<int>(code));
    }
}

std::string orvikcurl::without_credentials(std::string text) const {
    // Addresses are stripped first, while their "user:password@" form is intact; the passwords are
    // then masked wherever else they appear.
    text = url_without_user_info(text);
    replace_all(text, password, "***");
    replace_all(text, proxy_password, "***");
    return text;
}

double orvikcurl::info_double(CURLINFO id) const {
    double value = 0;
    // An id the library cannot answer leaves the starting 0 in place.
    if (handle_)
        curl_easy_getinfo(handle_.get(), id, &value);
    return value;
}

long orvikcurl::info_long(CURLINFO id) const {
    long value = 0;
    if (handle_)
        curl_easy_getinfo(handle_.get(), id, &value);
    return value;
}

transfer_statistics orvikcurl::statistics() const {
    transfer_statistics result;
    if (!handle_)
        return result;
    CURL* h = handle_.get();
    // The ids ending in _T write a curl_off_t, so they need a variable of that type rather than
    // the long or double getters.
    const auto offset_info = [h](CURLINFO id) {
        curl_off_t value = 0;
        curl_easy_getinfo(h, id, &value);
        return static_cast<double>(value);
    };
    result.request_bytes = info_long(CURLINFO_REQUEST_SIZE);
    result.header_bytes = info_long(CURLINFO_HEADER_SIZE);
    result.upload_bytes = offset_info(CURLINFO_SIZE_UPLOAD_T);
    result.download_bytes = offset_info(CURLINFO_SIZE_DOWNLOAD_T);
    result.download_speed = offset_info(CURLINFO_SPEED_DOWNLOAD_T);
    result.total_seconds = info_double(CURLINFO_TOTAL_TIME);
    result.redirect_count = info_long(CURLINFO_REDIRECT_COUNT);
    return result;
}

void orvikcurl::add_header_line(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A status line starts each answer, a redirect's as well as the last one's.
        const auto code = line.find(' ');
        if (code != std::string_view::npos && answers.size() < max_answers)
            answers.push_back({std::atol(std::string(line.substr(code + 1, 3)).c_str()), {}});
    }
    std::string_view name = line;
    std::string_view value;
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        name = line.substr(0, colon);
        const auto value_start = line.find_first_not_of(':', colon);
        if (value_start != std::string_view::npos)
            value = line.substr(value_start);
    }
    name = trimmed_header_part(name);
    if (!answers.empty() && name.size() == 8 && strncasecmp(name.data(), "Location", 8) == 0)
        answers.back().location = trimmed_header_part(value);
    if (!name.empty())
        headers.try_emplace(std::string(name), trimmed_header_part(value));
}

size_t orvikcurl::collect_header(char* data, size_t size, size_t count, void* context) {
    const size_t bytes = size * count;
    // Reporting the full count tells the library the line was accepted; a smaller one would end
    // the transfer.
    if (!context)
        return bytes;
    try {
        static_cast<orvikcurl*>(context)->add_header_line(std::string_view(data, bytes));
    } catch (const std::bad_alloc&) {
        return 0; // aborts the transfer instead of letting the exception cross the library
    }
    return bytes;
}

size_t orvikcurl::append_to_body(char* data, size_t size, size_t count, void* context) {
    const size_t bytes = size * count;
    auto& transfer = *static_cast<orvikcurl*>(context);
    // Checked before appending, so the body never grows past the limit; a body of exactly
    // max_body_bytes is accepted.
    if (transfer.body_.size() + bytes > transfer.max_body_bytes) {
        transfer.body_too_large_ = true;
        return 0;
    }
    try {
        transfer.body_.append(data, bytes);
    } catch (const std::bad_alloc&) {
        // The flag stays unset here, so running out of memory is reported as a write error and not
        // as a document over the limit.
        return 0;
    }
    return bytes;
}

std::string orvikcurl::answer_too_large_code() {
    return std::string(status_codes::answer_too_large);
}

std::string orvikcurl::too_large_code() const {
    return std::string(status_codes::document_too_large) + "|" +
           std::to_string(max_body_bytes >> 20);
}

} // namespace orvik
