#include "reading/read_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <sys/stat.h>

using namespace orvik;

namespace {

std::vector<std::uint64_t> keys(std::initializer_list<const char*> identities) {
    std::vector<std::uint64_t> result;
    for (const char* identity : identities)
        result.push_back(identity_key(identity));
    return result;
}

int unread(const read_state& store, const std::string& feed) {
    return store.count(feed) ? store.count(feed)->unread : -1;
}

} // namespace

TEST(read_state, new_items_are_those_missing_from_the_previous_document) {
    struct step {
        std::initializer_list<const char*> document;
        int new_items;
        int total;
    };
    const step steps[] = {
        {{"a", "b", "c"}, 3, 3},      // the first download: everything is new
        {{"a", "b", "c"}, 0, 3},      // the same document again
        {{"d", "a", "b", "c"}, 1, 4}, // one more, whatever its date
        {{"d", "a"}, 0, 2},           // items dropped bring nothing new
        {{"d", "a", "b"}, 1, 3},      // one dropped last time is back: it was not in the last
        {{"x", "x", "d"}, 1, 2},      // the same identity twice is one item
    };
    read_state store;
    EXPECT_FALSE(store.knows("f"));
    int day = 20000;
    for (const step& s : steps) {
        EXPECT_EQ(store.note_document("f", keys(s.document), day++), s.new_items);
        EXPECT_EQ(store.count("f")->total, s.total);
    }
    EXPECT_EQ(store.mark("f", identity_key("x")), item_mark::fresh);
    EXPECT_EQ(store.mark("f", identity_key("d")), item_mark::unread);
    EXPECT_EQ(store.mark("f", identity_key("zzz")), item_mark::unknown);
    EXPECT_EQ(store.mark("other", identity_key("x")), item_mark::unknown);
}

TEST(read_state, what_the_last_download_brought_stays_known_when_read) {
    read_state store;
    EXPECT_EQ(store.brought_by_last_download("f", identity_key("a")), std::nullopt);
    store.adopt_document("f", keys({"a"}), 100);
    EXPECT_EQ(store.brought_by_last_download("f", identity_key("a")), false);
    store.note_document("f", keys({"b", "a"}), 101);
    store.set_read("f", identity_key("b"));
    EXPECT_EQ(store.brought_by_last_download("f", identity_key("b")), true);
    EXPECT_EQ(store.brought_by_last_download("f", identity_key("a")), false);
    EXPECT_EQ(store.brought_by_last_download("f", identity_key("zzz")), false);
    // Gone from the next document, it is no longer what a download brought.
    store.note_document("f", keys({"c", "a"}), 102);
    EXPECT_EQ(store.brought_by_last_download("f", identity_key("b")), false);
    EXPECT_EQ(store.brought_by_last_download("f", identity_key("c")), true);
}

TEST(read_state, read_marks_count_down_and_outlive_a_short_absence) {
    read_state store;
    store.note_document("f", keys({"a", "b", "c"}), 100);
    store.note_document("g", keys({"a"}), 100);
    EXPECT_TRUE(store.set_read("f", identity_key("a")));
    EXPECT_FALSE(store.set_read("f", identity_key("a"))); // nothing changes twice
    EXPECT_FALSE(store.set_read("f", identity_key("nope")));
    EXPECT_EQ(unread(store, "f"), 2);
    EXPECT_EQ(unread(store, "g"), 1); // the same identity in another feed is another item
    EXPECT_EQ(store.mark("f", identity_key("a")), item_mark::read);

    // Gone from the document for a while, then back: still read, and not counted meanwhile.
    store.note_document("f", keys({"b", "c"}), 110);
    EXPECT_EQ(unread(store, "f"), 2);
    EXPECT_EQ(store.note_document("f", keys({"a", "b", "c"}), 110 + read_state::forget_after_days),
              1);
    EXPECT_EQ(store.mark("f", identity_key("a")), item_mark::read);
    EXPECT_EQ(unread(store, "f"), 2);

    // Gone for longer than that: forgotten, back as a new unread item.
    store.note_document("f", keys({"b", "c"}), 200);
    store.note_document("f", keys({"b", "c"}), 200 + read_state::forget_after_days + 1);
    store.note_document("f", keys({"a", "b", "c"}), 200 + read_state::forget_after_days + 2);
    EXPECT_EQ(store.mark("f", identity_key("a")), item_mark::fresh);

    EXPECT_EQ(store.mark_feed_read("f"), 3);
    EXPECT_EQ(unread(store, "f"), 0);
    EXPECT_EQ(store.mark_all_read(), 1);
    EXPECT_EQ(unread(store, "g"), 0);
    EXPECT_TRUE(store.set_read("g", identity_key("a"), false));
    EXPECT_EQ(unread(store, "g"), 1);
}

