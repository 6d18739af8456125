// The sync against a real Tiny Tiny RSS server on loopback (tests/support/ttrss), started
// once for this program; the bad answers come from a local server of the network tests.

#include "content/channel.h"
#include "feeds/feed.h"
#include "items/item_store.h"
#include "local_servers.h"
#include "platform/manual_dispatcher.h"
#include "reading/read_state.h"
#include "sync/sync.h"
#include "sync/sync_files.h"
#include "sync/sync_runner.h"
#include "sync/ttrss_client.h"
#include "ttrss_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace orvik;
using namespace orvik::sync;

// Trailing newlines and spaces are cut, so a missing file, an empty one and one with just a
// newline all read as "".
std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

using ttrss_server = test_support::ttrss_test_server;

// Started once for this program.
class server_environment : public ::testing::Environment {
public:
    // An unusable server is not reported as a failure here; each case that needs it finds out
    // through reset_or_skip().
    void SetUp() override {
        const auto start = std::chrono::steady_clock::now();
        ttrss_server::start();
        if (ttrss_server::unusable.empty())
            std::printf(
                "test server started in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    void TearDown() override { ttrss_server::stop(); }
};

// Registered during static initialisation, before the tests run. Google Test owns and deletes the
// object; the variable exists only so that the call is made.
const auto* environment = ::testing::AddGlobalTestEnvironment(new server_environment);

// The statement sits inside double quotes on a shell line, so single quotes are fine in it, but a
// double quote, a dollar sign or a backtick would be taken by the shell. A failed ASSERT returns
// from this function only; the calling case goes on.
void sql(const std::string& statement) {
    const std::string line = "runuser -u postgres -- psql -q -X -h '" +
                             (ttrss_server::dir / "pgsock").string() +
                             "' -U postgres -d ttrss -c \"" + statement + "\" >/dev/null";
    ASSERT_EQ(std::system(line.c_str()), 0) << statement;
}

// `one_date`: every item of the same date, the ties that make the server's pages unsteady.
std::string rss(const std::string& name, int items, bool one_date = false) {
    const std::string host = "http://" + ttrss_server::feeds_host;
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                       "<title>" +
                       name + "</title><link>" + host + "/</link>";
    // The item number ends both the link and the guid, which server_ids() and key_of() rely on.
    // Days run from 1 to 9 and start over, so the leading "0" always fits: item 10 gets 1 + 10 % 9
    // = 2, the 2nd of June.
    for (int i = 0; i < items; ++i)
        text += "<item><title>" + name + " " + std::to_string(i) + "</title><link>" + host + "/" +
                name + "/" + std::to_string(i) + "</link><guid>" + name + std::to_string(i) +
                "</guid><pubDate>Mon, 0" + std::to_string(one_date ? 1 : 1 + i % 9) +
                " Jun 2026 10:00:00 GMT</pubDate></item>";
    return text + "</channel></rss>";
}

// Gives each case a freshly reset server, an empty home directory and an empty read store. A case
// usually publishes a feed, subscribes to it on the server, passes local() feeds to sync(), and
// then compares the store with what the server reports.
class sync_test : public ::testing::Test {
protected:
    void SetUp() override {
        // FAIL and GTEST_SKIP return only from the function they stand in, so the outcome has to
        // be checked here before going on.
        ttrss_server::reset_or_skip();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The process id keeps test programs running at once apart; whatever an earlier process
        // with the same id left is removed first.
        home = fs::temp_directory_path() / ("orvik-sync-home-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "rss");
        user = {ttrss_server::address, "admin", "password"};
    }
    void TearDown() override { fs::remove_all(home); }

    // A feed served to the server and stored in the program as if downloaded.
    std::string publish(const std::string& name, int items, bool one_date = false) {
        // The same text goes to both sides, so the items the server fetches and those in the local
        // document have the same guids. Publishing alone subscribes nobody.
        const std::string text = rss(name, items, one_date);
        std::ofstream(ttrss_server::dir / "feeds" / (name + ".xml")) << text;
        std::ofstream(home / "rss" / (name + ".xml")) << text;
        return "http://" + ttrss_server::feeds_host + "/" + name + ".xml";
    }
    local_feed local(const std::string& name, const std::string& folder = "") {
        const std::string path = (home / "rss" / (name + ".xml")).string();
        // Reads the document that publish() wrote, so publish() has to come first. The feed's name
        // doubles as its key in the store, which is why the cases pass it to store.mark().
        store.note_document(name, identity_keys(channel_t(path)), 20000);
        return {"http://" + ttrss_server::feeds_host + "/" + name + ".xml", folder, name, path};
    }
    std::int64_t subscribe_on_server(const std::string& address, std::int64_t category) {
        ttrss_client client(user.address);
        client.login(user.user, user.password);
        EXPECT_EQ(client.subscribe(address, category), 1); // 1: newly subscribed
        // The server may spell the address differently from what was sent, so both are compared in
        // their normalised form.
        for (const server_feed& feed : client.feeds())
            if (comparable_address(feed.address) == comparable_address(address)) {
                // Asks the server to update the feed now; the cases count on its articles being
                // there when this returns.
                client.update_feed(feed.id);
                return feed.id;
            }
        // Marks the case as failed but does not stop it, so the caller goes on with feed id 0.
        ADD_FAILURE() << address << " not subscribed";
        return 0;
    }
    std::vector<headline> server_articles(std::int64_t feed) {
        ttrss_client client(user.address);
        client.login(user.user, user.password);
        return client.headlines(feed, view_mode::all, 0, 0);
    }
    // The server's article ids of a feed by the item numbers in their links.
    std::map<int, std::int64_t> server_ids(std::int64_t feed) {
        ttrss_client client(user.address);
        client.login(user.user, user.password);
        std::map<int, std::int64_t> out;
        // Reads pages of 200 until a short one: 450 articles come as 200, 200 and 50, and exactly
        // 400 need a third, empty page. Sorting by title keeps the pages steady even when all
        // dates are equal, where sorting by date could repeat or miss articles.
        for (int skip = 0;; skip += 200) {
            const auto page = client.headlines(feed, view_mode::all, 0, skip, 200, "title");
            for (const headline& each : page)
                out[std::stoi(each.link.substr(each.link.rfind('/') + 1))] = each.id;
            if (page.size() < 200)
                return out;
        }
    }
    void mark_on_server(const std::vector<std::int64_t>& ids, bool unread) {
        ttrss_client client(user.address);
        client.login(user.user, user.password);
        client.set_unread(ids, unread);
    }
    // Adds up comparisons, each worth 1 when the item is read and 0 otherwise.
    int read_count(const std::string& name, int items) {
        int read = 0;
        for (int i = 0; i < items; ++i)
            read += store.mark(name, key_of(name, i)) == item_mark::read;
        return read;
    }
    std::uint64_t key_of(const std::string& name, int item) {
        // Has to build the same string as the guid in rss(), or the marks would be looked up under
        // keys that no item has.
        return identity_key(name + std::to_string(item));
    }
    sync_result sync(const std::vector<local_feed>& feeds) {
        // Each call makes a new synchronizer, so one sync knows of the previous one only through
        // the files in `home` and through `store`.
        synchronizer runner(home.string() + "/", store);
        return runner.run(user, feeds);
    }

    fs::path home;
    account user;
    // Lives as long as the case, so marks carry over from one sync to the next.
    read_state store;
};

TEST_F(sync_test, server_feed_joins_its_category_folder_and_local_feed_is_subscribed) {
    // The case counts on this category getting id 1 after the reset; the subscription below names
    // it by that number.
    sql("insert into ttrss_feed_categories (owner_uid, title) values (1, 'Новости')");
    const std::string remote = publish("remote", 3);
    subscribe_on_server(remote, 1);
    // Published but not subscribed, so the sync has to subscribe it. "remote" is the reverse:
    // known to the server and absent from the list passed in.
    const std::string mine = publish("mine", 2);
    const sync_result result = sync({local("mine")});
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.feeds_subscribed, 1);
    ASSERT_EQ(result.feeds_to_add.size(), 1u);
    EXPECT_EQ(result.feeds_to_add[0].folder, "Новости");
    EXPECT_EQ(comparable_address(result.feeds_to_add[0].address), comparable_address(remote));

    platform::tree_view tree;
    // The sync itself leaves the tree alone; its result is applied here. The empty tree gets one
    // folder at the top with the feed inside, and local_feeds() must read the same folder name
    // back.
    add_feeds(tree, result.feeds_to_add);
    ASSERT_EQ(tree.top_count(), 1u);
    ASSERT_EQ(tree.top(0)->child_count(), 1u);
    EXPECT_EQ(local_feeds(tree, {})[0].folder, "Новости");
}

TEST_F(sync_test, read_marks_travel_both_ways) {
    const std::string address = publish("both", 4);
    // Category 0 puts the feed in no folder.
    const std::int64_t feed = subscribe_on_server(address, 0);
    const std::vector<local_feed> feeds{local("both")};
    // The first sync pairs local items with server articles, so the counts below come from later
    // changes alone.
    ASSERT_TRUE(sync(feeds).ok);

    // Read in the program: read on the server.
    store.set_read("both", key_of("both", 1));
    sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_sent, 1);
    // Only the link of item 1 contains "/both/1". With 4 items there is no item 10 that would
    // match as well.
    for (const headline& each : server_articles(feed))
        EXPECT_EQ(each.unread, each.link.find("/both/1") == std::string::npos) << each.link;

    // Unread again on the server: unread in the program.
    {
        ttrss_client client(user.address);
        client.login(user.user, user.password);
        std::vector<std::int64_t> ids;
        for (const headline& each : server_articles(feed))
            ids.push_back(each.id);
        // All are made read first and then one unread, so the server's final state has exactly one
        // unread article whatever it was before.
        client.set_unread(ids, false);
        client.set_unread({ids[0]}, true);
    }
    result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_taken, 4);
    int unread = 0;
    // Compared with "not read" rather than with one particular mark, so an item without any mark
    // counts as unread too.
    for (int i = 0; i < 4; ++i)
        unread += store.mark("both", key_of("both", i)) != item_mark::read;
    EXPECT_EQ(unread, 1);

