#include "items/item_store.h"

#include "items/item_schema.h"
#include "reading/read_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

namespace {

using orvik::item_t;
using orvik::items::feed_document;
using orvik::items::item_store;
using orvik::items::store_health;
using orvik::items::stored_item;

item_t numbered_item(int n) {
    item_t item;
    item.id = "urn:item:" + std::to_string(n);
    item.title = "Item " + std::to_string(n);
    item.link = "http://127.0.0.1/" + std::to_string(n);
    item.description = "<p>Text of " + std::to_string(n) + "</p>";
    item.date = "Sun, 03 Jan 2027 10:00:00 +0000";
    return item;
}

// A feed carrying items first..last, newest (highest) first, as news sites do.
feed_document latest(const std::string& feed, int first, int last) {
    feed_document document{feed, {}};
    for (int n = last; n >= first; --n)
        document.items.push_back(numbered_item(n));
    return document;
}

std::vector<std::string> titles(const std::vector<stored_item>& items) {
    std::vector<std::string> result;
    for (const stored_item& item : items)
        result.push_back(item.fields.title);
    return result;
}

std::uint64_t key_of(int n) {
    return orvik::identity_key(numbered_item(n).id);
}

TEST(ItemStore, ItemsThatLeftTheFeedAreKeptUnreadAfterItsOwnAndAcrossARestart) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    {
        item_store store(path);
        EXPECT_EQ(store.opening().health, store_health::created);
        const auto first = store.store_documents({latest("feed-a", 1, 10)}, 1000);
        ASSERT_TRUE(first);
        EXPECT_EQ((*first)[0].new_items, 10);
        const auto second = store.store_documents({latest("feed-a", 6, 15)}, 2000);
        ASSERT_TRUE(second);
        EXPECT_EQ((*second)[0].new_items, 5);
        EXPECT_EQ((*second)[0].counts.total, 15);
        EXPECT_EQ((*second)[0].counts.unread, 15);
    }
    item_store store(path);
    EXPECT_EQ(store.opening().health, store_health::opened);
    const auto items = store.feed_items("feed-a");
    const std::vector<std::string> expected = {
        "Item 15", "Item 14", "Item 13", "Item 12", "Item 11", "Item 10", "Item 9", "Item 8",
        "Item 7",  "Item 6",  "Item 5",  "Item 4",  "Item 3",  "Item 2",  "Item 1"};
    EXPECT_EQ(titles(items), expected);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].in_document, i < 10) << i;
        EXPECT_FALSE(items[i].read) << i;
        EXPECT_EQ(items[i].fresh, i < 5) << i;
    }
    EXPECT_EQ(items[0].fields.description, "<p>Text of 15</p>");
    EXPECT_EQ(items[14].first_seen, 1000);
    EXPECT_EQ(items[14].last_seen, 1000);
    EXPECT_EQ(items[5].first_seen, 1000);
    EXPECT_EQ(items[5].last_seen, 2000);
}

TEST(ItemStore, KeptItemsThatLeftLaterComeBeforeThoseThatLeftEarlier) {
    item_store store("");
    ASSERT_TRUE(store.store_documents({latest("f", 1, 3)}, 10));
    ASSERT_TRUE(store.store_documents({latest("f", 4, 6)}, 20));
    ASSERT_TRUE(store.store_documents({latest("f", 7, 7)}, 30));
    const std::vector<std::string> expected = {"Item 7", "Item 6", "Item 5", "Item 4",
                                               "Item 3", "Item 2", "Item 1"};
    EXPECT_EQ(titles(store.feed_items("f")), expected);
}