TEST(read_state, adopting_a_stored_document_counts_nothing_new_and_keeps_known_feeds) {
    read_state store;
    store.adopt_document("f", keys({"a", "b"}), 100);
    EXPECT_EQ(store.mark("f", identity_key("a")), item_mark::unread);
    EXPECT_EQ(unread(store, "f"), 2);
    store.set_read("f", identity_key("a"));
    store.adopt_document("f", keys({"c"}), 101); // known already: nothing changes
    EXPECT_EQ(store.count("f")->total, 2);
    EXPECT_EQ(store.note_document("f", keys({"a", "b", "c"}), 102), 1);
}

TEST(read_state, survives_a_save_and_a_load) {
    test_support::temp_dir dir;
    const std::string path = dir.file("read.dat");
    {
        read_state store(path);
        EXPECT_EQ(store.load().how, file_reading::missing);
        store.note_document("feed one", keys({"a", "b", "c"}), 100);
        store.note_document("feed two", keys({"a"}), 100);
        store.set_read("feed one", identity_key("b"));
        EXPECT_TRUE(store.modified());
        ASSERT_TRUE(store.save());
        EXPECT_FALSE(store.modified());
    }
    read_state again(path);
    EXPECT_EQ(again.load().how, file_reading::whole);
    EXPECT_FALSE(again.modified());
    EXPECT_EQ(again.feed_count(), 2u);
    EXPECT_EQ(again.mark("feed one", identity_key("b")), item_mark::read);
    EXPECT_EQ(again.mark("feed one", identity_key("a")), item_mark::fresh);
    EXPECT_EQ(unread(again, "feed one"), 2);
    // The next download compares with the document stored before the restart.
    EXPECT_EQ(again.note_document("feed one", keys({"a", "b", "c", "d"}), 101), 1);
}

TEST(read_state, a_damaged_file_is_read_as_far_as_it_goes_kept_and_written_clean) {
    read_state source;
    source.note_document("first", keys({"a", "b"}), 100);
    const std::string one_feed = source.serialize();
    source.note_document("second", keys({"c"}), 100);
    const std::string two_feeds = source.serialize();
    // Whichever feed the map writes first is the one that survives a cut in the second.
    struct damage_case {
        const char* name;
        std::string bytes;
        std::size_t feeds_left;
    };
    std::string flipped = two_feeds;
    flipped[flipped.size() - 10] ^= 0x55;
    const damage_case cases[] = {
        {"cut in the second block", two_feeds.substr(0, two_feeds.size() - 5), 1},
        {"a byte changed in the second block", flipped, 1},
        {"garbage after the blocks", two_feeds + "garbage", 2},
        {"not a store at all", "<opml>not this</opml>", 0},
        {"cut in the magic", one_feed.substr(0, 4), 0},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::temp_dir dir;
        const std::string path = dir.file("read.dat");
        test_support::write_bytes(path, c.bytes);
        read_state store(path);
        const read_report report = store.load();
        EXPECT_EQ(report.how, file_reading::damaged);
        ASSERT_FALSE(report.copy.empty());
        EXPECT_EQ(test_support::read_bytes(report.copy), c.bytes);
        EXPECT_EQ(store.feed_count(), c.feeds_left);
        EXPECT_TRUE(store.modified());
        ASSERT_TRUE(store.save());
        read_state clean(path);
        EXPECT_EQ(clean.load().how, file_reading::whole);
        EXPECT_EQ(clean.feed_count(), c.feeds_left);
    }
}