    // Nothing changed: nothing sent or taken.
    result = sync(feeds);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.marks_sent + result.marks_taken, 0);
}

// Once matched, an item keeps its article: later syncs need no document, and a sync that
// changed nothing leaves the sync's files as they were.
TEST_F(sync_test, matched_items_need_no_document_and_an_idle_sync_writes_nothing) {
    // The argument is evaluated before the call, so the feed is published by the time the server
    // is asked to fetch it.
    const std::int64_t feed = subscribe_on_server(publish("kept", 3), 0);
    const std::vector<local_feed> feeds{local("kept")};
    ASSERT_TRUE(sync(feeds).ok);

    // Without the document the items cannot be identified anew, so any mark that still travels
    // must use the pairing saved by the first sync.
    fs::remove(home / "rss" / "kept.xml");
    // The file is dated an hour back so that a rewrite shows clearly, however coarse the file
    // system's times are.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(home / state_file_name, past);
    sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_sent + result.marks_taken, 0);
    EXPECT_EQ(fs::last_write_time(home / state_file_name), past) << "written again";
    // Holds for an empty queue file and for none at all.
    EXPECT_EQ(slurp(home / queue_file_name), "");

    std::map<int, std::int64_t> ids = server_ids(feed);
    store.set_read("kept", key_of("kept", 2));
    // Both sides change before one sync: item 2 is read here and item 0 on the server. One mark
    // has to go each way and neither may undo the other.
    mark_on_server({ids[0]}, false);
    result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_sent, 1);
    EXPECT_EQ(result.marks_taken, 1);
    EXPECT_EQ(store.mark("kept", key_of("kept", 0)), item_mark::read);
    // After the exchange only item 1, touched by neither side, is still unread on the server.
    for (const headline& each : server_articles(feed))
        EXPECT_EQ(each.unread, each.id == ids[1]) << each.link;
}