// A download writes the rows of the items that came, changed, moved out of order or left;
// those that stay as they were are not written again, and still count as seen with each
// document that held them.
TEST(ItemStore, ADocumentWritesOnlyTheRowsOfItemsThatCameChangedOrLeft) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    item_store store(path);
    ASSERT_TRUE(store.store_documents({latest("f", 1, 10)}, 1000));
    // No longer new: the next documents change no item's status.
    ASSERT_TRUE(store.store_documents({latest("f", 1, 10)}, 2000));
    {
        // Every write to an item's row, seen from beside the store.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE writes (key INTEGER); CREATE TRIGGER noted AFTER "
                               "UPDATE ON items BEGIN INSERT INTO writes VALUES (new.key); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const auto writes = [&] {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM writes", -1, &count, nullptr);
        sqlite3_step(count);
        const int written = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_exec(db, "DELETE FROM writes", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return written;
    };
    const struct {
        const char* what;
        feed_document document;
        int updated_rows; // besides the new rows
    } cases[] = {
        {"the same document", latest("f", 1, 10), 0},
        {"two new at the top, two gone from the end", latest("f", 3, 12), 2},
        // The two new ones are no longer new.
        {"one item's title changed",
         [] {
             feed_document changed = latest("f", 3, 12);
             changed.items[4].title = "Item 8, corrected";
             return changed;
         }(),
         3},
        {"the order turned round",
         [] {
             feed_document turned = latest("f", 3, 12);
             std::reverse(turned.items.begin(), turned.items.end());
             turned.items[5].title = "Item 8, corrected";
             return turned;
         }(),
         10},
    };
    std::int64_t now = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.store_documents({c.document}, now += 1000)) << store.write_error();
        EXPECT_EQ(writes(), c.updated_rows);
    }
    const auto items = store.feed_items("f");
    ASSERT_EQ(items.size(), 12u);
    const std::vector<std::string> expected = {
        "Item 3", "Item 4",  "Item 5",  "Item 6",  "Item 7", "Item 8, corrected",
        "Item 9", "Item 10", "Item 11", "Item 12", "Item 2", "Item 1"};
    EXPECT_EQ(titles(items), expected);
    // In the document: seen with the last one. Gone: seen last with the last that held it.
    EXPECT_EQ(items[0].last_seen, 7000);
    EXPECT_EQ(items[0].first_seen, 1000);
    EXPECT_EQ(items[11].last_seen, 4000);
    EXPECT_FALSE(items[11].in_document);
}

TEST(ItemStore, MarksAreOnTheDiskWhenTheCallReturns) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    item_store store(path);
    ASSERT_TRUE(store.store_documents({latest("f", 1, 4)}, 10));
    EXPECT_TRUE(store.set_read("f", key_of(2)));
    EXPECT_FALSE(store.set_read("f", key_of(2))) << "already read";
    EXPECT_TRUE(store.set_starred("f", key_of(3)));
    EXPECT_FALSE(store.set_read("f", key_of(99))) << "no such item";
    EXPECT_FALSE(store.set_read("other", key_of(1))) << "no such feed";
    // Another connection, as after a kill: it sees what the first committed.
    item_store reader(path);
    const auto item2 = reader.item("f", key_of(2));
    ASSERT_TRUE(item2);
    EXPECT_TRUE(item2->read);
    EXPECT_TRUE(reader.item("f", key_of(3))->starred);
    EXPECT_EQ(reader.count("f")->unread, 3);
}

TEST(ItemStore, NewMeansAnIdentityTheFeedNeverBroughtWhateverItsDate) {
    item_store store("");
    ASSERT_TRUE(store.store_documents({latest("f", 1, 3)}, 10));
    EXPECT_TRUE(store.set_read("f", key_of(1)));
    // Item 1 leaves and comes back with a new date: neither new nor unread again.
    ASSERT_TRUE(store.store_documents({latest("f", 2, 3)}, 20));
    feed_document back = latest("f", 1, 4);
    back.items.back().date = "Mon, 04 Jan 2027 10:00:00 +0000";
    const auto outcome = store.store_documents({back}, 30);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)[0].new_items, 1);
    const auto item1 = store.item("f", key_of(1));
    EXPECT_TRUE(item1->read);
    EXPECT_FALSE(item1->fresh);
    EXPECT_EQ(item1->fields.date, "Mon, 04 Jan 2027 10:00:00 +0000");
    EXPECT_TRUE(store.item("f", key_of(4))->fresh);
}

TEST(ItemStore, AnIdentityGivenTwiceInADocumentIsTheFirstItem) {
    item_store store("");
    feed_document document = latest("f", 1, 2);
    item_t twin = numbered_item(2);
    twin.title = "Second copy";
    document.items.push_back(twin);
    const auto outcome = store.store_documents({document}, 10);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)[0].new_items, 2);
    EXPECT_EQ(titles(store.feed_items("f")), (std::vector<std::string>{"Item 2", "Item 1"}));
}

