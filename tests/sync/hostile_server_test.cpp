// The sync against a server of our own on loopback that speaks the Tiny Tiny RSS API badly,
// and against damaged files of its own in the program directory.

#include "items/item_store.h"
#include "local_servers.h"
#include "reading/read_state.h"
#include "sync/sync.h"
#include "sync/ttrss_client.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace orvik;
using namespace orvik::sync;
using nlohmann::json;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A server that answers what the test sets: the ops it is not told about answer as an
// empty account would. Every request is counted by op.
class bad_server {
public:
    struct article {
        std::int64_t id;
        std::int64_t feed;
        std::string link;
    };

    bad_server() {
        server.routes().Post("/api/", [this](const httplib::Request& req, httplib::Response& res) {
            const json request = json::parse(req.body, nullptr, false);
            const std::string op = request.is_object() ? request.value("op", "") : "";
            std::lock_guard hold(lock);
            ++requests[op];
            if (const auto raw = raw_answers.find(op); raw != raw_answers.end()) {
                res.set_content(raw->second, "application/json");
                return;
            }
            if (const auto status = statuses.find(op); status != statuses.end()) {
                res.status = status->second;
                return;
            }
            // A type the test server does not compress, for answers too large to compress
            // every time.
            res.set_content(
                json{{"seq", 0}, {"status", 0}, {"content", answer(op, request)}}.dump(),
                compressed ? "application/json" : "application/octet-stream");
        });
        // Without it each answer waits for the client's delayed acknowledgement.
        server.routes().set_tcp_nodelay(true);
        server.start();
    }

    json answer(const std::string& op, const json& request) {
        if (op == "login")
            return {{"session_id", "s"}, {"api_level", 18}};
        if (op == "getFeeds") {
            json out = json::array();
            for (const json& feed : feeds) {
                json each = feed;
                int unread_count = 0;
                for (const article& a : articles)
                    unread_count +=
                        a.feed == feed["id"].get<std::int64_t>() && unread.contains(a.id);
                each["unread"] = unread_count;
                out.push_back(each);
            }
            return out;
        }
        if (op == "getCategories")
            return categories;
        if (op == "getHeadlines") {
            if (headlines)
                return headlines(request);
            json out = json::array();
            const std::int64_t feed = request.value("feed_id", std::int64_t{0});
            const bool only_unread = request.value("view_mode", "") == "unread";
            const std::int64_t since = request.value("since_id", std::int64_t{0});
            for (const article& a : articles)
                if ((feed == -4 || a.feed == feed) && a.id > since &&
                    (!only_unread || unread.contains(a.id)))
                    out.push_back({{"id", a.id},
                                   {"feed_id", a.feed},
                                   {"unread", unread.contains(a.id)},
                                   {"link", a.link},
                                   {"title", ""},
                                   {"updated", 0}});
            return out;
        }
        if (op == "updateArticle") {
            std::stringstream ids(request.value("article_ids", ""));
            std::string id;
            while (std::getline(ids, id, ',')) {
                updated.push_back(std::stoll(id));
                if (applies_updates) {
                    if (request.value("mode", 0) == 1)
                        unread.insert(std::stoll(id));
                    else
                        unread.erase(std::stoll(id));
                }
            }
            if (on_update)
                on_update();
            return {{"status", "OK"}, {"updated", 1}};
        }
        if (op == "subscribeToFeed")
            return {{"status", {{"code", 1}}}};
        return json::object();
    }

    int count(const std::string& op) {
        std::lock_guard hold(lock);
        return requests[op];
    }
    std::string address() const { return server.url("/"); }

    std::mutex lock;
    json feeds = json::array();
    json categories = json::array();
    std::vector<article> articles;
    std::set<std::int64_t> unread;
    bool applies_updates = true;
    bool compressed = true;
    std::vector<std::int64_t> updated;
    std::function<void()> on_update;
    std::map<std::string, std::string> raw_answers;
    std::map<std::string, int> statuses;
    std::function<json(const json&)> headlines;
    std::map<std::string, int> requests;
    net_test::local_server server;
};

