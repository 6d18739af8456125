// The item store filled by real refreshes: orvik-tool update against a feed on 127.0.0.1 that
// carries only its latest items, as news sites do.

#include "local_servers.h"

#include "core/instance_lock.h"
#include "items/item_store.h"
#include "reading/read_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

using namespace orvik;

namespace {

// A feed of the latest 10 of `newest` items, newest first.
std::string latest_ten(int newest) {
    std::string text = "<rss version=\"2.0\"><channel><title>Latest</title>";
    for (int n = newest; n > newest - 10 && n > 0; --n)
        text += "<item><title>Item " + std::to_string(n) +
                "</title><guid>urn:latest:" + std::to_string(n) + "</guid><description>Body " +
                std::to_string(n) + "</description></item>";
    return text + "</channel></rss>";
}

std::string feed_list(const std::string& url, const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<opml version=\"1.0\">"
           "<head><title>t</title></head><body><outline title=\"Latest\" xmlUrl=\"" +
           url + "\"" + extra + "/></body></opml>\r\n";
}

class kept_items_test : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* path : {"/latest", "/moved"})
            server.routes().Get(path, [this](const httplib::Request&, httplib::Response& response) {
                response.set_content(latest_ten(newest), "application/rss+xml");
            });
        server.start();
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    void update() {
        const auto result = test_support::run({ORVIK_TOOL_PATH, "update"});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    }
    std::vector<std::string> titles(const std::string& feed) {
        items::item_store store(home.file("items.db"));
        std::vector<std::string> result;
        for (const auto& item : store.feed_items(feed))
            result.push_back(item.fields.title + (item.in_document ? "" : " (kept)") +
                             (item.read ? " (read)" : ""));
        return result;
    }
    // The identity the list gave the feed.
    std::string feed_id() {
        std::smatch found;
        const std::string list = test_support::read_bytes(home.file("feeds.opml"));
        return std::regex_search(list, found, std::regex("feedId=\"([^\"]+)\"")) ? found[1].str()
                                                                                 : "";
    }

    test_support::temp_dir home;
    net_test::local_server server;
    std::atomic<int> newest{10};
};

TEST_F(kept_items_test, ItemsThatLeftTheFeedStayInTheStoreAfterItsOwn) {
    test_support::write_bytes(home.file("feeds.opml"), feed_list(server.url("/latest")));
    update();
    newest = 15;
    update();
    const std::string feed = feed_id();
    ASSERT_FALSE(feed.empty()) << test_support::read_bytes(home.file("feeds.opml"));
    const std::vector<std::string> expected = {
        "Item 15",       "Item 14",       "Item 13",       "Item 12",       "Item 11",
        "Item 10",       "Item 9",        "Item 8",        "Item 7",        "Item 6",
        "Item 5 (kept)", "Item 4 (kept)", "Item 3 (kept)", "Item 2 (kept)", "Item 1 (kept)"};
    EXPECT_EQ(titles(feed), expected);
    items::item_store store(home.file("items.db"));
    EXPECT_EQ(store.count(feed)->unread, 15);
    EXPECT_EQ(store.feed_items(feed)[0].fields.description, "Body 15");
}

TEST_F(kept_items_test, ItemsThatComeBackAreNotNew) {
    test_support::write_bytes(home.file("feeds.opml"), feed_list(server.url("/latest")));
    update();
    newest = 15;
    update();
    EXPECT_NE(test_support::read_bytes(home.file("feeds.opml")).find("countUpdated=\"5\""),
              std::string::npos);
    // The feed goes back to an older page: the five items it brings again are known.
    newest = 10;
    update();
    const std::string list = test_support::read_bytes(home.file("feeds.opml"));
    EXPECT_NE(list.find("countUpdated=\"0\""), std::string::npos) << list;
}

TEST_F(kept_items_test, AFeedWhoseAddressChangedKeepsItsItemsAndMarks) {
    test_support::write_bytes(home.file("feeds.opml"), feed_list(server.url("/latest")));
    update();
    const std::string feed = feed_id();
    {
        items::item_store store(home.file("items.db"));
        ASSERT_TRUE(store.set_read(feed, identity_key("urn:latest:10")));
    }
    // The list as the program left it, the address edited.
    std::string list = test_support::read_bytes(home.file("feeds.opml"));
    list = std::regex_replace(list, std::regex("/latest"), "/moved");
    test_support::write_bytes(home.file("feeds.opml"), list);
    newest = 12;
    update();
    EXPECT_EQ(feed_id(), feed);
    const auto kept = titles(feed);
    ASSERT_EQ(kept.size(), 12u);
    EXPECT_EQ(kept[0], "Item 12");
    EXPECT_EQ(kept[2], "Item 10 (read)");
    EXPECT_EQ(kept[11], "Item 1 (kept)");
}

TEST_F(kept_items_test, AFeedsOwnRuleDecidesHowManyItemsItKeeps) {
    test_support::write_bytes(home.file("feeds.opml"),
                              feed_list(server.url("/latest"), " keep=\"items:2\""));
    update();
    newest = 15;
    update();
    const auto kept = titles(feed_id());
    ASSERT_EQ(kept.size(), 12u);
    EXPECT_EQ(kept[10], "Item 5 (kept)");
    EXPECT_EQ(kept[11], "Item 4 (kept)");
    // Sent again, a dropped item is not new.
    newest = 12;
    update();
    items::item_store store(home.file("items.db"));
    EXPECT_FALSE(store.item(feed_id(), identity_key("urn:latest:3"))->fresh);
}

