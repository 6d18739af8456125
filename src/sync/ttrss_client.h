#pragma once
// A client of the JSON API of a Tiny Tiny RSS server: one POST per call to the "api/"
// below the address the user typed, the session kept between calls. Every failure is
// thrown as sync_error with a short Russian reason in UTF-8; the password never leaves
// this object but in the login request's body.

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::sync {

class sync_error : public std::runtime_error {
public:
    // `reason` is shown to the user (UTF-8). `answered`: the server answered, with an error
    // of its own for this request, so that other requests may still work.
    explicit sync_error(const std::string& reason, bool answered = false)
        : std::runtime_error(reason), answered_(answered) {}
    bool answered() const { return answered_; }

private:
    bool answered_;
};

// The text without control characters (terminal escapes, bells, bare returns), for what a
// server says that is shown or printed.
std::string printable(std::string_view text);

struct server_feed {
    std::int64_t id = 0;
    std::int64_t category = 0; // 0: none
    std::string title;         // UTF-8
    std::string address;
    int unread = 0;
};

struct server_category {
    std::int64_t id = 0;
    std::string title;
};

struct headline {
    std::int64_t id = 0;
    std::int64_t feed = 0;
    bool unread = false;
    bool marked = false; // starred on the server
    std::string link;
    std::string title;
    std::int64_t updated = 0; // seconds since 1970
};

// The API's views of a feed's articles.
enum class view_mode { all, unread };

// The address of the API for what a user types: "host", "http://host/tt-rss",
// "https://host/tt-rss/" or the API's own address. Without a scheme https is meant.
std::string api_address(std::string_view typed);
// True when the password would travel unencrypted to another machine: plain http to a host
// other than loopback.
bool password_in_clear(std::string_view typed);
// True when the address names this machine: localhost, an IPv4 address 127.x.y.z, ::1.
bool on_loopback(std::string_view typed);

class ttrss_client {
public:
    // Answers larger than this are refused: a real one is a few megabytes at the most.
    static constexpr std::size_t default_max_answer_bytes = 32u << 20;
    // The most articles one getHeadlines returns.
    static constexpr int headlines_page = 200;

    explicit ttrss_client(std::string typed_address, long timeout_ms = 30000);
    ~ttrss_client();
    ttrss_client(const ttrss_client&) = delete;
    ttrss_client& operator=(const ttrss_client&) = delete;

    const std::string& address() const { return api_; }
    std::size_t max_answer_bytes = default_max_answer_bytes;
    // When it turns true, the request under way stops and throws sync_error.
    const std::atomic<bool>* cancel = nullptr;

    // Starts a session; returns the API level the server reports. A user or password that
    // is not UTF-8 is refused before anything is sent, in words that quote neither.
    int login(const std::string& user, const std::string& password);
    int api_level();
    void logout();
    bool logged_in() const { return !session_.empty(); }
    // Another client of the same server in the same session, for calls on another thread.
    std::unique_ptr<ttrss_client> twin() const;

    // Every feed of the user, in every category.
    std::vector<server_feed> feeds();
    std::vector<server_category> categories();
    // Unread counts by feed id.
    std::map<std::int64_t, int> counters();
    // One page of a feed's articles (feed -4: all feeds, -1: starred, -6: read in the last
    // day). `since_id`
    // 0: any. `order_by` as the API takes it ("title", "date_reverse"...); "" the server's own.
    std::vector<headline> headlines(std::int64_t feed, view_mode mode, std::int64_t since_id,
                                    int skip, int limit = headlines_page,
                                    const std::string& order_by = "");
    // Marks the articles unread or read.
    void set_unread(const std::vector<std::int64_t>& ids, bool unread);
    // Stars or unstars the articles (the server's "marked").
    void set_marked(const std::vector<std::int64_t>& ids, bool marked);
    // Subscribes to the address in the category (0: none); returns the server's status code
    // (1 subscribed, 0 already subscribed, anything else refused).
    int subscribe(const std::string& feed_address, std::int64_t category);
    void unsubscribe(std::int64_t feed);
    // Has the server download the feed now.
    void update_feed(std::int64_t feed);

private:
    std::string post(const std::string& body);
    // The "content" of a successful answer.
    nlohmann::json call(const std::string& op, nlohmann::json arguments = nlohmann::json::object());

    std::string api_;
    long timeout_ms_;
    std::string session_;
    void* curl_ = nullptr;
};

} // namespace orvik::sync
