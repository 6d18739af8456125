// One set of stored files per feed of a list, however alike their addresses are.

#include "content/file_names.h"
#include "core/secret_store.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace orvik;
using platform::tree_node;

namespace {

// The tests write the address into the list and later look the record up by the same text, so it
// must be spelled as the record will hold it.
struct listed_feed {
    std::string address; // as the list file holds it
    std::string user;
};

// Feeds that all get the file name "host.feed.x=1" from their address, a login apart or
// not, between feeds of their own.
const std::vector<listed_feed> alike = {
    {"http://other.example/rss", ""}, {"http://host/feed?x=1", ""},
    {"http://host/feed/x=1", ""},     {"http://host/feed;x=1", ""},
    {"http://host/feed&amp;x=1", ""}, {"http://host/feed%x=1", ""},
    {"http://host/feed:x=1", ""},     {"http://host/feed?x=1", "alice"},
    {"http://host/feed?x=1", "bob"},  {"http://host/rss", ""},
};

// Holds one list file, the list read from it and the tree it fills. Tests write the file first,
// then call open(), change the tree and call reopen() to see what survives on disk.
struct feed_files : ::testing::Test {
    test_support::temp_dir dir;
    std::shared_ptr<secret_store> secrets = std::make_shared<secret_store>(dir.file("secret.key"));
    opml2tree list{secrets};
    platform::tree_view tree;
    const std::string path = dir.file("feeds.opml");