class hostile_sync : public ::testing::Test {
protected:
    void SetUp() override {
        user = {server.address(), "admin", "password"};
        fs::create_directories(home.path() / "rss");
    }
    std::string dir() const { return home.path().string() + "/"; }
    sync_result sync(const std::vector<local_feed>& feeds = {}) {
        synchronizer runner(dir(), store);
        runner.max_articles_per_walk = 2000;
        return runner.run(user, feeds);
    }
    // A feed of `items` items on both sides, every one unread, matched by link.
    local_feed shared_feed(int items) {
        const std::string address = "http://127.0.0.1:1/feed.xml";
        std::string text = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>f</title>";
        for (int i = 0; i < items; ++i)
            text += "<item><title>t" + std::to_string(i) + "</title><link>http://127.0.0.1:1/" +
                    std::to_string(i) + "</link><guid>g" + std::to_string(i) + "</guid></item>";
        text += "</channel></rss>";
        const std::string path = (home.path() / "rss" / "feed.xml").string();
        std::ofstream(path) << text;
        std::vector<std::uint64_t> keys;
        for (int i = 0; i < items; ++i)
            keys.push_back(identity_key("g" + std::to_string(i)));
        store.note_document("feed", keys, 20000);
        server.feeds =
            json::array({{{"id", 7}, {"cat_id", 0}, {"title", "f"}, {"feed_url", address}}});
        for (int i = 0; i < items; ++i) {
            server.articles.push_back({100 + i, 7, "http://127.0.0.1:1/" + std::to_string(i)});
            server.unread.insert(100 + i);
        }
        return {address, "", "feed", path};
    }
    bool read_here(int item) {
        return store.mark("feed", identity_key("g" + std::to_string(item))) == item_mark::read;
    }

    bad_server server;
    test_support::temp_dir home;
    account user;
    read_state store;
};

TEST_F(hostile_sync, answers_nested_a_million_deep_are_refused_without_a_crash) {
    const std::string nested = std::string(1000000, '[') + std::string(1000000, ']');
    for (const char* op : {"login", "getFeeds"}) {
        server.raw_answers = {{op, R"({"seq":0,"status":0,"content":)" + nested + "}"}};
        const sync_result result = sync();
        EXPECT_FALSE(result.ok) << op;
        EXPECT_EQ(result.reason,
                  "Сервер ответил не как Tiny Tiny RSS (ответ не в формате JSON API).")
            << op;
    }
}

TEST_F(hostile_sync, a_damaged_state_is_kept_aside_once_and_the_queue_still_goes_out) {
    const std::string cases[] = {
        R"({"server": 1})",
        R"({"articles": [["x", 1, 1, 0, "", "", 0]]})",
        R"({"articles": [null]})",
        R"({"max_id": "many"})",
        R"({"matches": {"f": [[1, -1]]}})",
        "{\"articles\": [" + std::string(100000, '[') + "]}",
        "not json",
    };
    for (const std::string& bytes : cases) {
        fs::remove_all(home.path() / "sync.json.damaged");
        std::ofstream(home.path() / "sync.json") << bytes;
        std::ofstream(home.path() / "sync-queue.txt") << "read 41\n";
        server.updated.clear();
        sync_result result = sync();
        ASSERT_TRUE(result.ok) << bytes << ": " << result.reason;
        ASSERT_EQ(result.notices.size(), 1u) << bytes;
        EXPECT_NE(result.notices[0].find("sync.json.damaged"), std::string::npos) << bytes;
        EXPECT_EQ(slurp(home.path() / "sync.json.damaged"), bytes);
        EXPECT_EQ(server.updated, std::vector<std::int64_t>{41}) << bytes;
        result = sync();
        EXPECT_TRUE(result.ok) << bytes;
        EXPECT_TRUE(result.notices.empty()) << bytes << ": said twice";
    }
}

TEST_F(hostile_sync, special_files_in_the_state_files_places_stop_the_sync_and_lose_nothing) {
    struct {
        const char* file;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"sync.json", [](const fs::path& p) { fs::create_directory(p); }},
        {"sync.json", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"sync.json", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"sync-queue.txt", [](const fs::path& p) { fs::create_directory(p); }},
        {"sync-queue.txt", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"sync-deleted.txt", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& each : cases) {
        fs::remove_all(home.path());
        fs::create_directories(home.path());
        const std::string queue = "orvik-sync-queue 2 {\"server\":\"" + api_address(user.address) +
                                  "\",\"user\":\"admin\"}\nread 41\n";
        if (std::string(each.file) != "sync-queue.txt")
            std::ofstream(home.path() / "sync-queue.txt") << queue;
        each.make(home.path() / each.file);
        const sync_result result = sync();
        if (std::string(each.file) == "sync-deleted.txt") {
            EXPECT_TRUE(result.ok) << result.reason; // a note file it only reads
            continue;
        }
        EXPECT_FALSE(result.ok) << each.file;
        EXPECT_NE(result.reason.find(each.file), std::string::npos) << result.reason;
        EXPECT_EQ(server.count("login"), 0) << each.file;
        if (std::string(each.file) != "sync-queue.txt") {
            EXPECT_EQ(slurp(home.path() / "sync-queue.txt"), queue) << each.file;
        }
    }
}