// Where each feed's block begins in a store's bytes, in file order, and where the file ends.
std::vector<std::size_t> block_starts(const std::string& bytes) {
    const auto number = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return std::size_t{value};
    };
    std::vector<std::size_t> starts;
    for (std::size_t at = 8; at < bytes.size();) {
        starts.push_back(at);
        const std::size_t name = number(at);
        at += 4 + name + 4 + number(at + 4 + name) * 13 + 8;
    }
    starts.push_back(bytes.size());
    return starts;
}

TEST(read_state, one_damaged_byte_loses_only_its_own_feeds_block) {
    read_state source;
    for (int feed = 0; feed < 7; ++feed) {
        const std::string name = "feed " + std::to_string(feed);
        source.note_document(name, keys({"a", "b", "c"}), 100);
        source.set_read(name, identity_key("b"));
    }
    const std::string bytes = source.serialize();
    const std::vector<std::size_t> starts = block_starts(bytes);
    ASSERT_EQ(starts.size(), 8u);
    // Offsets into the second block: its name's length, its name, its entry count, a key,
    // a day, the flags and the sum.
    const std::size_t name_size = starts[2] - starts[1] - 4 - 4 - 3 * 13 - 8;
    const std::size_t entries = starts[1] + 4 + name_size + 4;
    const std::size_t offsets[] = {starts[1],         starts[1] + 1, starts[1] + 5, entries - 4,
                                   entries - 1,       entries + 3,   entries + 9,   entries + 12,
                                   entries + 13 + 12, starts[2] - 8, starts[2] - 1};
    const std::string damaged_feed = bytes.substr(starts[1] + 4, name_size);
    for (const std::size_t offset : offsets) {
        for (const unsigned char flip : {0x01, 0x80, 0xff}) {
            SCOPED_TRACE("offset " + std::to_string(offset) + " flipped by " +
                         std::to_string(flip));
            std::string damaged = bytes;
            damaged[offset] = static_cast<char>(damaged[offset] ^ flip);
            read_state store;
            EXPECT_FALSE(store.deserialize(damaged));
            EXPECT_EQ(store.feed_count(), 6u);
            EXPECT_FALSE(store.knows(damaged_feed));
            for (int feed = 0; feed < 7; ++feed) {
                const std::string name = "feed " + std::to_string(feed);
                if (name == damaged_feed)
                    continue;
                EXPECT_EQ(store.mark(name, identity_key("b")), item_mark::read) << name;
                EXPECT_EQ(unread(store, name), 2) << name;
            }
        }
    }
    // Two damaged blocks, and garbage between blocks, lose no more.
    std::string twice = bytes;
    twice[starts[1] + 2] ^= 0x10;
    twice[starts[5] + 20] ^= 0x10;
    twice.insert(starts[3], "garbage");
    read_state store;
    EXPECT_FALSE(store.deserialize(twice));
    EXPECT_EQ(store.feed_count(), 5u);
}

// A feed whose items change identity at every download keeps its store small.
TEST(read_state, identities_gone_from_a_feed_are_remembered_up_to_a_bound) {
    const auto numbered = [](int download, std::size_t count) {
        std::vector<std::uint64_t> result;
        for (std::size_t i = 0; i < count; ++i)
            result.push_back(identity_key(std::to_string(download) + "/" + std::to_string(i)));
        return result;
    };
    const std::size_t document = 10000;
    read_state store;
    store.note_document("f", keys({"kept", "dropped"}), 100);
    store.set_read("f", identity_key("kept"));
    std::vector<std::size_t> sizes;
    for (int download = 1; download <= 6; ++download) {
        store.note_document("f", numbered(download, document), 100 + download);
        sizes.push_back(store.serialize().size());
    }
    // The document, as many gone from it, and the read mark; no more.
    EXPECT_LE(sizes.back(), 8 + 4 + 1 + 4 + (2 * document + 1) * 13 + 8);
    EXPECT_EQ(sizes[4], sizes[5]);
    // A read mark outlives unread identities, and the latest ones those seen earlier.
    EXPECT_EQ(store.mark("f", identity_key("kept")), item_mark::read);
    EXPECT_EQ(store.mark("f", identity_key("dropped")), item_mark::unknown);
    const auto remembered = [&](int download) {
        std::size_t known = 0;
        for (const std::uint64_t key : numbered(download, document))
            known += store.mark("f", key) == item_mark::unread;
        return known;
    };
    EXPECT_EQ(remembered(5), document - 1);
    EXPECT_EQ(remembered(4), 0u);
    EXPECT_EQ(unread(store, "f"), static_cast<int>(document));

    // A short document still remembers a good many of those gone.
    read_state small;
    for (int download = 1; download <= 30; ++download)
        small.note_document("g", numbered(download, 100), 100 + download);
    for (int download = 21; download <= 29; ++download)
        EXPECT_EQ(small.mark("g", numbered(download, 1)[0]), item_mark::unread);
    EXPECT_EQ(small.mark("g", numbered(1, 1)[0]), item_mark::unknown);
}

