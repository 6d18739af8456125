#include "items/store_marks.h"

#include <gtest/gtest.h>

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

} // namespace