TEST_F(hostile_sync, an_unreadable_queue_is_kept_aside_and_its_marks_are_not_reverted) {
    const local_feed feed = shared_feed(8);
    ASSERT_TRUE(sync({feed}).ok);
    const std::string unreadable[] = {
        "\x01\x02garbage\xff",
        "orvik-sync-queue 3 {\"server\":\"x\",\"user\":\"y\"}\nmark 101 read\n",
        "read 101\nread one-hundred\n",
    };
    for (const std::string& bytes : unreadable) {
        for (int i = 0; i < 5; ++i)
            store.set_read("feed", identity_key("g" + std::to_string(i)));
        synchronizer queuing(dir(), store);
        ASSERT_EQ(queuing.queue_local_marks(user, {feed}), 5);
        std::ofstream(home.path() / "sync-queue.txt", std::ios::trunc) << bytes;
        fs::remove(home.path() / "sync-queue.txt.damaged");

        const sync_result result = sync({feed});
        ASSERT_TRUE(result.ok) << result.reason;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(read_here(i)) << i << " reverted after " << bytes;
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(server.unread.contains(100 + i)) << i;
        ASSERT_EQ(result.notices.size(), 1u);
        EXPECT_EQ(slurp(home.path() / "sync-queue.txt.damaged"), bytes);
        // Back to unread on both sides for the next case.
        for (int i = 0; i < 5; ++i) {
            store.set_read("feed", identity_key("g" + std::to_string(i)), false);
            server.unread.insert(100 + i);
        }
        ASSERT_TRUE(sync({feed}).ok);
    }
}

TEST_F(hostile_sync, marks_acknowledged_but_not_applied_are_sent_again_never_reverted) {
    const local_feed feed = shared_feed(6);
    ASSERT_TRUE(sync({feed}).ok);
    server.applies_updates = false;
    for (int i = 0; i < 5; ++i)
        store.set_read("feed", identity_key("g" + std::to_string(i)));
    for (int round = 0; round < 3; ++round) {
        server.updated.clear();
        const sync_result result = sync({feed});
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.marks_taken, 0) << round;
        EXPECT_EQ(result.marks_waiting, 5) << round;
        EXPECT_EQ(server.updated.size(), 5u) << round;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(read_here(i)) << "round " << round << " item " << i;
        EXPECT_EQ(result.notices.size(), 1u) << round;
    }
    server.applies_updates = true;
    sync_result result = sync({feed});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.marks_waiting, 0);
    EXPECT_EQ(server.unread, std::set<std::int64_t>{105});
}

TEST_F(hostile_sync, a_sync_to_another_account_keeps_the_queue_for_its_own) {
    const std::string queue = "orvik-sync-queue 2 {\"server\":\"" + api_address(user.address) +
                              "\",\"user\":\"admin\"}\nread 41\n";
    std::ofstream(home.path() / "sync-queue.txt") << queue;
    std::ofstream(home.path() / "sync.json")
        << R"({"server":")" + api_address(user.address) + R"(","user":"admin"})";
    // A typo: nothing answers there.
    account typo = user;
    typo.address = "http://127.0.0.1:" + std::to_string(net_test::free_loopback_port()) + "/";
    synchronizer runner(dir(), store);
    EXPECT_FALSE(runner.run(typo, {}).ok);
    EXPECT_EQ(slurp(home.path() / "sync-queue.txt"), queue);
    // Another user of the same server: the queue waits for its own.
    account other = user;
    other.user = "other";
    ASSERT_TRUE(runner.run(other, {}).ok);
    EXPECT_TRUE(server.updated.empty());
    ASSERT_TRUE(runner.run(user, {}).ok);
    EXPECT_EQ(server.updated, std::vector<std::int64_t>{41});
}