// The feed's unread count stays the same: one article read, another made unread.
TEST_F(sync_test, one_read_and_one_made_unread_on_the_server_are_both_taken) {
    const std::int64_t feed = subscribe_on_server(publish("swap", 3), 0);
    const std::vector<local_feed> feeds{local("swap")};
    // Marked before the first sync, which therefore starts with item 0 read and items 1 and 2
    // unread.
    store.set_read("swap", key_of("swap", 0));
    ASSERT_TRUE(sync(feeds).ok);

    std::map<int, std::int64_t> ids = server_ids(feed);
    // A missing item would make ids[...] below insert an article id of 0, so the case ends here
    // instead.
    ASSERT_EQ(ids.size(), 3u);
    // Item 1 becomes read and item 0 unread: two unread articles before and two after. A sync that
    // looked at the count alone would see no change.
    mark_on_server({ids[1]}, false);
    mark_on_server({ids[0]}, true);
    const sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_taken, 2);
    EXPECT_NE(store.mark("swap", key_of("swap", 0)), item_mark::read);
    EXPECT_EQ(store.mark("swap", key_of("swap", 1)), item_mark::read);
    EXPECT_NE(store.mark("swap", key_of("swap", 2)), item_mark::read);
}

// More articles than a page of the API, all of one date: every one arrives once, at the first
// sync and when the server reads them all.
TEST_F(sync_test, feeds_longer_than_a_page_arrive_whole) {
    // More than two of the 200-article pages that server_ids() asks for, with a short third page
    // of 50.
    constexpr int items = 450;
    const std::int64_t feed = subscribe_on_server(publish("long", items, true), 0);
    std::map<int, std::int64_t> ids = server_ids(feed);
    // The map is keyed by item number, so a size of 450 shows that no item was missed, which a
    // repeated article could otherwise hide.
    ASSERT_EQ(ids.size(), size_t{items});
    std::vector<std::int64_t> every_seventh;
    // Items 0, 7, 14 up to 448, which makes 65, spread over every page of the listing.
    for (int i = 0; i < items; i += 7)
        every_seventh.push_back(ids[i]);
    mark_on_server(every_seventh, false);

    const std::vector<local_feed> feeds{local("long")};
    sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_taken, static_cast<int>(every_seventh.size()));
    EXPECT_EQ(read_count("long", items), static_cast<int>(every_seventh.size()));

    std::vector<std::int64_t> all;
    for (const auto& [item, id] : ids)
        all.push_back(id);
    mark_on_server(all, false);
    result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    // The 65 already read must not be counted again: 450 - 65 = 385 marks are new.
    EXPECT_EQ(result.marks_taken, items - static_cast<int>(every_seventh.size()));
    EXPECT_EQ(read_count("long", items), items);
}