TEST(ItemStore, FeedsAreKeptApartAndMarkingReadTouchesOnlyTheOneAsked) {
    item_store store("");
    ASSERT_TRUE(store.store_documents({latest("a", 1, 3), latest("b", 1, 2)}, 10));
    EXPECT_EQ(store.mark_feed_read("a"), 3);
    EXPECT_EQ(store.count("a")->unread, 0);
    EXPECT_EQ(store.count("b")->unread, 2);
    EXPECT_EQ(store.mark_all_read(), 2);
    const auto counts = store.counts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.at("b").total, 2);
    EXPECT_EQ(counts.at("b").unread, 0);
}

TEST(ItemStore, ARenamedFeedKeepsItsItemsAndMarksAndAForgottenOneStartsEmpty) {
    item_store store("");
    ASSERT_TRUE(store.store_documents({latest("old", 1, 3)}, 10));
    store.set_read("old", key_of(1));
    EXPECT_TRUE(store.rename_feed("old", "new"));
    EXPECT_FALSE(store.knows("old"));
    EXPECT_TRUE(store.item("new", key_of(1))->read);
    EXPECT_TRUE(store.forget_feed("new"));
    EXPECT_FALSE(store.knows("new"));
    const auto again = store.store_documents({latest("new", 1, 3)}, 20);
    EXPECT_EQ((*again)[0].new_items, 3);
    EXPECT_FALSE(store.item("new", key_of(1))->read);
}

TEST(ItemStore, ATakenInFeedKeepsItsReadMarksAndRemembersItemsItNoLongerHolds) {
    item_store store("");
    orvik::items::prior_marks marks;
    marks.read = {key_of(2)};
    marks.fresh = {key_of(3)};
    marks.remembered = {key_of(1), key_of(7)};
    marks.remembered_read = {key_of(7)};
    EXPECT_TRUE(store.adopt_feed(latest("f", 2, 3), marks, 10));
    EXPECT_FALSE(store.adopt_feed(latest("f", 2, 3), marks, 10)) << "known already";
    EXPECT_TRUE(store.item("f", key_of(2))->read);
    EXPECT_TRUE(store.item("f", key_of(3))->fresh);
    EXPECT_FALSE(store.item("f", key_of(3))->read);
    // Items the marks remembered come back neither new nor with their read mark lost.
    const auto outcome = store.store_documents({latest("f", 1, 8)}, 20);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)[0].new_items, 4); // 4, 5, 6, 8
    EXPECT_TRUE(store.item("f", key_of(7))->read);
    EXPECT_FALSE(store.item("f", key_of(1))->read);
    EXPECT_FALSE(store.item("f", key_of(1))->fresh);
}

TEST(ItemStore, AFeedThatChangesEveryIdentityCannotGrowPastTheHardCap) {
    item_store store("");
    constexpr int batch = 10000;
    // Even a feed whose rule keeps everything.
    const auto keep_all = [](feed_document document) {
        document.keep = {orvik::items::retention::rule::everything, 0};
        return document;
    };
    ASSERT_TRUE(store.store_documents({keep_all(latest("f", 1, batch))}, 10));
    store.set_starred("f", key_of(1));
    store.set_read("f", key_of(2));
    ASSERT_TRUE(store.store_documents({keep_all(latest("f", batch + 1, 2 * batch))}, 20));
    const auto outcome =
        store.store_documents({keep_all(latest("f", 2 * batch + 1, 2 * batch + 10))}, 30);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)[0].counts.total, item_store::hard_cap_per_feed);
    // The read one went first, the starred one stays, the document's own all stay.
    EXPECT_FALSE(store.item("f", key_of(2)));
    EXPECT_TRUE(store.item("f", key_of(1)));
    EXPECT_FALSE(store.item("f", key_of(3))) << "the oldest unread after it";
    EXPECT_TRUE(store.item("f", key_of(12)));
    EXPECT_TRUE(store.item("f", key_of(2 * batch + 10)));
}