TEST_F(hostile_sync, secrets_that_are_not_utf8_are_refused_unquoted) {
    struct {
        std::string account::*field;
        const char* reason;
    } cases[] = {
        {&account::password, "Пароль записан не в UTF-8; введите его заново."},
        {&account::user, "Имя пользователя записано не в UTF-8; введите его заново."},
        {&account::address, "Адрес сервера записан не в UTF-8; введите его заново."},
    };
    for (const auto& each : cases) {
        account bad = user;
        bad.*each.field += "\xff\xfe-secret";
        synchronizer runner(dir(), store);
        EXPECT_EQ(runner.run(bad, {}).reason, each.reason);
        EXPECT_EQ(check_account(bad).reason, each.reason);
        ttrss_client client(bad.address);
        if (each.field != &account::address) {
            try {
                client.login(bad.user, bad.password);
                ADD_FAILURE() << "logged in";
            } catch (const sync_error& error) {
                EXPECT_EQ(std::string(error.what()), each.reason);
            }
        }
    }
    EXPECT_EQ(server.count("login"), 0);
}

TEST_F(hostile_sync, a_feed_the_server_refuses_to_subscribe_fails_alone) {
    const local_feed feed = shared_feed(3);
    store.set_read("feed", identity_key("g0"));
    server.statuses = {{"subscribeToFeed", 500}};
    const std::vector<local_feed> feeds = {
        feed,
        {"http://127.0.0.1:1/broken.xml", "", "broken", ""},
        {"http://127.0.0.1:1/gone.xml", "", "gone", ""},
    };
    const sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_NE(result.failures[0].find("broken.xml"), std::string::npos) << result.failures[0];
    EXPECT_NE(result.failures[1].find("gone.xml"), std::string::npos) << result.failures[1];
    EXPECT_FALSE(server.unread.contains(100)) << "the other feed's mark went out";

    // Not asked again within the day: the server downloads the feed at each asking.
    const int asked = server.count("subscribeToFeed");
    EXPECT_TRUE(sync(feeds).failures.empty());
    EXPECT_EQ(server.count("subscribeToFeed"), asked);
    // A day later it is, and once subscribed no longer noted.
    const fs::path notes = home.path() / refused_file_name;
    std::string text = slurp(notes);
    const std::string day_old = std::to_string(std::time(nullptr) - 25 * 3600);
    for (std::size_t at = 0; (at = text.find_first_of("0123456789", at)) != std::string::npos;
         at = text.find('\n', at)) {
        text.replace(at, text.find(' ', at) - at, day_old);
    }
    std::ofstream(notes, std::ios::trunc) << text;
    server.statuses.clear();
    EXPECT_TRUE(sync(feeds).failures.empty());
    EXPECT_EQ(server.count("subscribeToFeed"), asked + 2);
    EXPECT_EQ(slurp(notes), "");
}

TEST_F(hostile_sync, endless_pages_end_the_walk) {
    const auto same_ids = [](std::int64_t) {
        json page = json::array();
        for (int i = 0; i < 200; ++i)
            page.push_back({{"id", 1000 + i}, {"feed_id", 7}, {"unread", true}});
        return page;
    };
    const auto new_ids = [](std::int64_t skip) {
        json page = json::array();
        for (int i = 0; i < 200; ++i)
            page.push_back({{"id", 1000 + skip * 10 + i}, {"feed_id", 7}, {"unread", true}});
        return page;
    };
    using std::chrono::hours;
    struct {
        const char* what;
        std::function<json(std::int64_t skip)> page;
        std::size_t articles;
        std::chrono::steady_clock::duration time;
        bool fails;
    } cases[] = {
        {"the same ids again: no progress", same_ids, 1000000, hours(1), false},
        {"new ids for ever: the count", new_ids, 2000, hours(1), true},
        {"new ids for ever: the time", new_ids, 1000000, std::chrono::seconds(0), true},
    };
    for (const auto& each : cases) {
        bad_server endless;
        endless.feeds = json::array({{{"id", 7}, {"feed_url", "http://127.0.0.1:1/f.xml"}}});
        endless.headlines = [&](const json& request) {
            return each.page(request.value("skip", std::int64_t{0}));
        };
        account there = user;
        there.address = endless.address();
        synchronizer runner(dir(), store);
        runner.max_articles_per_walk = each.articles;
        runner.walk_time_limit = each.time;
        const sync_result result = runner.run(there, {});
        ASSERT_TRUE(result.ok) << each.what << ": " << result.reason;
        EXPECT_LT(endless.count("getHeadlines"), 40) << each.what;
        EXPECT_EQ(!result.failures.empty(), each.fails) << each.what;
        fs::remove(home.path() / "sync.json");
    }
}