// Deleted from the list: unsubscribed when the user said so, else left on the server; neither
// comes back into the list.
TEST_F(sync_test, deleted_feeds_are_unsubscribed_only_when_asked_and_never_added_back) {
    const std::string gone = publish("gone", 2), kept = publish("kept", 2);
    subscribe_on_server(gone, 0);
    subscribe_on_server(kept, 0);
    ASSERT_TRUE(sync({local("gone"), local("kept")}).ok);

    const std::string dir = home.string() + "/";
    // The flag says whether the user also wants to unsubscribe on the server: yes for "gone", no
    // for "kept".
    ASSERT_TRUE(note_deleted_feed(dir, gone, true));
    ASSERT_TRUE(note_deleted_feed(dir, kept, false));
    // The first round unsubscribes "gone"; the second must find nothing left to do and still not
    // offer "kept", so the note about it has to outlast a sync.
    for (int round = 0; round < 2; ++round) {
        const sync_result result = sync({});
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.feeds_unsubscribed, round == 0 ? 1 : 0);
        // The message is evaluated only on failure, when the list has a first element to print.
        EXPECT_TRUE(result.feeds_to_add.empty()) << result.feeds_to_add[0].address;
    }
    ttrss_client client(user.address);
    client.login(user.user, user.password);
    const std::vector<server_feed> left = client.feeds();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(comparable_address(left[0].address), comparable_address(kept));

    // Added to the list again: the note goes, and the feed is the list's like any other.
    const sync_result again = sync({local("kept")});
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.feeds_to_add.empty());
    // With the note gone, leaving the feed out of the list no longer means it was deleted, so the
    // server's subscription is offered for adding again.
    EXPECT_TRUE(sync({}).feeds_to_add.size() == 1u);
}

