#include "sync/ttrss_client.h"

#include "content/character_references.h"
#include "content/charset_detector.h"
#include "content/texts.h"
#include "net/orvikcurl.h"
#include "sync/bounded_json.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orvik::sync {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte can be.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// The host of an address with a scheme, without user, port or brackets.
std::string host_of(std::string_view address) {
    const size_t scheme_end = address.find("://");
    std::string_view rest =
        scheme_end == std::string_view::npos ? address : address.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // An IPv6 host has colons of its own, so its end is found by the bracket; cutting at the first
    // ':' as below would leave only "[".
    if (rest.starts_with("[")) {
        const size_t end = rest.find(']');
        return lower(rest.substr(1, end == std::string_view::npos ? end : end - 1));
    }
    return lower(rest.substr(0, rest.find(':')));
}

bool is_loopback(const std::string& host) {
    if (host == "localhost" || host == "localhost." || host == "::1")
        return true;
    // Only a whole IPv4 address: "127.evil.example" is a name like any other.
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 &&
           (ntohl(address.s_addr) >> 24) == 127;
}

size_t append_bounded(char* data, size_t size, size_t count, void* context);

// Collects one answer for append_bounded. With the default limit of 0 any non-empty body is
// refused, so post() sets the limit before the transfer.
struct answer_buffer {
    std::string body;
    std::size_t limit = 0;
    bool too_large = false;
};

// libcurl's write callback, run for each piece of the body. Taking fewer bytes than offered makes
// libcurl abort the transfer, so returning 0 stops an oversized answer early, and the flag lets
// post() tell this from other write failures. The size is checked before appending, so the body
// does not grow past the limit.
size_t append_bounded(char* data, size_t size, size_t count, void* context) {
    auto& answer = *static_cast<answer_buffer*>(context);
    const size_t bytes = size * count;
    if (answer.body.size() + bytes > answer.limit) {
        answer.too_large = true;
        return 0;
    }
    answer.body.append(data, bytes);
    return bytes;
}

// A non-zero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK, which post()
// reports as an interrupted sync.
int stop_when_cancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(context);
    return cancel && cancel->load() ? 1 : 0;
}

std::string reason_for_error(const std::string& error) {
    if (error == "LOGIN_ERROR")
        return tr_utf8(text_id("sync", "Неверное имя пользователя или пароль."));
    if (error == "API_DISABLED")
        return tr_utf8(
            text_id("sync", "Доступ через API выключен в настройках пользователя на сервере."));
    if (error == "NOT_LOGGED_IN")
        return tr_utf8(text_id("sync", "Сервер завершил сеанс."));
    if (error == "INCORRECT_USAGE")
        return tr_utf8(text_id("sync", "Сервер не принял запрос."));
    if (error.empty())
        return tr_utf8(text_id("sync", "Сервер сообщил об ошибке."));
    return tr_utf8(text_id("sync", "Сервер сообщил об ошибке: ")) + printable(error.substr(0, 80)) +
           ".";
}