// A database written as another program would: the store's tables at `version`.
void write_database_at_version(const std::string& path, int version) {
    { item_store store(path); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string set = "PRAGMA user_version = " + std::to_string(version);
    sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct damage_case {
    const char* name;
    std::function<void(const std::string& path)> make;
    store_health health;
    bool copy_kept;      // the file's bytes beside it
    bool left_as_it_was; // the file's bytes untouched
};

TEST(ItemStore, AFileThatCannotBeUsedLeavesAWorkingStoreAndItsBytesKept) {
    const damage_case cases[] = {
        {"garbage",
         [](const std::string& p) { test_support::write_bytes(p, std::string(5000, 'x')); },
         store_health::damaged, true, false},
        {"cut short",
         [](const std::string& p) {
             {
                 item_store store(p);
                 std::vector<feed_document> batch;
                 for (int feed = 0; feed < 20; ++feed)
                     batch.push_back(latest("feed" + std::to_string(feed), 1, 50));
                 store.store_documents(batch, 10);
             }
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         },
         store_health::damaged, true, false},
        {"header only",
         [](const std::string& p) {
             test_support::write_bytes(p, std::string("SQLite format 3\0", 16));
         },
         store_health::damaged, true, false},
        {"newer schema", [](const std::string& p) { write_database_at_version(p, 99); },
         store_health::newer, false, true},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); },
         store_health::unwritable, false, true},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::temp_dir dir;
        const std::string path = dir.file("items.db");
        c.make(path);
        const std::string before =
            std::filesystem::is_regular_file(path) ? test_support::read_bytes(path) : "";
        item_store store(path);
        EXPECT_EQ(store.opening().health, c.health);
        EXPECT_TRUE(store.opening().needs_filling());
        EXPECT_FALSE(orvik::items::opening_notice(store.opening(), path).empty());
        if (c.copy_kept) {
            ASSERT_FALSE(store.opening().copy.empty());
            EXPECT_EQ(test_support::read_bytes(store.opening().copy), before);
        }
        // The store works for this run either way.
        ASSERT_TRUE(store.store_documents({latest("f", 1, 3)}, 10));
        EXPECT_EQ(store.count("f")->total, 3);
        if (c.left_as_it_was && !before.empty()) {
            EXPECT_EQ(test_support::read_bytes(path), before);
        }
        if (c.health == store_health::damaged) {
            item_store reopened(path);
            EXPECT_EQ(reopened.opening().health, store_health::opened);
            EXPECT_EQ(reopened.count("f")->total, 3);
        }
    }
}

TEST(ItemStore, AReadOnlyFileIsReadIntoMemoryAndNotWritten) {
    test_support::temp_dir dir;
    const auto folder = dir.path() / "program";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "items.db").string();
    {
        item_store store(path);
        ASSERT_TRUE(store.store_documents({latest("f", 1, 3)}, 10));
        store.set_read("f", key_of(1));
    }
    ::chmod(path.c_str(), 0444);
    const std::string before = test_support::read_bytes(path);
    test_support::read_only_dir read_only(folder);
    if (!read_only.works())
        GTEST_SKIP() << "the directory cannot be made read-only here";
    item_store store(path);
    EXPECT_EQ(store.opening().health, store_health::unwritable);
    EXPECT_FALSE(store.opening().needs_filling()) << store.opening().reason;
    EXPECT_TRUE(store.item("f", key_of(1))->read);
    ASSERT_TRUE(store.store_documents({latest("f", 1, 5)}, 20));
    EXPECT_EQ(store.count("f")->total, 5);
    EXPECT_EQ(test_support::read_bytes(path), before);
}

// Files may grow no further for the object's lifetime: writes fail as on a full disk.
class full_disk {
public:
    full_disk() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~full_disk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST(ItemStore, ABatchThatCannotBeWrittenStaysQueuedAndWhatWasStoredStays) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    item_store store(path);
    ASSERT_TRUE(store.store_documents({latest("f", 1, 3)}, 10));
    {
        full_disk no_room;
        std::vector<feed_document> batch = {latest("f", 1, 2000), latest("g", 1, 2000)};
        EXPECT_FALSE(store.store_documents(batch, 20));
        EXPECT_EQ(store.queued_batches(), 1u);
        EXPECT_NE(store.write_error(), 0);
    }
    EXPECT_EQ(store.count("f")->total, 3);
    const auto outcome = store.store_documents({latest("h", 1, 1)}, 30);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->size(), 1u);
    EXPECT_EQ(store.queued_batches(), 0u);
    EXPECT_EQ(store.count("f")->total, 2000);
    EXPECT_EQ(store.count("g")->total, 2000);
    item_store reopened(path);
    EXPECT_EQ(reopened.count("g")->total, 2000);
}

} // namespace