TEST_F(sync_test, marks_made_while_the_server_is_down_arrive_after_a_restart) {
    const std::string address = publish("later", 3);
    const std::int64_t feed = subscribe_on_server(address, 0);
    const std::vector<local_feed> feeds{local("later")};
    ASSERT_TRUE(sync(feeds).ok);

    // Goes straight to the script, which leaves the static members alone; start() below then uses
    // the same directory.
    ASSERT_EQ(ttrss_server::control("stop"), 0);
    store.set_read("later", key_of("later", 0));
    store.set_read("later", key_of("later", 2));
    sync_result result = sync(feeds);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    // Both marks are counted as waiting, and the queue file checked next holds them on disk for
    // the next program start.
    EXPECT_EQ(result.marks_waiting, 2);
    EXPECT_EQ(slurp(home / queue_file_name).size() > 0, true);

    // The program restarts: a new store read from the same marks, a new synchronizer.
    const std::string bytes = store.serialize();
    // Takes the place of `store` from here on, so the second sync sees only what survived
    // serialisation and what lies in `home`.
    read_state restarted;
    ASSERT_TRUE(restarted.deserialize(bytes));
    // Starts without a reset, so the server still has the feed and its articles.
    ttrss_server::start();
    ASSERT_EQ(ttrss_server::unusable, "");
    // SetUp copied the address before the restart, and the server may have come back at another
    // one.
    user.address = ttrss_server::address;
    // A new port makes it another server to the state; the same port keeps it.
    synchronizer runner(home.string() + "/", restarted);
    result = runner.run(user, feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    int read = 0;
    for (const headline& each : server_articles(feed))
        read += !each.unread;
    // Items 0 and 2, marked while the server was down.
    EXPECT_EQ(read, 2);
}

// The window's sync: the network on a worker, progress and the result on the main thread.
TEST_F(sync_test, runner_syncs_in_the_background_and_applies_on_the_main_thread) {
    sql("insert into ttrss_feed_categories (owner_uid, title) values (1, 'Блоги')");
    const std::string shared = publish("shared", 3);
    const std::int64_t feed = subscribe_on_server(shared, 0);
    subscribe_on_server(publish("remote", 2), 1);
    // Read on the server before the window's first sync, so that there is a mark to take over.
    mark_on_server({server_ids(feed)[1]}, false);

    platform::tree_view tree;
    const feed_paths paths(home.string() + "/rss/", home.string() + "/pages/");
    add_feeds(tree, {{shared, "shared", ""}});
    // The program derives its own document path and reading key from the tree, and these need not
    // match the names used by publish(). The case asks for them and then puts the document and its
    // keys where the runner will look.
    const local_feed mine = local_feeds(tree, paths).at(0);
    fs::create_directories(fs::path(mine.document_path).parent_path());
    fs::copy_file(home / "rss" / "shared.xml", mine.document_path,
                  fs::copy_options::overwrite_existing);
    store.note_document(mine.reading_key, identity_keys(channel_t(mine.document_path)), 20000);

    platform::manual_dispatcher dispatcher;
    sync_runner runner(dispatcher, home.string() + "/", tree, store, paths);
    std::vector<std::string> said;
    bool progress_off_main = false, finished = false;
    sync_result got;
    size_t added = 0;
    sync_runner::events on;
    on.progress = [&](const std::string& text) {
        // Keeps the fact once seen: a single report off the main thread is enough to fail the
        // check at the end.
        progress_off_main = progress_off_main || !dispatcher.on_main_thread();
        said.push_back(text);
    };
    on.finished = [&](const sync_result& result, const std::vector<platform::tree_node*>& nodes) {
        got = result;
        added = nodes.size();
        finished = true;
        // While this handler runs the first sync still counts as running, so a start from inside
        // it must be refused.
        EXPECT_FALSE(runner.start(user, {})) << "a second sync from the end of the first";
    };
    ASSERT_TRUE(runner.start(user, on));
    EXPECT_FALSE(runner.start(user, on)) << "one sync at a time";
    // Pumps the main thread's queue until the handler has run or 60 seconds have passed; without
    // pumping, the result would never be delivered.
    ASSERT_TRUE(dispatcher.run_until([&] { return finished; }, std::chrono::seconds(60)));
    ASSERT_TRUE(got.ok) << got.reason;
    EXPECT_FALSE(progress_off_main);
    EXPECT_FALSE(said.empty());
    // Only "remote" is new, because "shared" was in the tree before the sync.
    EXPECT_EQ(added, 1u);
    EXPECT_EQ(tree.top_count(), 2u); // the shared feed and the category's folder
    // Item 1 was read on the server and item 0 was not, so the mark went to the right item and not
    // to the whole feed.
    EXPECT_EQ(store.mark(mine.reading_key, key_of("shared", 1)), item_mark::read);
    EXPECT_NE(store.mark(mine.reading_key, key_of("shared", 0)), item_mark::read);

    // Once the first has ended, the next starts.
    dispatcher.run_until([&] { return !runner.running(); }, std::chrono::seconds(10));
    finished = false;
    // The new handler leaves out the nested start, which belongs to the first round only.
    on.finished = [&](const sync_result& result, const std::vector<platform::tree_node*>&) {
        got = result;
        finished = true;
    };
    ASSERT_TRUE(runner.start(user, on));
    ASSERT_TRUE(dispatcher.run_until([&] { return finished; }, std::chrono::seconds(60)));
    EXPECT_TRUE(got.ok) << got.reason;
    // The runner gets a way to pump the queue while it waits, so calls already posted to the main
    // thread can still run.
    runner.shut_down(std::chrono::seconds(5), [&] { dispatcher.pump(); });
}

// The program closes while a sync runs: the sync stops, and nothing more reaches the window.
TEST_F(sync_test, runner_stops_when_the_program_closes_mid_sync) {
    // Several feeds leave the sync with work to do when the program closes.
    for (int i = 0; i < 3; ++i)
        subscribe_on_server(publish("closing" + std::to_string(i), 5), 0);
    platform::tree_view tree;
    platform::manual_dispatcher dispatcher;
    bool finished = false;
    {
        sync_runner runner(dispatcher, home.string() + "/", tree, store, {});
        sync_runner::events on;
        int progress = 0;
        on.progress = [&](const std::string&) { ++progress; };
        // Must never run: the runner is closed before the sync can deliver its result.
        on.finished = [&](const sync_result&, const std::vector<platform::tree_node*>&) {
            finished = true;
        };
        ASSERT_TRUE(runner.start(user, on));
        // Closed at the first progress: the worker is at its first requests.
        dispatcher.run_until([&] { return progress > 0; }, std::chrono::seconds(30));
        // Has to leave the worker stopped within the time given, which the two checks below
        // confirm.
        runner.shut_down(std::chrono::seconds(10), [&] { dispatcher.pump(); });
        EXPECT_FALSE(runner.running());
        EXPECT_FALSE(runner.start(user, on)) << "no sync after closing";
    }
    // The runner is gone by now. A call it had left in the queue would run here, and would show as
    // a finished sync or as feeds in the tree.
    dispatcher.pump();
    EXPECT_FALSE(finished);
    EXPECT_EQ(tree.top_count(), 0u);
}

TEST_F(sync_test, wrong_password_changes_nothing) {
    user.password = "wrong";
    const sync_result result = sync({});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "Неверное имя пользователя или пароль.");
    // The account check and a full sync must explain the same mistake in the same words.
    EXPECT_EQ(check_account(user).reason, result.reason);
    // Shows that the refusal came from the password alone and that the account works again at
    // once.
    user.password = "password";
    const sync_result good = check_account(user);
    EXPECT_TRUE(good.ok) << good.reason;
    EXPECT_GE(good.api_level, 1);
}