std::int64_t number(const nlohmann::json& value) {
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number()) {
        // A double out of range would be undefined behaviour to convert.
        const double number = value.get<double>();
        return std::isfinite(number) && std::fabs(number) < 9e18 ? static_cast<std::int64_t>(number)
                                                                 : 0;
    }
    if (value.is_string()) {
        try {
            return std::stoll(value.get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return 0;
}

std::string text(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t number(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() ? number(*found) : 0;
}

// By value: the caller loops over a call's temporary answer.
nlohmann::json list_of(nlohmann::json content) {
    if (!content.is_array())
        throw sync_error(tr_utf8(text_id("sync", "Сервер прислал не то, что ожидалось.")));
    return content;
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            continue;
        // C1 controls in UTF-8 (U+0080..U+009F: CSI among them) are escapes as well.
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string api_address(std::string_view typed) {
    std::string address = trimmed(typed);
    if (address.find("://") == std::string::npos)
        address = "https://" + address;
    const size_t end = address.find_first_of("?#");
    if (end != std::string::npos)
        address.resize(end);
    while (address.ends_with("//"))
        address.pop_back();
    // "/api/index.php" has to be matched before plain "/index.php": stripping only the file name
    // would leave ".../api" and end in ".../api/api/".
    if (address.ends_with("/api") || address.ends_with("/api/index.php"))
        address = address.substr(0, address.rfind("/api"));
    else if (address.ends_with("/api/"))
        address.resize(address.size() - 5);
    else if (address.ends_with("/index.php"))
        address.resize(address.size() - 10);
    if (!address.ends_with("/"))
        address += '/';
    return address + "api/";
}

bool on_loopback(std::string_view typed) {
    return is_loopback(host_of(api_address(typed)));
}

bool password_in_clear(std::string_view typed) {
    const std::string address = api_address(typed);
    return lower(address).starts_with("http://") && !is_loopback(host_of(address));
}

ttrss_client::ttrss_client(std::string typed_address, long timeout_ms)
    : api_(api_address(typed_address)), timeout_ms_(timeout_ms), curl_(curl_easy_init()) {}

ttrss_client::~ttrss_client() {
    if (curl_)
        curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// The copy gets its own curl handle, since one handle must not be used by two threads at once. The
// session id is copied as it is now, so a later login or logout on one client does not change the
// id held by the other. Both point to the same cancel flag, which has to outlive them.
std::unique_ptr<ttrss_client> ttrss_client::twin() const {
    auto other = std::make_unique<ttrss_client>(api_, timeout_ms_);
    other->max_answer_bytes = max_answer_bytes;
    other->cancel = cancel;
    other->session_ = session_;
    return other;
}

std::string ttrss_client::post(const std::string& body) {
    CURL* h = static_cast<CURL*>(curl_);
    if (!h)
        throw sync_error(tr_utf8(text_id("sync", "Ошибка сети.")));
    if (cancel && cancel->load())
        throw sync_error(tr_utf8(text_id("sync", "Синхронизация прервана.")));
    answer_buffer answer;
    answer.limit = max_answer_bytes;
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_reset(h);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // No "Expect: 100-continue" for a large body: a round trip more for every batch of marks.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_URL, api_.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &append_bounded);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms_);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect would turn the POST into a GET and lose the request; the server's own
    // address is what the user must give.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_USERAGENT, orvikcurl::default_user_agent);
    if (cancel) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &stop_when_cancelled);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, cancel);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode code = curl_easy_perform(h);
    curl_slist_free_all(headers);
    if (answer.too_large)
        throw sync_error(tr_utf8(text_id("sync", "Ответ сервера слишком велик.")));
    if (code == CURLE_ABORTED_BY_CALLBACK)
        throw sync_error(tr_utf8(text_id("sync", "Синхронизация прервана.")));
    if (code != CURLE_OK)
        throw sync_error(printable(text_to_utf8(failure_reason(code, error_text, timeout_ms_))));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status == 404)
        throw sync_error(tr_utf8(text_id("sync", "По этому адресу нет API Tiny Tiny RSS.")));
    if (status == 401 || status == 403)
        throw sync_error(tr_utf8(text_id("sync", "Сервер отказал в доступе.")));
    if (status >= 300 && status < 400)
        throw sync_error(tr_utf8(
            text_id("sync", "Сервер перенаправляет запрос: укажите адрес, на который он ведёт.")));
    if (status != 200)
        throw sync_error(tr_utf8(text_id("sync", "Сервер ответил ошибкой HTTP ")) +
                             std::to_string(status) + ".",
                         true);
    return std::move(answer.body);
}

nlohmann::json ttrss_client::call(const std::string& op, nlohmann::json arguments) {
    arguments["op"] = op;
    if (!session_.empty())
        arguments["sid"] = session_;
    const std::string body =
        post(arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    std::optional<nlohmann::json> answer = parse_bounded_json(body);
    if (!answer || !answer->is_object() || !answer->contains("status"))
        throw sync_error(tr_utf8(
            text_id("sync", "Сервер ответил не как Tiny Tiny RSS (ответ не в формате JSON API).")));
    nlohmann::json content;
    if (const auto found = answer->find("content"); found != answer->end())
        content = std::move(*found);
    if (number((*answer)["status"]) != 0) {
        std::string error = content.is_object() ? text(content, "error") : std::string();
        if (error == "NOT_LOGGED_IN") {
            session_.clear();
            throw sync_error(reason_for_error(error));
        }
        throw sync_error(reason_for_error(error),
                         error != "LOGIN_ERROR" && error != "API_DISABLED");
    }
    return content;
}

int ttrss_client::login(const std::string& user, const std::string& password) {
    session_.clear();
    if (!is_utf8(user))
        throw sync_error(
            tr_utf8(text_id("sync", "Имя пользователя записано не в UTF-8; введите его заново.")));
    if (!is_utf8(password))
        throw sync_error(
            tr_utf8(text_id("sync", "Пароль записан не в UTF-8; введите его заново.")));
    nlohmann::json content = call("login", {{"user", user}, {"password", password}});
    if (!content.is_object() || text(content, "session_id").empty())
        throw sync_error(tr_utf8(text_id("sync", "Сервер не открыл сеанс.")));
    session_ = text(content, "session_id");
    return static_cast<int>(number(content, "api_level"));
}

int ttrss_client::api_level() {
    return static_cast<int>(number(call("getApiLevel"), "level"));
}

// Without a session no request is made. The local id is dropped even when the server refuses or
// cannot be reached.
void ttrss_client::logout() {
    if (session_.empty())
        return;
    try {
        call("logout");
    } catch (const sync_error&) {
        // The session ends on the server by itself.
    }
    session_.clear();
}

std::vector<server_feed> ttrss_client::feeds() {
    std::vector<server_feed> out;
    for (const auto& each : list_of(call("getFeeds", {{"cat_id", -3}, {"include_nested", true}}))) {
        if (!each.is_object())
            continue;
        server_feed feed;
        feed.id = number(each, "id");
        feed.category = number(each, "cat_id");
        feed.title = text(each, "title");
        feed.address = text(each, "feed_url");
        feed.unread = static_cast<int>(number(each, "unread"));
        // Special feeds (starred, archived...) have negative ids and no address.
        if (feed.id > 0 && !feed.address.empty())
            out.push_back(std::move(feed));
    }
    return out;
}

std::vector<server_category> ttrss_client::categories() {
    std::vector<server_category> out;
    for (const auto& each : list_of(call("getCategories", {{"include_empty", true}}))) {
        if (!each.is_object())
            continue;
        server_category category{number(each, "id"), text(each, "title")};
        // A missing or unreadable id has become 0 and is dropped here together with the negative
        // ones.
        if (category.id > 0)
            out.push_back(std::move(category));
    }
    return out;
}

// The map is keyed by id alone, so entries that carry a "kind" are skipped lest they overwrite a
// feed's count. Unlike feeds(), this keeps ids of 0 and below, and an id that is not a number
// lands under 0.
std::map<std::int64_t, int> ttrss_client::counters() {
    std::map<std::int64_t, int> out;
    for (const auto& each : list_of(call("getCounters", {{"output_mode", "f"}}))) {
        if (!each.is_object() || each.contains("kind"))
            continue;
        out[number(each, "id")] = static_cast<int>(number(each, "counter"));
    }
    return out;
}

std::vector<headline> ttrss_client::headlines(std::int64_t feed, view_mode mode,
                                              std::int64_t since_id, int skip, int limit,
                                              const std::string& order_by) {
    nlohmann::json arguments = {
        {"feed_id", feed},
        {"view_mode", mode == view_mode::unread ? "unread" : "all_articles"},
        {"skip", skip},
        {"limit", limit},
        {"show_excerpt", false},
        {"show_content", false},
        {"include_attachments", false}};
    if (since_id)
        arguments["since_id"] = since_id;
    if (!order_by.empty())
        arguments["order_by"] = order_by;
    std::vector<headline> out;
    for (const auto& each : list_of(call("getHeadlines", std::move(arguments)))) {
        if (!each.is_object())
            continue;
        headline item;
        item.id = number(each, "id");
        item.feed = number(each, "feed_id");
        item.unread = each.contains("unread") && number(each["unread"]) != 0;
        // Only a plain true stars: anything else a server sends leaves the article as it is
        // here, unstarred.
        if (const auto marked = each.find("marked"); marked != each.end())
            item.marked = marked->is_boolean() ? marked->get<bool>()
                                               : marked->is_number_integer() && *marked == 1;
        item.link = text(each, "link");
        item.title = text(each, "title");
        item.updated = number(each, "updated");
        out.push_back(std::move(item));
    }
    return out;
}

namespace {

std::string id_list(const std::vector<std::int64_t>& ids) {
    std::string list;
    for (std::int64_t id : ids) {
        if (!list.empty())
            list += ',';
        list += std::to_string(id);
    }
    return list;
}

} // namespace

void ttrss_client::set_unread(const std::vector<std::int64_t>& ids, bool unread) {
    if (!ids.empty())
        call("updateArticle",
             {{"article_ids", id_list(ids)}, {"mode", unread ? 1 : 0}, {"field", 2}});
}

void ttrss_client::set_marked(const std::vector<std::int64_t>& ids, bool marked) {
    if (!ids.empty())
        call("updateArticle",
             {{"article_ids", id_list(ids)}, {"mode", marked ? 1 : 0}, {"field", 0}});
}

int ttrss_client::subscribe(const std::string& feed_address, std::int64_t category) {
    nlohmann::json content =
        call("subscribeToFeed", {{"feed_url", feed_address}, {"category_id", category}});
    // The subscription result is nested in the content, as in {"status": {"code": 1}}, apart from
    // the outer status that call() has already checked. Without that object the result is -1,
    // which callers treat as refused.
    if (content.is_object() && content.contains("status") && content["status"].is_object())
        return static_cast<int>(number(content["status"], "code"));
    return -1;
}

// The content of the answer is ignored; a refusal still reaches the caller as the sync_error
// thrown by call().
void ttrss_client::unsubscribe(std::int64_t feed) {
    call("unsubscribeFeed", {{"feed_id", feed}});
}

void ttrss_client::update_feed(std::int64_t feed) {
    call("updateFeed", {{"feed_id", feed}});
}

} // namespace orvik::sync