TEST_F(hostile_sync, only_sane_feeds_and_folders_come_in) {
    const std::string huge(10u << 20, 'a');
    server.categories = json::array({
        {{"id", 1}, {"title", "<b>Markup</b>"}},
        {{"id", 2}, {"title", "../../etc"}},
        {{"id", 3}, {"title", "bell\x07 and\r return"}},
        {{"id", 4}, {"title", huge}},
    });
    const char* refused[] = {"javascript:alert(1)",  "file:///etc/passwd",
                             "data:text/html,x",     "ftp://127.0.0.1/f",
                             "gopher://127.0.0.1/f", "feed:javascript:alert(1)"};
    json feeds = json::array();
    int id = 1;
    for (const char* address : refused)
        feeds.push_back({{"id", id++}, {"feed_url", address}, {"title", "t"}});
    feeds.push_back({{"id", id++}, {"feed_url", "http://127.0.0.1:1/" + huge}});
    const char* taken[] = {"http://127.0.0.1:1/a", "HTTPS://127.0.0.1:1/b", "feed://127.0.0.1:1/c",
                           "feed:https://127.0.0.1:1/d"};
    for (int i = 0; i < 4; ++i)
        feeds.push_back({{"id", id++},
                         {"cat_id", i + 1},
                         {"feed_url", taken[i]},
                         {"title", i == 0 ? "ti\x1b[31mtle" : "t"}});
    server.feeds = feeds;
    const sync_result result = sync();
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.feeds_refused, 7);
    ASSERT_EQ(result.feeds_to_add.size(), 4u);
    EXPECT_EQ(result.feeds_to_add[0].title, "ti[31mtle");
    EXPECT_EQ(result.feeds_to_add[0].folder, "<b>Markup</b>"); // escaped when it joins the list
    EXPECT_EQ(result.feeds_to_add[1].folder, "../../etc");     // a title, never a path
    EXPECT_EQ(result.feeds_to_add[2].folder, "bell and return");
    EXPECT_EQ(result.feeds_to_add[3].folder.size(), longest_name);
    platform::tree_view tree;
    add_feeds(tree, result.feeds_to_add);
    EXPECT_EQ(tree.top_count(), 4u); // one folder each
}

TEST_F(hostile_sync, new_feeds_past_the_bound_wait_for_the_next_sync) {
    json feeds = json::array();
    for (int i = 1; i <= 12; ++i)
        feeds.push_back({{"id", i}, {"feed_url", "http://127.0.0.1:1/" + std::to_string(i)}});
    server.feeds = feeds;
    synchronizer runner(dir(), store);
    runner.max_new_feeds = 5;
    const sync_result result = runner.run(user, {});
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.feeds_to_add.size(), 5u);
    EXPECT_EQ(result.feeds_left_for_later, 7);
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_NE(result.notices[0].find("7"), std::string::npos);

    // The tree takes them a slice at a time: a slice already out of time still adds one.
    platform::tree_view tree;
    std::vector<platform::tree_node*> added;
    EXPECT_EQ(
        add_feeds_until(tree, result.feeds_to_add, 0, std::chrono::steady_clock::now(), added), 1u);
    EXPECT_EQ(add_feeds_until(tree, result.feeds_to_add, 1,
                              std::chrono::steady_clock::now() + std::chrono::hours(1), added),
              5u);
    EXPECT_EQ(added.size(), 5u);
}