// Answers that are not the API's, from a server of our own.
TEST(ttrss_client_answers, bad_answers_have_short_reasons) {
    net_test::local_server server;
    // Three MiB, against the limit of one MiB (1,048,576 bytes) set on the client below, so the
    // answer is too large although it is well-formed JSON.
    const std::string huge(3u << 20, 'x');
    server.routes().Post("/html/api/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>login</html>", "text/html");
    });
    server.routes().Post("/huge/api/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\":0,\"content\":\"" + huge + "\"}", "application/json");
    });
    server.routes().Post("/off/api/", [](const httplib::Request&, httplib::Response& res) {
        // A proper API answer that carries an error: status 1 marks the failure, and the error
        // code decides the message shown.
        res.set_content(R"({"seq":0,"status":1,"content":{"error":"API_DISABLED"}})",
                        "application/json");
    });
    server.start();
    struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {"/html/", "Сервер ответил не как Tiny Tiny RSS (ответ не в формате JSON API)."},
        {"/huge/", "Ответ сервера слишком велик."},
        {"/off/", "Доступ через API выключен в настройках пользователя на сервере."},
        {"/missing/", "По этому адресу нет API Tiny Tiny RSS."},
    };
    // The path "/missing/" has no route above, so the server answers it with 404.
    for (const auto& each : cases) {
        ttrss_client client(server.url(each.path));
        client.max_answer_bytes = 1u << 20;
        try {
            client.login("admin", "secret");
            // Reached only when login() did not throw, which is wrong for each of these answers.
            ADD_FAILURE() << each.path << " logged in";
        } catch (const sync_error& error) {
            EXPECT_EQ(error.what(), each.reason) << each.path;
            // The reason is shown to the user, so the password must not turn up in it.
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
        }
    }
}

// The stars: the item store beside the read marks, as in the window.
class star_sync_test : public sync_test {
protected:
    // The document's items kept in the store, as a download does.
    void keep(const std::string& name) {
        const channel_t channel((home / "rss" / (name + ".xml")).string());
        ASSERT_TRUE(kept.store_documents({{name, channel.items}}, 1'780'000'000));
    }
    synchronizer runner() {
        synchronizer out(home.string() + "/", store);
        out.items = &kept;
        return out;
    }
    sync_result sync(const std::vector<local_feed>& feeds) { return runner().run(user, feeds); }
    void star_on_server(const std::vector<std::int64_t>& ids, bool marked) {
        ttrss_client client(user.address);
        client.login(user.user, user.password);
        client.set_marked(ids, marked);
    }
    // The item numbers of the feed's articles starred on the server.
    std::set<int> starred_on_server(std::int64_t feed) {
        std::set<int> out;
        for (const headline& each : server_articles(feed))
            if (each.marked)
                out.insert(std::stoi(each.link.substr(each.link.rfind('/') + 1)));
        return out;
    }
    std::set<int> starred_here(const std::string& name, int items) {
        std::set<int> out;
        for (int i = 0; i < items; ++i)
            if (kept.starred(name, key_of(name, i)))
                out.insert(i);
        return out;
    }

    items::item_store kept{""};
};

TEST_F(star_sync_test, stars_travel_both_ways_and_an_idle_sync_moves_none) {
    const std::int64_t feed = subscribe_on_server(publish("stars", 4), 0);
    keep("stars");
    const std::vector<local_feed> feeds{local("stars")};
    // Starred on both sides before the first sync: both end with both.
    kept.set_starred("stars", key_of("stars", 1));
    star_on_server({server_ids(feed)[2]}, true);
    sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(starred_on_server(feed), (std::set<int>{1, 2}));
    EXPECT_EQ(starred_here("stars", 4), (std::set<int>{1, 2}));

    // Unstarred here, starred there: each side takes the other's.
    kept.set_starred("stars", key_of("stars", 1), false);
    star_on_server({server_ids(feed)[3]}, true);
    result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_sent, 1);
    ASSERT_EQ(result.stars_taken.size(), 1u);
    EXPECT_EQ(result.stars_taken[0].key, key_of("stars", 3));
    EXPECT_EQ(starred_on_server(feed), (std::set<int>{2, 3}));
    EXPECT_EQ(starred_here("stars", 4), (std::set<int>{2, 3}));

    result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_sent + result.marks_taken, 0);
}