    // The user attribute is left out when there is no login, so the record's user stays unset.
    // Text in extra goes in just before the closing "/>" and has to bring its own leading space.
    static std::string outline(const listed_feed& feed, const std::string& extra = "") {
        std::string text = "<outline title=\"" + feed.address + " " + feed.user +
                           "\" type=\"rss\" xmlUrl=\"" + feed.address + "\"";
        if (!feed.user.empty())
            text += " user=\"" + feed.user + "\"";
        return text + extra + "/>";
    }
    void write_list(const std::string& outlines) {
        test_support::write_bytes(path, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                        "<opml version=\"1.0\"><head/><body>" +
                                            outlines + "</body></opml>");
    }
    // The list is read first, then tied to the tree, then filled into it. Reopening uses the same
    // list and tree objects again.
    void open() {
        list.load(path);
        list.attach(&tree);
        list.fill();
    }
    void reopen() {
        // A failed save leaves reopen() without reading the file again, but the calling test
        // carries on.
        ASSERT_TRUE(list.save());
        open();
    }
    // Each feed's base name, by its address and login.
    std::map<std::string, std::string> names() const {
        std::map<std::string, std::string> by_feed;
        tree.for_each([&](tree_node& node) {
            const feed_t& record = *record_of(node);
            by_feed[record.xmlUrl.value() + " " + record.user.value()] = feed_file_name(record);
        });
        return by_feed;
    }
    // Returns the first match in walk order, or null when there is none. Callers dereference the
    // result at once, so they must ask for a feed that is in the list.
    tree_node* find(const std::string& address, const std::string& user = "") {
        tree_node* found = nullptr;
        tree.for_each([&](tree_node& node) {
            const feed_t& record = *record_of(node);
            if (!found && record.xmlUrl == address && record.user.value() == user)
                found = &node;
        });
        return found;
    }
    std::unique_ptr<feed_t> record(const std::string& address, const std::string& user = "") {
        auto made = std::make_unique<feed_t>();
        made->xmlUrl = address;
        // Leaves user unset rather than empty, as for a feed read from an outline without that
        // attribute.
        if (!user.empty())
            made->user = user;
        return made;
    }
};

std::string all_alike() {
    std::string outlines;
    for (const listed_feed& feed : alike)
        outlines += feed_files::outline(feed);
    return outlines;
}

TEST_F(feed_files, FeedsWhoseAddressesGiveOneNameEachGetFilesOfTheirOwn) {
    write_list(all_alike());
    open();
    const auto by_feed = names();
    // Has to hold before the lookups below: it shows that no two feeds fell together under one
    // key.
    ASSERT_EQ(by_feed.size(), alike.size());
    const feed_paths paths(dir.file("rss/"), dir.file("html/"));
    // Sets drop duplicates, so a shared path would make the size smaller than the number of feeds.
    std::set<std::string> documents, pages;
    tree.for_each([&](tree_node& node) {
        documents.insert(paths.document_path(*record_of(node)));
        pages.insert(paths.page_path(*record_of(node)));
    });
    EXPECT_EQ(documents.size(), alike.size()) << "no two feeds share a document";
    EXPECT_EQ(pages.size(), alike.size()) << "nor a page";

    // The first in list order keeps the name it always had; the later ones carry a suffix.
    for (size_t i = 0; i < alike.size(); ++i) {
        const listed_feed& feed = alike[i];
        SCOPED_TRACE(feed.address + " " + feed.user);
        const std::string name = by_feed.at(feed.address + " " + feed.user);
        const std::string plain = url_to_file_name(feed.address);
        // Entries 0 and 9 have names of their own, and entry 1 is the first to give
        // "host.feed.x=1". Entries 2 to 8 come later with that same name and so carry a suffix.
        const bool first_of_its_name = i == 0 || i == 1 || i == alike.size() - 1;
        // The suffix depends on the login as well as the address; "alice" and "bob" share one
        // address and could not be told apart by it alone.
        EXPECT_EQ(name, first_of_its_name
                            ? plain
                            : plain + "." + file_name_suffix(feed.address, feed.user));
        // The document's file is the base name with ".xml" added, so distinct base names are
        // enough to keep documents apart.
        EXPECT_EQ(document_file_name(*record_of(*find(feed.address, feed.user))), name + ".xml");
    }
    EXPECT_TRUE(list.modified()) << "the suffixes are worth saving";
}

TEST_F(feed_files, EachFeedKeepsItsFilesAcrossSavesReadsAndMoves) {
    write_list(all_alike());
    open();
    const auto first = names();
    // The last feed that carries a suffix goes to the top of the list.
    tree.move(*find("http://host/feed?x=1", "bob"), nullptr, 0);
    // With bob's feed now first, handing out names by order alone would give it the plain name and
    // take that from the feed that had it. The suffixes stored in the file prevent this.
    reopen();
    EXPECT_EQ(names(), first);
    EXPECT_FALSE(list.modified()) << "nothing new to save";
    // A second round shows that the names are stable: reading stored suffixes and saving them
    // again changes nothing.
    reopen();
    EXPECT_EQ(names(), first);
}

TEST_F(feed_files, AFeedAddedLaterNeverTakesTheFilesOfOneAlreadyThere) {
    write_list(outline({"http://host/feed?x=1", ""}));
    open();
    // A single feed has nobody to share a name with, so opening the list adds no suffix.
    EXPECT_FALSE(list.modified());
    // Inserted in front of the older feed on purpose: being earlier in the tree must not win the
    // plain name from a feed already settled. The result is true because the newcomer's record
    // changed.
    tree_node& added = tree.insert(nullptr, 0, "new", record("http://host/feed/x=1"));
    EXPECT_TRUE(settle_file_name(added));
    tree_node& unlike = tree.insert(nullptr, 0, "unlike", record("http://host/unlike"));
    // Its name, "host.unlike", is free, so nothing is changed and the call returns false.
    EXPECT_FALSE(settle_file_name(unlike));
    const auto before = names();
    EXPECT_EQ(before.at("http://host/feed?x=1 "), "host.feed.x=1");
    EXPECT_EQ(before.at("http://host/feed/x=1 "),
              "host.feed.x=1." + file_name_suffix("http://host/feed/x=1", ""));
    EXPECT_EQ(before.at("http://host/unlike "), "host.unlike");
    reopen(); // the newcomer now comes first in the list
    EXPECT_EQ(names(), before);
}

TEST_F(feed_files, AnotherAddressBringsTheFilesOfThatAddress) {
    write_list(outline({"http://host/a?b", ""}) + outline({"http://host/a/b", ""}) +
               outline({"http://host/c", ""}));
    open();
    tree_node& second = *find("http://host/a/b");
    // "a?b" and "a/b" both give the name "host.a.b", so the second of them starts out with a
    // suffix.
    EXPECT_TRUE(record_of(second)->fileSuffix.has_content());

    // The address is changed first, then the name is settled. The old suffix belonged to the old
    // address; as "host.free" is not taken, the feed ends with the plain name.
    record_of(second)->xmlUrl = "http://host/free";
    EXPECT_TRUE(settle_file_name(second));
    EXPECT_EQ(feed_file_name(*record_of(second)), "host.free");

    tree_node& third = *find("http://host/c");
    // Now two feeds have exactly the same address and no login. The one settled later gets the
    // suffix.
    record_of(third)->xmlUrl = "http://host/free";
    EXPECT_TRUE(settle_file_name(third));
    EXPECT_EQ(feed_file_name(*record_of(third)),
              "host.free." + file_name_suffix("http://host/free", ""));
    EXPECT_EQ(feed_file_name(*record_of(second)), "host.free") << "the earlier one keeps its";
}

TEST_F(feed_files, SuffixesFromAListMadeElsewhereNeitherLeadOutsideNorTakeAnotherFeedsFiles) {
    // Four cases: a suffix with path parts, a well-formed one, the same one again on a feed with
    // the same address, and an address whose plain name already equals the suffixed name
    // "host.b.0123abcd".
    write_list("<outline title=\"folder\" fileSuffix=\"0123abcd\">" +
               outline({"http://host/a", ""}, " fileSuffix=\"../../../etc/x\"") + "</outline>" +
               outline({"http://host/b", ""}, " fileSuffix=\"0123abcd\"") +
               outline({"http://host/b", "carol"}, " fileSuffix=\"0123abcd\"") +
               outline({"http://host/b.0123abcd", ""}));
    open();
    const auto by_feed = names();
    EXPECT_EQ(by_feed.at("http://host/a "), "host.a");
    EXPECT_FALSE(record_of(*find("http://host/a"))->fileSuffix.is_set()) << "dropped";
    // A well-formed suffix is kept as read, even though it was not worked out from this address.
    EXPECT_EQ(by_feed.at("http://host/b "), "host.b.0123abcd");
    std::set<std::string> distinct;
    // The last two feeds would both land on "host.b.0123abcd" if taken literally. Which names they
    // get instead is left open; they just have to differ. The folder's entry is part of the
    // comparison as well.
    for (const auto& [feed, name] : by_feed) {
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), by_feed.size()) << "no two feeds share their files";
}

TEST_F(feed_files, AListWithoutSharedNamesIsLeftAsItWas) {
    // A login alone is no reason for a suffix: alice's feed shares its name with no other.
    write_list("<outline title=\"folder\">" + outline({"http://host/a", ""}) + "</outline>" +
               outline({"http://host/b", "alice"}) + outline({"http://host/c", ""}));
    open();
    EXPECT_FALSE(list.modified());
    // Saves directly although nothing is modified, to see that the writer adds no attribute of its
    // own.
    ASSERT_TRUE(list.save());
    EXPECT_EQ(test_support::read_bytes(path).find("fileSuffix"), std::string::npos);
}

} // namespace