TEST_F(hostile_sync, progress_through_a_long_queue_is_noted_without_rewriting_it) {
    std::string queue = "orvik-sync-queue 2 {\"server\":\"" + api_address(user.address) +
                        "\",\"user\":\"admin\"}\n";
    for (int i = 1; i <= 2000; ++i)
        queue += "read " + std::to_string(i) + "\n";
    std::ofstream(home.path() / "sync-queue.txt") << queue;
    std::ofstream(home.path() / "sync.json")
        << R"({"server":")" + api_address(user.address) + R"(","user":"admin"})";
    std::vector<std::string> queue_seen, progress_seen;
    server.on_update = [&] {
        queue_seen.push_back(slurp(home.path() / "sync-queue.txt"));
        progress_seen.push_back(slurp(home.path() / "sync-queue.txt.sent"));
    };
    // The server stops answering after the third batch.
    server.statuses.clear();
    int batches = 0;
    server.on_update = [&] {
        queue_seen.push_back(slurp(home.path() / "sync-queue.txt"));
        progress_seen.push_back(slurp(home.path() / "sync-queue.txt.sent"));
        if (++batches == 3)
            server.statuses["updateArticle"] = 500;
    };
    sync();
    ASSERT_GE(queue_seen.size(), 3u);
    for (const std::string& seen : queue_seen)
        EXPECT_EQ(seen, queue) << "the queue was rewritten between batches";
    EXPECT_NE(progress_seen[2].find(" 1000"), std::string::npos) << progress_seen[2];

    // Killed during the third batch: a restart sends only what was not sent.
    test_support::temp_dir restarted;
    std::ofstream(restarted.path() / "sync-queue.txt") << queue_seen[2];
    std::ofstream(restarted.path() / "sync-queue.txt.sent") << progress_seen[2];
    std::ofstream(restarted.path() / "sync.json")
        << R"({"server":")" + api_address(user.address) + R"(","user":"admin"})";
    server.statuses.clear();
    server.on_update = nullptr;
    server.updated.clear();
    synchronizer runner(restarted.path().string() + "/", store);
    ASSERT_TRUE(runner.run(user, {}).ok);
    ASSERT_EQ(server.updated.size(), 1000u);
    EXPECT_EQ(server.updated.front(), 1001);
}

TEST_F(hostile_sync, a_feed_the_server_dropped_is_asked_about_never_resubscribed) {
    const std::string address = "http://127.0.0.1:1/dropped.xml";
    server.feeds = json::array({{{"id", 3}, {"feed_url", address}}});
    const std::vector<local_feed> feeds = {{address, "", "dropped", ""}};
    ASSERT_TRUE(sync(feeds).ok);
    server.feeds = json::array(); // unsubscribed from another device
    for (int round = 0; round < 2; ++round) {
        const sync_result result = sync(feeds);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.dropped_on_server, std::vector<std::string>{address}) << round;
    }
    EXPECT_EQ(server.count("subscribeToFeed"), 0);

    ASSERT_TRUE(answer_dropped_feed(dir(), address, dropped_answer::keep_here_only));
    EXPECT_TRUE(sync(feeds).dropped_on_server.empty());
    EXPECT_EQ(server.count("subscribeToFeed"), 0);

    ASSERT_TRUE(answer_dropped_feed(dir(), address, dropped_answer::subscribe_again));
    EXPECT_TRUE(sync(feeds).ok);
    EXPECT_EQ(server.count("subscribeToFeed"), 1);

    // A feed new to the list is subscribed without asking; this server keeps no feed, so the
    // one subscribed again counts as dropped once more.
    server.requests.clear();
    const sync_result result = sync({feeds[0], {"http://127.0.0.1:1/new.xml", "", "new", ""}});
    EXPECT_EQ(server.count("subscribeToFeed"), 1);
    EXPECT_EQ(result.dropped_on_server, std::vector<std::string>{address});
}