namespace {

using orvik::items::retention;
constexpr std::int64_t day = 24 * 60 * 60;

// Items 1 and 2 left the feed on day 0, 3 and 4 on day 50, 5 on day 80; 6 is still in it.
// 1 and 3 are read, 2 starred.
void fill_ages(item_store& store) {
    const retention all{retention::rule::everything, 0};
    const auto keep = [&](feed_document document) {
        document.keep = all;
        return document;
    };
    ASSERT_TRUE(store.store_documents({keep(latest("f", 1, 6))}, 0));
    ASSERT_TRUE(store.store_documents({keep(latest("f", 3, 6))}, 50 * day));
    ASSERT_TRUE(store.store_documents({keep(latest("f", 5, 6))}, 80 * day));
    ASSERT_TRUE(store.store_documents({keep(latest("f", 6, 6))}, 80 * day + 1));
    store.set_read("f", key_of(1));
    store.set_read("f", key_of(3));
    store.set_starred("f", key_of(2));
    store.set_read("f", key_of(2));
}

std::string remaining(const item_store& store) {
    std::string numbers;
    for (const stored_item& item : store.feed_items("f"))
        numbers += item.fields.title.substr(5) + " ";
    return numbers;
}

TEST(ItemStore, RetentionDropsWhatEachRuleSaysAndNeverAStarredItem) {
    const struct {
        const char* rule;
        std::int64_t now;
        const char* left;
    } cases[] = {
        // Read ones 90 days after they left, unread until read.
        {"usual", 100 * day, "6 5 4 3 2 "},
        {"usual", 141 * day, "6 5 4 2 "},
        {"everything", 1000 * day, "6 5 4 3 2 1 "},
        {"days:30", 100 * day, "6 5 2 "},
        {"days:60", 100 * day, "6 5 4 3 2 "},
        {"days:0", 80 * day + 5, "6 2 "},
        // The oldest read go first, then the oldest unread; the starred one stays.
        {"items:3", 100 * day, "6 5 4 2 "},
        {"items:2", 100 * day, "6 5 2 "},
        {"items:0", 100 * day, "6 2 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " at " + std::to_string(c.now / day));
        item_store store("");
        fill_ages(store);
        ASSERT_EQ(remaining(store), "6 5 4 3 2 1 ");
        const auto rule = orvik::items::read_retention(c.rule);
        ASSERT_TRUE(rule);
        EXPECT_EQ(orvik::items::retention_text(*rule), c.rule);
        store.apply_retention("f", *rule, c.now);
        EXPECT_EQ(remaining(store), c.left);
    }
    for (const char* wrong : {"", "days:", "days:-1", "items:x", "weeks:3", "days:3x"})
        EXPECT_FALSE(orvik::items::read_retention(wrong)) << wrong;
}

TEST(ItemStore, ADroppedItemSentAgainIsNotNewAndKeepsItsReadMark) {
    item_store store("");
    fill_ages(store);
    store.apply_retention("f", {retention::rule::items, 0}, 100 * day);
    ASSERT_FALSE(store.item("f", key_of(1)));
    ASSERT_FALSE(store.item("f", key_of(4)));
    const auto outcome = store.store_documents({latest("f", 1, 7)}, 101 * day);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)[0].new_items, 1); // only 7
    EXPECT_TRUE(store.item("f", key_of(1))->read);
    EXPECT_FALSE(store.item("f", key_of(4))->read);
    EXPECT_FALSE(store.item("f", key_of(4))->fresh);
}

