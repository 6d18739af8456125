// orvik-tool update killed at random moments of refreshes whose every document brings new
// items: the item store stays whole, and nothing a finished batch stored is lost.

#include "local_servers.h"

#include "items/item_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace {

constexpr int feed_count = 30;

std::string feed_list(const net_test::local_server& server) {
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<opml "
                       "version=\"1.0\"><head><title>t</title></head><body>";
    for (int feed = 0; feed < feed_count; ++feed)
        text += "<outline title=\"F" + std::to_string(feed) + "\" xmlUrl=\"" +
                server.url("/feed/" + std::to_string(feed)) + "\"/>";
    return text + "</body></opml>\r\n";
}

// Every (feed, key) the store holds, after checking the file whole; nothing when the store
// could not be opened as it was.
std::optional<std::set<std::pair<std::string, std::int64_t>>>
stored_items(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::set<std::pair<std::string, std::int64_t>>> items;
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    const bool whole =
        sqlite3_step(check) == SQLITE_ROW &&
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (whole) {
        items.emplace();
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT feeds.name, items.key FROM items JOIN feeds ON feeds.id = "
                           "items.feed",
                           -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW)
            items->emplace(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                           sqlite3_column_int64(rows, 1));
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return items;
}

TEST(item_store_crash, killing_refreshes_never_damages_the_store_nor_loses_a_stored_batch) {
    test_support::temp_dir home;
    std::atomic<int> requests{0};
    net_test::local_server server;
    server.routes().Get(
        R"(/feed/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
            // Each answer brings a new item and lets the oldest go.
            const int newest = ++requests;
            std::string text = "<rss version=\"2.0\"><channel><title>T</title>";
            for (int n = newest; n > newest - 10 && n > 0; --n)
                text += "<item><title>Item " + std::to_string(n) +
                        "</title><guid>urn:" + request.matches[1].str() + ":" + std::to_string(n) +
                        "</guid><description>" + std::string(200, 'x') + "</description></item>";
            response.set_content(text + "</channel></rss>", "application/rss+xml");
        });
    server.start();
    test_support::write_bytes(home.file("feeds.opml"), feed_list(server));
    const test_support::scoped_env program_dir("ORVIK_HOME", home.path().c_str());
    const std::string store = home.file("items.db");

    std::mt19937 random(20270103);
    std::uniform_int_distribution<int> delay_ms(30, 600);
    std::set<std::pair<std::string, std::int64_t>> before;
    int kills_with_store = 0;
    for (int kill = 0; kill < 36; ++kill) {
        SCOPED_TRACE(kill);
        {
            net_test::child_process update({ORVIK_TOOL_PATH, "update"});
            ASSERT_TRUE(update.running());
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        } // killed with SIGKILL here
        if (!std::filesystem::exists(store))
            continue;
        ++kills_with_store;
        const auto after = stored_items(store);
        ASSERT_TRUE(after) << "the store is whole";
        EXPECT_TRUE(std::includes(after->begin(), after->end(), before.begin(), before.end()))
            << "every item an earlier batch stored is still there";
        before = *after;
    }
    EXPECT_GE(kills_with_store, 30);
    EXPECT_GT(before.size(), static_cast<size_t>(feed_count))
        << "refreshes stored items between kills";
    // A run to its end afterwards finds the store as it was left and adds to it.
    const auto finished = test_support::run({ORVIK_TOOL_PATH, "update"});
    EXPECT_EQ(finished.exit_code, 0) << finished.err;
    orvik::items::item_store reopened(store);
    EXPECT_EQ(reopened.opening().health, orvik::items::store_health::opened);
    const auto last = stored_items(store);
    ASSERT_TRUE(last);
    EXPECT_TRUE(std::includes(last->begin(), last->end(), before.begin(), before.end()));
    EXPECT_GT(last->size(), before.size());
}

} // namespace