TEST_F(kept_items_test, KeptItemsAreCountedListedAndFoundByTheTool) {
    test_support::write_bytes(home.file("feeds.opml"), feed_list(server.url("/latest")));
    update();
    newest = 15;
    update();
    const auto unread = test_support::run({ORVIK_TOOL_PATH, "unread"});
    EXPECT_EQ(unread.exit_code, 0) << unread.err;
    EXPECT_EQ(unread.out, "15\t15\tLatest\n");

    const auto items = test_support::run({ORVIK_TOOL_PATH, "items", server.url("/latest")});
    EXPECT_EQ(items.exit_code, 0) << items.err;
    EXPECT_EQ(items.out.substr(0, items.out.find('\n')), "urn:latest:15\tnew\t\tItem 15");
    EXPECT_NE(items.out.find("urn:latest:3\tunread kept\t\tItem 3\n"), std::string::npos)
        << items.out;
    EXPECT_EQ(test_support::run({ORVIK_TOOL_PATH, "items", server.url("/other")}).exit_code, 1);

    // Found by the search, the kept one with the document's own.
    const auto found = test_support::run({ORVIK_TOOL_PATH, "search", "Body 1"});
    EXPECT_EQ(found.exit_code, 0) << found.err;
    for (const char* title : {">Item 1<", ">Item 10<", ">Item 11<"})
        EXPECT_NE(found.out.find(title), std::string::npos) << title << "\n" << found.out;
    const auto numbered = test_support::run({ORVIK_TOOL_PATH, "search", "Body 1", "--numbered"});
    EXPECT_EQ(numbered.exit_code, 0) << numbered.err;
    EXPECT_NE(numbered.out.find("] Item 1<"), std::string::npos) << numbered.out;
    EXPECT_NE(numbered.out.find("] Item 15<"), std::string::npos) << numbered.out;
}

TEST_F(kept_items_test, TheToolsSearchFindsAnItemThatLeftTheFeedAMonthAgo) {
    test_support::write_bytes(home.file("feeds.opml"),
                              feed_list(server.url("/latest"), " feedId=\"latest\""));
    // Refreshes of a month ago: items 1-5 left the feed then.
    const std::int64_t month_ago = std::time(nullptr) - 31 * 24 * 60 * 60;
    {
        items::item_store store(home.file("items.db"));
        for (const auto& [newest, at] : {std::pair{10, month_ago}, {15, month_ago + 3600}}) {
            items::feed_document document{"latest", {}};
            for (int n = newest; n > newest - 10; --n) {
                item_t item;
                item.id = "urn:latest:" + std::to_string(n);
                item.title = "Item " + std::to_string(n);
                item.description = "Body " + std::to_string(n);
                document.items.push_back(item);
            }
            ASSERT_TRUE(store.store_documents({document}, at));
        }
    }
    newest = 20;
    update();
    const auto found = test_support::run({ORVIK_TOOL_PATH, "search", "body 3"});
    EXPECT_EQ(found.exit_code, 0) << found.err;
    EXPECT_NE(found.out.find(">Item 3<"), std::string::npos) << found.out;
    for (const char* other : {">Item 13<", ">Item 20<"})
        EXPECT_EQ(found.out.find(other), std::string::npos) << other;
    const auto numbered = test_support::run({ORVIK_TOOL_PATH, "search", "BODY 3", "--numbered"});
    EXPECT_NE(numbered.out.find("[1] Item 3<"), std::string::npos) << numbered.out;
}

TEST_F(kept_items_test, TheToolStarsAndUnstarsAnItemAndAStarredOneOutlivesTheFeedsRule) {
    // Two items kept at most: a starred one stays beyond that, after it left the feed.
    test_support::write_bytes(home.file("feeds.opml"),
                              feed_list(server.url("/latest"), " keep=\"items:2\""));
    update();
    const std::string address = server.url("/latest");
    const auto tool = [](std::vector<std::string> args) {
        args.insert(args.begin(), ORVIK_TOOL_PATH);
        return test_support::run(args);
    };
    struct change {
        std::vector<std::string> args;
        int exit_code;
        std::string out;
    };
    const change changes[] = {
        {{"star", address, "urn:latest:2"}, 0, "starred\n"},
        {{"star", address, "urn:latest:2"}, 0, "already starred\n"},
        {{"star", address, "urn:latest:5"}, 0, "starred\n"},
        {{"unstar", address, "urn:latest:5"}, 0, "unstarred\n"},
        {{"star", address, "urn:latest:99"}, 1, ""},
        {{"star", server.url("/other"), "urn:latest:2"}, 1, ""},
        {{"star", address}, 1, ""},
    };
    for (const change& step : changes) {
        const auto result = tool(step.args);
        EXPECT_EQ(result.exit_code, step.exit_code) << step.args[0] << " " << step.args.back();
        EXPECT_EQ(result.out, step.out) << step.args[0] << " " << step.args.back();
    }
    {
        // The window runs on the directory: starring waits for it, listing does not.
        const instance_lock window(home.path().string());
        ASSERT_EQ(window.status(), instance_lock::state::acquired);
        const auto refused = tool({"star", address, "urn:latest:3"});
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_NE(refused.err.find("in use"), std::string::npos) << refused.err;
        EXPECT_EQ(tool({"items", "--starred"}).out,
                  address + "\turn:latest:2\tnew starred\t\tItem 2\n");
    }
    newest = 30;
    update();
    const auto starred = tool({"items", "--starred"});
    EXPECT_EQ(starred.exit_code, 0) << starred.err;
    EXPECT_EQ(starred.out, address + "\turn:latest:2\tunread kept starred\t\tItem 2\n");
    const auto items = tool({"items", address}).out;
    EXPECT_NE(items.find("urn:latest:2\t"), std::string::npos) << items;
    EXPECT_EQ(items.find("urn:latest:3\t"), std::string::npos) << items;
}

} // namespace