// What storing a document reports of its feed is what the store answers when asked after.
TEST(ItemStore, TheCountsOfAStoredDocumentAreThoseTheStoreGivesAfterwards) {
    using orvik::items::item_counts;
    const auto same = [](const item_counts& a, const item_counts& b) {
        return a.total == b.total && a.unread == b.unread;
    };
    const struct {
        const char* name;
        std::function<void(item_store&)> before;
        std::vector<feed_document> batch;
    } cases[] = {
        {"a new feed", [](item_store&) {}, {latest("f", 1, 10)}},
        {"items left, one of them read",
         [](item_store& store) {
             store.store_documents({latest("f", 1, 10)}, 10);
             store.set_read("f", key_of(3), true);
             store.set_read("f", key_of(8), true);
         },
         {latest("f", 6, 15)}},
        {"the feed twice in one batch",
         [](item_store&) {},
         {latest("f", 1, 10), latest("f", 6, 15)}},
        {"every item dropped, a read one sent again",
         [](item_store& store) {
             store.store_documents({latest("f", 1, 3)}, 10);
             store.set_read("f", key_of(2), true);
             store.store_documents({feed_document{"f", {}}}, 20);
             store.apply_retention("f", {retention::rule::items, 0}, 30);
         },
         {latest("f", 2, 4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        item_store store("");
        c.before(store);
        const auto outcomes = store.store_documents(c.batch, 100);
        ASSERT_TRUE(outcomes);
        const auto& last = outcomes->back();
        const auto all = store.count("f");
        ASSERT_TRUE(all);
        EXPECT_TRUE(same(last.counts, *all)) << last.counts.total << "/" << last.counts.unread
                                             << " against " << all->total << "/" << all->unread;
        const item_counts kept = store.kept_count("f");
        EXPECT_TRUE(same(last.kept, kept)) << last.kept.total << "/" << last.kept.unread
                                           << " against " << kept.total << "/" << kept.unread;
    }
}

TEST(ItemStore, StarsAreSetSeveralAtOnceAndListedAcrossFeedsLastSeenFirst) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    {
        item_store store(path);
        ASSERT_TRUE(store.store_documents({latest("a", 1, 4), latest("b", 1, 3)}, 10));
        EXPECT_EQ(store.set_starred_items("a", {key_of(1), key_of(3), key_of(99)}), 2)
            << "a key the feed does not hold is passed over";
        EXPECT_EQ(store.set_starred_items("a", {key_of(1)}), 0) << "already starred";
        EXPECT_EQ(store.set_starred_items("none", {key_of(1)}), 0);
        ASSERT_TRUE(store.set_read("a", key_of(3)));
        // b's item 2 leaves its feed, starred: it stays, and was seen before a's items.
        ASSERT_TRUE(store.set_starred("b", key_of(2)));
        ASSERT_TRUE(store.store_documents({latest("a", 1, 4), latest("b", 3, 5)}, 20));
    }
    item_store store(path);
    const auto starred = store.starred_items();
    std::vector<std::string> seen;
    for (const auto& [feed, item] : starred)
        seen.push_back(feed + " " + item.fields.title + (item.in_document ? "" : " (kept)"));
    EXPECT_EQ(seen, (std::vector<std::string>{"a Item 3", "a Item 1", "b Item 2 (kept)"}));
    EXPECT_EQ(store.starred_count().total, 3);
    EXPECT_EQ(store.starred_count().unread, 2);

    EXPECT_EQ(store.set_starred_items("a", {key_of(1), key_of(3)}, false), 2);
    ASSERT_EQ(store.starred_items().size(), 1u);
    EXPECT_EQ(store.starred_items()[0].feed, "b");
    EXPECT_FALSE(store.item("a", key_of(1))->starred);
}

// A file as the first release wrote it, before the server's article ids: its items and
// stars are read, and the ids are kept from then on.
TEST(ItemStore, AFileFromBeforeTheServersIdsKeepsWhatItHeldAndTakesThem) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    {
        auto db = orvik::items::database::open(path, true);
        ASSERT_TRUE(db);
        ASSERT_EQ(orvik::items::migrate(db, 0, 1), SQLITE_OK);
        std::string rows = "INSERT INTO feeds (id, name) VALUES (1, 'f');";
        for (int n = 1; n <= 3; ++n)
            rows += "INSERT INTO items (feed, key, identity, title, first_seen, last_seen, "
                    "position, in_document, starred) VALUES (1, " +
                    std::to_string(static_cast<std::int64_t>(key_of(n))) +
                    ", 'urn:item:" + std::to_string(n) + "', 'Item " + std::to_string(n) +
                    "', 10, 10, " + std::to_string(3 - n) + ", 1, " + (n == 2 ? "1" : "0") + ");";
        ASSERT_EQ(db.exec(rows.c_str()), SQLITE_OK);
    }

    item_store store(path);
    EXPECT_EQ(store.opening().health, store_health::opened);
    EXPECT_EQ(store.feed_items("f").size(), 3u);
    EXPECT_TRUE(store.starred("f", key_of(2)));
    EXPECT_TRUE(store.server_ids("f").empty());
    EXPECT_EQ(store.set_server_ids("f", {{key_of(1), 501}, {key_of(9), 502}}), 1);
    EXPECT_EQ(store.server_ids("f"),
              (std::unordered_map<std::int64_t, std::uint64_t>{{501, key_of(1)}}));
}

// Items only a sync server holds come in as kept ones, never over an item the feed has or
// had.
TEST(ItemStore, ServerItemsComeInAsKeptItemsBesideWhatTheFeedHasOrHad) {
    using orvik::items::server_item;
    item_store store("");
    ASSERT_TRUE(store.store_documents({latest("f", 1, 3)}, 10));
    ASSERT_TRUE(store.store_documents({latest("f", 1, 2)}, 20)); // 3 left
    store.apply_retention("f", {orvik::items::retention::rule::items, 0}, 30);
    ASSERT_FALSE(store.item("f", key_of(3))) << "dropped";
    const auto incoming = [](int n) {
        server_item item;
        item.fields = numbered_item(n);
        item.fields.title = "from the server";
        item.server_id = 100 + n;
        item.read = true;
        item.starred = true;
        return item;
    };
    EXPECT_EQ(store.add_server_items("f", {incoming(1), incoming(3), incoming(7)}, 50), 1);
    EXPECT_EQ(store.item("f", key_of(1))->fields.title, "Item 1") << "the feed's own stays";
    EXPECT_FALSE(store.item("f", key_of(3))) << "dropped here, not brought back";
    const auto seven = store.item("f", key_of(7));
    ASSERT_TRUE(seven);
    EXPECT_FALSE(seven->in_document);
    EXPECT_TRUE(seven->read);
    EXPECT_TRUE(seven->starred);
    EXPECT_EQ(store.server_ids("f").at(107), key_of(7));
    EXPECT_EQ(store.add_server_items("unknown", {incoming(8)}, 50), 0);
}

TEST(ItemStore, StarredItemsSetApartOutliveTheirFeedInNoFeedUntilUnstarred) {
    test_support::temp_dir dir;
    item_store store(dir.file("items.db"));
    ASSERT_TRUE(store.store_documents({latest("feed-a", 1, 4), latest("feed-b", 1, 2)}, 1000));
    store.set_starred_items("feed-a", {key_of(2), key_of(3)});
    store.set_read("feed-a", key_of(3));
    EXPECT_EQ(store.starred_count("feed-a"), 2);

    const std::string departed = orvik::items::departed_name("feed-a", 2000);
    EXPECT_TRUE(orvik::items::is_departed(departed));
    EXPECT_FALSE(orvik::items::is_departed("feed-a"));
    EXPECT_EQ(store.set_starred_apart("feed-a", departed), 2);
    ASSERT_TRUE(store.forget_feed("feed-a"));
    EXPECT_FALSE(store.knows("feed-a"));
    // Still starred, with their marks, in a place no feed of the list is; found as before.
    const auto starred = store.starred_items();
    ASSERT_EQ(starred.size(), 2u);
    for (const auto& each : starred) {
        EXPECT_EQ(each.feed, departed);
        EXPECT_FALSE(each.item.in_document);
    }
    EXPECT_EQ(store.starred_count().total, 2);
    EXPECT_EQ(store.starred_count().unread, 1);
    EXPECT_EQ(store.count("feed-b")->total, 2);
    EXPECT_EQ(store.match_count("Item").total, 4);
    // A feed added again under the name starts empty.
    ASSERT_TRUE(store.store_documents({latest("feed-a", 1, 1)}, 3000));
    EXPECT_EQ(store.count("feed-a")->total, 1);
    EXPECT_FALSE(store.starred("feed-a", key_of(1)));

    // Unstarred, they go for good, and the place with the last of them.
    store.set_starred_items(departed, {key_of(2)}, false);
    EXPECT_EQ(store.forget_unstarred_departed(departed), 1);
    EXPECT_EQ(store.starred_items().size(), 1u);
    EXPECT_EQ(store.forget_unstarred_departed("feed-b"), 0) << "only a departed feed";
    store.set_starred_items(departed, {key_of(3)}, false);
    EXPECT_EQ(store.forget_unstarred_departed(departed), 1);
    EXPECT_FALSE(store.knows(departed));
    EXPECT_EQ(store.match_count("Item").total, 3) << "the index in step";
}

} // namespace