// Queued with no server, in the queue's layout for stars; sent by the next sync.
TEST_F(star_sync_test, stars_made_while_the_server_is_away_wait_in_the_queue) {
    const std::int64_t feed = subscribe_on_server(publish("away", 3), 0);
    keep("away");
    const std::vector<local_feed> feeds{local("away")};
    ASSERT_TRUE(sync(feeds).ok);

    kept.set_starred("away", key_of("away", 0));
    EXPECT_EQ(runner().queue_local_marks(user, feeds), 1);
    const std::string queue = slurp(home / queue_file_name);
    EXPECT_TRUE(queue.starts_with("orvik-sync-queue 3 ")) << queue;
    EXPECT_NE(queue.find("\nstar " + std::to_string(server_ids(feed)[0])), std::string::npos)
        << queue;
    EXPECT_TRUE(starred_on_server(feed).empty());

    const sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_sent, 1);
    EXPECT_EQ(starred_on_server(feed), (std::set<int>{0}));
}

// With the sync's state lost and the item's link and title changed, only the article id the
// store kept matches it.
TEST_F(star_sync_test, a_matched_item_is_found_by_its_article_id_after_its_link_changed) {
    const std::int64_t feed = subscribe_on_server(publish("moved", 3), 0);
    keep("moved");
    const std::vector<local_feed> feeds{local("moved")};
    ASSERT_TRUE(sync(feeds).ok);
    EXPECT_EQ(kept.server_ids("moved").size(), 3u);

    std::string text = rss("moved", 3);
    for (std::size_t at; (at = text.find("/moved/")) != std::string::npos;)
        text.replace(at, 7, "/elsewhere/");
    for (std::size_t at; (at = text.find("<title>moved ")) != std::string::npos;)
        text.replace(at, 13, "<title>renamed ");
    std::ofstream(home / "rss" / "moved.xml") << text;
    keep("moved");
    fs::remove(home / state_file_name);

    star_on_server({server_ids(feed)[1]}, true);
    const sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(starred_here("moved", 3), (std::set<int>{1}));
}

// The server kept articles the feed no longer has: they come in as kept items, read and
// starred as there; the next sync matches them by id and brings nothing more.
TEST_F(star_sync_test, articles_only_the_server_holds_come_in_as_kept_items) {
    // Days of the week as the dates have them: the server reads "Mon, 02 Jun" as a Monday.
    std::string text = rss("older", 5);
    for (const auto& [from, to] :
         {std::pair{"Mon, 02", "Tue, 02"}, std::pair{"Mon, 03", "Wed, 03"},
          std::pair{"Mon, 04", "Thu, 04"}, std::pair{"Mon, 05", "Fri, 05"}})
        text.replace(text.find(from), 7, to);
    std::ofstream(ttrss_server::dir / "feeds" / "older.xml") << text;
    const std::int64_t feed =
        subscribe_on_server("http://" + ttrss_server::feeds_host + "/older.xml", 0);
    // The feed now holds only its two newest items (dated 4 and 5 June).
    const std::size_t first = text.find("<item>");
    text.erase(first, text.find("<item><title>older 3") - first);
    std::ofstream(home / "rss" / "older.xml") << text;
    keep("older");
    const std::map<int, std::int64_t> ids = server_ids(feed);
    mark_on_server({ids.at(0)}, false);
    star_on_server({ids.at(1)}, true);

    const std::vector<local_feed> feeds{local("older")};
    sync_result result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.server_items, 3);
    std::map<std::string, items::stored_item> by_link;
    for (const items::stored_item& each : kept.feed_items("older"))
        by_link[each.fields.link.substr(each.fields.link.rfind('/') + 1)] = each;
    ASSERT_EQ(by_link.size(), 5u);
    for (const char* link : {"0", "1", "2"}) {
        EXPECT_FALSE(by_link[link].in_document) << link;
        EXPECT_EQ(by_link[link].fields.title, std::string("older ") + link);
    }
    EXPECT_TRUE(by_link["3"].in_document);
    EXPECT_TRUE(by_link["0"].read);
    EXPECT_FALSE(by_link["1"].read);
    EXPECT_TRUE(by_link["1"].starred);
    EXPECT_FALSE(by_link["2"].starred);
    EXPECT_EQ(kept.server_ids("older").size(), 5u);

    result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.server_items, 0);
    EXPECT_EQ(result.marks_sent + result.marks_taken, 0);

    // Their read marks travel as the document's do, though the read marks know them not.
    kept.set_read("older", by_link["2"].key);
    mark_on_server({ids.at(1)}, false);
    result = sync(feeds);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.marks_sent, 1);
    EXPECT_EQ(result.marks_taken, 1);
    EXPECT_TRUE(kept.item("older", by_link["1"].key)->read);
    for (const headline& each : server_articles(feed))
        EXPECT_EQ(each.unread, each.id != ids.at(0) && each.id != ids.at(1) && each.id != ids.at(2))
            << each.link;
}