// The stars of a server that lists its starred view badly, with the item store beside the
// read marks: only a plain true stars, and a number out of range is no date.
TEST_F(hostile_sync, only_a_plain_true_marked_stars) {
    const local_feed feed = shared_feed(6);
    items::item_store kept("");
    std::vector<item_t> items(6);
    for (int i = 0; i < 6; ++i) {
        items[static_cast<size_t>(i)].id = "g" + std::to_string(i);
        items[static_cast<size_t>(i)].link = "http://127.0.0.1:1/" + std::to_string(i);
    }
    ASSERT_TRUE(kept.store_documents({{"feed", items}}, 1'780'000'000));
    const json marks[] = {"true", 1.5, json::object(), true, 1e300, nullptr};
    server.headlines = [&](const json& request) {
        json out = json::array();
        if (request.value("feed_id", std::int64_t{0}) != -1)
            return out;
        for (int i = 0; i < 6; ++i)
            out.push_back({{"id", 100 + i},
                           {"feed_id", 7},
                           {"unread", true},
                           {"marked", marks[i]},
                           {"link", "http://127.0.0.1:1/" + std::to_string(i)},
                           {"title", ""},
                           {"updated", 1e300}});
        return out;
    };
    synchronizer runner(dir(), store);
    runner.items = &kept;
    const sync_result result = runner.run(user, {feed});
    ASSERT_TRUE(result.ok) << result.reason;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kept.starred("feed", identity_key("g" + std::to_string(i))), i == 3) << i;
}

// A server holding more old articles of a feed than the store keeps of one, all starred:
// they come in up to the store's cap, and no sync brings more.
TEST_F(hostile_sync, articles_only_the_server_holds_stop_at_the_cap_of_a_feed) {
    const std::string path = (home.path() / "rss" / "feed.xml").string();
    std::ofstream(path) << "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>f</title>"
                           "<item><title>new</title><link>http://127.0.0.1:1/new</link>"
                           "<pubDate>Mon, 01 Jun 2026 10:00:00 GMT</pubDate></item>"
                           "</channel></rss>";
    const local_feed feed{"http://127.0.0.1:1/feed.xml", "", "feed", path};
    store.note_document("feed", {identity_key("http://127.0.0.1:1/new")}, 20000);
    items::item_store kept("");
    item_t newest;
    newest.id = newest.link = "http://127.0.0.1:1/new";
    ASSERT_TRUE(kept.store_documents({{"feed", {newest}}}, 1'780'000'000));
    server.feeds = json::array(
        {{{"id", 7}, {"cat_id", 0}, {"title", "f"}, {"feed_url", "http://127.0.0.1:1/feed.xml"}}});
    constexpr int old = items::item_store::hard_cap_per_feed + 5000;
    server.compressed = false;
    json every = json::array();
    for (int i = 1; i <= old; ++i)
        every.push_back({{"id", i},
                         {"feed_id", 7},
                         {"unread", false},
                         {"marked", true},
                         {"link", "http://127.0.0.1:1/old" + std::to_string(i)},
                         {"title", std::string(i % 1000 ? 1 : 2000, 't')},
                         {"updated", 1000 + i}});
    server.headlines = [&](const json& request) {
        const auto since = static_cast<size_t>(request.value("since_id", std::int64_t{0}));
        const auto skip = static_cast<size_t>(request.value("skip", 0));
        json page = json::array();
        for (size_t i = since + skip; i < every.size() && page.size() < 200; ++i)
            page.push_back(every[i]);
        return page;
    };
    for (int round = 0; round < 2; ++round) {
        synchronizer runner(dir(), store);
        runner.items = &kept;
        runner.max_articles_per_walk = 2 * old;
        const sync_result result = runner.run(user, {feed});
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.server_items, round == 0 ? items::item_store::hard_cap_per_feed - 1 : 0);
        EXPECT_EQ(kept.count("feed")->total, items::item_store::hard_cap_per_feed);
    }
    // Titles are cut as the list's names are.
    std::size_t longest = 0;
    for (const items::stored_item& each : kept.feed_items("feed"))
        longest = std::max(longest, each.fields.title.size());
    EXPECT_EQ(longest, longest_name);
}

TEST(ttrss_client_texts, server_errors_reach_the_user_without_control_characters) {
    net_test::local_server server;
    server.routes().Post("/api/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            R"({"seq":0,"status":1,"content":{"error":"\u001b]0;owned\u0007\u001b[2Jgone\r\u009b31m"}})",
            "application/json");
    });
    server.start();
    ttrss_client client(server.url("/"));
    try {
        client.login("admin", "password");
        ADD_FAILURE() << "logged in";
    } catch (const sync_error& error) {
        EXPECT_EQ(std::string(error.what()), "Сервер сообщил об ошибке: ]0;owned[2Jgone31m.");
    }
}

TEST(ttrss_client_texts, only_loopback_addresses_count_as_local) {
    struct {
        const char* address;
        bool in_clear;
    } cases[] = {
        {"http://127.0.0.1:8080/", false},    {"http://127.1.2.3/", false},
        {"http://localhost/tt-rss/", false},  {"http://[::1]:8080/", false},
        {"http://127.evil.example/", true},   {"http://127.0.0.1.evil.example/", true},
        {"http://1270.0.0.1/", true},         {"http://host/", true},
        {"https://127.evil.example/", false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(password_in_clear(each.address), each.in_clear) << each.address;
}

} // namespace
