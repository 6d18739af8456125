#include "items/store_marks.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using orvik::item_mark;
using orvik::read_state;
using orvik::items::feed_document;
using orvik::items::item_store;

std::string id_of(int n) {
    return "urn:item:" + std::to_string(n);
}

feed_document document_of(const std::string& feed, std::vector<int> numbers) {
    feed_document document{feed, {}};
    for (const int n : numbers) {
        orvik::item_t item;
        item.id = id_of(n);
        item.title = "Item " + std::to_string(n);
        document.items.push_back(item);
    }
    return document;
}

std::uint64_t key_of(int n) {
    return orvik::identity_key(id_of(n));
}

// The store has every mark the moment it was made; the marks' file only what its last save
// took. At start the store's word holds, feed by feed, for the items of each document.
TEST(StoreMarks, TheStoresMarksOfEachDocumentAreTakenBackAtStart) {
    item_store store("");
    ASSERT_TRUE(
        store.store_documents({document_of("f", {1, 2, 3, 4}), document_of("g", {1, 2})}, 1000));
    ASSERT_TRUE(store.store_documents({document_of("g", {2, 3})}, 2000));
    store.set_read("f", key_of(2), true);
    store.set_read("g", key_of(3), true);

    read_state marks;
    // What an older save of the marks knew: f's 4 read, since marked unread again.
    marks.note_document("f", {key_of(1), key_of(2), key_of(3), key_of(4)}, 10);
    marks.set_read("f", key_of(4), true);
    orvik::items::take_back_marks(store, marks, 20);

    const struct {
        const char* feed;
        int item;
        item_mark expected;
    } cases[] = {
        {"f", 1, item_mark::fresh},
        {"f", 2, item_mark::read},
        {"f", 4, item_mark::fresh},
        {"g", 2, item_mark::unread},
        {"g", 3, item_mark::read},
        // g's 1 left its document: the store keeps it, the marks do not take it.
        {"g", 1, item_mark::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feed) + " " + std::to_string(c.item));
        EXPECT_EQ(static_cast<int>(marks.mark(c.feed, key_of(c.item))),
                  static_cast<int>(c.expected));
    }
}

// A start reads every mark back only when the store may hold marks the file lacks: after a
// write to the marks that no save of the file followed, or when another program wrote it.
TEST(StoreMarks, AStartReadsTheMarksBackOnlyWhenTheFileMayLackSome) {
    const struct {
        const char* what;
        std::function<void(item_store&, read_state&, const std::string& file)> after_save;
        bool in_step;
        item_mark second_at_start;
    } cases[] = {
        {"nothing", [](item_store&, read_state&, const std::string&) {}, true, item_mark::fresh},
        {"a mark the file never took (a kill before its save)",
         [](item_store& store, read_state&, const std::string&) {
             store.set_read("f", key_of(2), true);
         },
         false, item_mark::read},
        {"a batch the marks have not taken in yet",
         [](item_store& store, read_state& marks, const std::string&) {
             store.store_documents({document_of("f", {1, 2, 3, 4})}, 2000);
             marks.set_read("f", key_of(3), true);
             marks.save();
         },
         false, item_mark::fresh},
        {"the file written by another program",
         [](item_store&, read_state&, const std::string& file) {
             read_state other(file);
             other.load();
             other.set_read("f", key_of(2), true);
             other.save();
         },
         false, item_mark::fresh},
        {"starring, which the marks do not hold",
         [](item_store& store, read_state&, const std::string&) {
             store.set_starred("f", key_of(2), true);
         },
         true, item_mark::fresh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::temp_dir dir;
        const std::string file = dir.file("read.dat");
        {
            item_store store(dir.file("items.db"));
            orvik::items::store_marks partner(store);
            read_state marks(file);
            marks.keep_marks_in(&partner);
            ASSERT_TRUE(store.store_documents({document_of("f", {1, 2, 3})}, 1000));
            marks.note_document("f", {key_of(1), key_of(2), key_of(3)}, 10);
            store.marks_mirrored();
            marks.set_read("f", key_of(1), true);
            ASSERT_TRUE(marks.save());
            c.after_save(store, marks, file);
            EXPECT_EQ(store.in_step_with(file), c.in_step);
            marks.keep_marks_in(nullptr);
        }
        item_store store(dir.file("items.db"));
        read_state marks(file);
        marks.load();
        orvik::items::take_back_marks_if_needed(store, marks, 20);
        EXPECT_EQ(static_cast<int>(marks.mark("f", key_of(1))), static_cast<int>(item_mark::read));
        EXPECT_EQ(static_cast<int>(marks.mark("f", key_of(2))),
                  static_cast<int>(c.second_at_start));
        // Once read back, the two are in step until the next change.
        EXPECT_TRUE(store.in_step_with(file) || marks.modified());
    }
}

} // namespace