// A feed of a folder goes into the server's category of that name; the API makes none, so a
// folder the server lacks is said once and its feeds are subscribed without one.
TEST_F(sync_test, feeds_of_a_folder_are_subscribed_into_its_category) {
    sql("insert into ttrss_feed_categories (owner_uid, title) values (1, 'Наука')");
    publish("science", 1);
    publish("art", 1);
    publish("music", 1);
    const sync_result result =
        sync({local("science", "Наука"), local("art", "Искусство"), local("music", "Искусство")});
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.feeds_subscribed, 3);
    ttrss_client client(user.address);
    client.login(user.user, user.password);
    std::map<std::string, std::int64_t> category_of;
    for (const server_feed& feed : client.feeds())
        category_of[feed.title] = feed.category;
    std::int64_t science = 0;
    for (const server_category& each : client.categories())
        if (each.title == "Наука")
            science = each.id;
    EXPECT_NE(science, 0);
    EXPECT_EQ(category_of["science"], science);
    EXPECT_EQ(category_of["art"], 0);
    int said = 0;
    for (const std::string& notice : result.notices)
        said += notice.find("«Искусство»") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST(sync_queue_file, layouts_with_and_without_stars_are_read) {
    struct {
        const char* bytes;
        bool read;
        std::size_t pending, stars_pending, stars_sent;
    } cases[] = {
        // The layout before the stars, as the program before them wrote it.
        {"orvik-sync-queue 2 {\"server\":\"s\",\"user\":\"u\"}\nread 1\nsent unread 2\n", true, 1,
         0, 0},
        {"orvik-sync-queue 3 {\"server\":\"s\",\"user\":\"u\"}\nread 1\nstar 3\nsent unstar 4\n",
         true, 1, 1, 1},
        {"read 5\n", true, 1, 0, 0}, // the first layout, without a header
        {"orvik-sync-queue 4 {}\nread 1\n", false, 0, 0, 0},
        {"orvik-sync-queue 3 {}\nstar x\n", false, 0, 0, 0},
        {"orvik-sync-queue 3 {}\nstarred 1\n", false, 0, 0, 0},
    };
    for (const auto& each : cases) {
        const auto queue = parse_queue(each.bytes);
        ASSERT_EQ(queue.has_value(), each.read) << each.bytes;
        if (!queue)
            continue;
        EXPECT_EQ(queue->pending.size(), each.pending) << each.bytes;
        EXPECT_EQ(queue->stars_pending.size(), each.stars_pending) << each.bytes;
        EXPECT_EQ(queue->stars_sent.size(), each.stars_sent) << each.bytes;
        // Written back as read: without stars in the layout the program before them reads.
        EXPECT_EQ(parse_queue(queue_bytes(*queue))->stars_pending.size(), each.stars_pending);
        EXPECT_TRUE(queue_bytes(*queue).starts_with(
            each.stars_pending + each.stars_sent ? "orvik-sync-queue 3 " : "orvik-sync-queue 2 "));
    }
}

TEST(ttrss_addresses, api_below_what_users_type) {
    // Between them the pairs cover a missing final slash, a missing scheme (https is assumed),
    // spaces around the address, an "api/" that must not be doubled, and a page name that has to
    // be dropped.
    struct {
        const char* typed;
        const char* api;
    } cases[] = {
        {"http://host/tt-rss/", "http://host/tt-rss/api/"},
        {"http://host/tt-rss", "http://host/tt-rss/api/"},
        {"host", "https://host/api/"},
        {" https://host/tt-rss/api/ ", "https://host/tt-rss/api/"},
        {"https://host/tt-rss/index.php", "https://host/tt-rss/api/"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(api_address(each.typed), each.api) << each.typed;
    EXPECT_TRUE(password_in_clear("http://example.org/tt-rss/"));
    EXPECT_FALSE(password_in_clear("https://example.org/tt-rss/"));
    EXPECT_FALSE(password_in_clear("http://127.0.0.1:8080/"));
    EXPECT_TRUE(on_loopback("http://localhost/tt-rss/"));
    // An address typed without a scheme must be recognised too, as must the bracketed IPv6 form.
    EXPECT_TRUE(on_loopback("127.0.0.1:8080"));
    EXPECT_TRUE(on_loopback("http://[::1]:8080/"));
    EXPECT_FALSE(on_loopback("https://example.org/tt-rss/"));
    // The comparable form lowers the case of scheme and host and drops the port and the final
    // slash. Two addresses that differ only in these count as one feed.
    EXPECT_EQ(comparable_address("HTTP://Example.org:8080/feed/"), "http://example.org/feed");
}

} // namespace