TEST(read_state, a_change_is_saved_once_it_has_waited) {
    test_support::temp_dir dir;
    const std::string path = dir.file("read.dat");
    read_state store(path);
    store.load();
    const auto start = std::chrono::steady_clock::now();
    store.note_document("f", keys({"a"}), 100);
    EXPECT_TRUE(store.save_if_due(start));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(store.save_if_due(start + read_state::save_delay + std::chrono::seconds(1)));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(store.modified());
}

TEST(read_state, a_store_that_cannot_be_written_stays_modified) {
    test_support::temp_dir dir;
    read_state store(dir.file("missing-dir/read.dat"));
    store.load();
    store.note_document("f", keys({"a"}), 100);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.modified());
}

TEST(read_state, a_directory_in_the_files_place_loads_empty_and_fails_the_save) {
    test_support::temp_dir dir;
    std::filesystem::create_directories(dir.file("read.dat/in-the-way"));
    read_state store(dir.file("read.dat"));
    store.load(); // a directory claims a size no allocation meets
    EXPECT_FALSE(store.count("f"));
    store.note_document("f", keys({"a"}), 100);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.modified());
}

// Each makes what stands in read.dat's place; none may hold the load up, feed it endless
// bytes or be replaced by a regular file.
TEST(read_state, special_files_in_the_files_place_are_reported_and_never_written_over) {
    struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"dangling link",
         [](const std::string& path) { std::filesystem::create_symlink(path + ".gone", path); }},
        {"link loop",
         [](const std::string& path) {
             std::filesystem::create_symlink(path + ".other", path);
             std::filesystem::create_symlink(path, path + ".other");
         }},
    };
    for (const auto& each : cases) {
        test_support::temp_dir dir;
        const std::string path = dir.file("read.dat");
        each.make(path);
        const auto kind = std::filesystem::symlink_status(path).type();
        read_state store(path);
        EXPECT_EQ(store.load().how, file_reading::not_a_file) << each.what;
        store.note_document("f", keys({"a"}), 100);
        EXPECT_FALSE(store.save()) << each.what;
        EXPECT_TRUE(store.modified()) << each.what;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << each.what;
        EXPECT_FALSE(std::filesystem::exists(path + ".gone")) << each.what;
    }
}

TEST(read_state, a_save_in_the_background_is_whole_and_reports_a_failure) {
    test_support::temp_dir dir;
    const std::string path = dir.file("read.dat");
    read_state store(path);
    store.load();
    const auto start = std::chrono::steady_clock::now();
    store.note_document("f", keys({"a", "b"}), 100);
    EXPECT_TRUE(store.save_in_background(start)); // not due yet
    ASSERT_TRUE(store.set_read("f", identity_key("a")));
    EXPECT_TRUE(store.save_in_background(std::nullopt));
    EXPECT_TRUE(store.save()); // never beside the one under way
    EXPECT_TRUE(store.finish_saving());
    read_state reread(path);
    EXPECT_EQ(reread.load().how, file_reading::whole);
    EXPECT_EQ(unread(reread, "f"), 1);

    read_state unwritable(dir.file("missing-dir/read.dat"));
    unwritable.load();
    unwritable.note_document("f", keys({"a"}), 100);
    EXPECT_TRUE(unwritable.save_in_background(std::nullopt));
    EXPECT_FALSE(unwritable.finish_saving());
    EXPECT_TRUE(unwritable.modified());
    EXPECT_TRUE(unwritable.save_in_background(std::nullopt)); // tried again
    EXPECT_FALSE(unwritable.finish_saving());
}
