/*
 * Turns feed addresses into file names and checks that they are stable, short enough to store and
 * free of separators. url_to_file_name makes the plain name; document_file_name and page_file_name
 * put .xml or .html after it. An outline element takes the same path, with its xmlUrl as the
 * address and its fileSuffix as the suffix. That suffix goes between name and ending and keeps
 * apart feeds whose addresses reduce to the same name.
 */
#include "content/file_names.h"
#include "xml/node.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvik;

namespace {

TEST(FileNames, NamesComeFromTheFeedAddress) {
    struct naming {
        std::string url;
        std::string name;
    };
    for (const naming& c : {
             naming{"http://host/rss.php?id=5&amp;l=ru", "host.rss.php.id=5.l=ru"},
             naming{"http://host/rss.php?id=5&l=ru", "host.rss.php.id=5.l=ru"},
             naming{"https://host/x", "https...host.x"},
             naming{"http://", "http..."},
             naming{"http://x", "x"},
             naming{"HTTP://host/a", "HTTP...host.a"},
             naming{"feed://host/a;b%20c", "feed...host.a.b.20c"},
             naming{"http://host/a%2F..%2Fb", "host.a.2F...2Fb"},
             naming{"http://host/../../etc/passwd", "host.......etc.passwd"},
             naming{"http://host/a&#47;b", "host.a.b"}, // decoded, then replaced
             naming{"http://host\\a b", "host\\a b"},
             naming{std::string("http://host/a\0/../b", 19), "host.a.....b"},
             naming{"", ""},
         }) {
        EXPECT_EQ(url_to_file_name(c.url), c.name) << c.url;
        EXPECT_EQ(document_file_name(c.url), c.name + ".xml") << c.url;
        EXPECT_EQ(page_file_name(c.url), c.name + ".html") << c.url;
    }
}

TEST(FileNames, NeverHoldASeparatorOrAZeroByte) {
    // The fourth address holds no slash until its references are decoded, so replacing must come
    // after decoding.
    for (const std::string url : {"http://a/b/../c", "/", "..", "&#47;&#47;", "a\\b/c:d"}) {
        const std::string name = document_file_name(url);
        EXPECT_EQ(name.find('/'), std::string::npos) << url;
        EXPECT_EQ(name.find('\0'), std::string::npos) << url;
        EXPECT_NE(name, "..");
    }
}

// The two addresses differ in their last character alone, far behind the part that is kept, so the
// difference has to come from something worked out over the whole address.
TEST(FileNames, OverlongAddressesGetShortDistinctNames) {
    const std::string base = "http://host/" + std::string(400, 'a');
    const std::string one = page_file_name(base + "1");
    const std::string two = page_file_name(base + "2");
    EXPECT_LE(one.size(), 255u);
    EXPECT_NE(one, two);
    EXPECT_EQ(one.substr(0, 12), "host.aaaaaaa");
    EXPECT_EQ(one, page_file_name(base + "1")); // stable
}

// replace_file writes "<name>.tmp-XXXXXX" first, so the page's name needs 11 bytes to spare
// below the file system's 255.
TEST(FileNames, EveryNameLeavesRoomForTheTemporaryFileOfAnAtomicWrite) {
    struct length_case {
        size_t name_size; // of the plain name
        size_t stored_size;
    };
    // A page name of 239 bytes plus 5 for .html and 11 for the temporary ending is exactly 255;
    // with 240 it would be 256. A shortened name is the first 200 bytes, a dot and 16 more
    // characters, 217 in all.
    for (const length_case& c : {
             length_case{239, 239}, // the longest kept whole
             length_case{240, 217}, // could never be stored, now shortened
             length_case{245, 217},
             length_case{250, 217},
             length_case{251, 217}, // shortened as before
             length_case{2000, 217},
         }) {
        const std::string url = "http://" + std::string(c.name_size, 'n');
        const std::string name = url_to_file_name(url);
        EXPECT_EQ(name.size(), c.stored_size) << c.name_size;
        EXPECT_LE(page_file_name(url).size() + std::string(".tmp-XXXXXX").size(), 255u);
        // A suffix adds nine bytes with its dot, so a name of 239 would grow to 248. The name has
        // to give way, and the suffix must stay whole at the end.
        const std::string suffixed = url_to_file_name(url, "0123abcd");
        EXPECT_LE(suffixed.size(), longest_file_name) << c.name_size;
        EXPECT_TRUE(suffixed.ends_with(".0123abcd")) << suffixed;
    }
    // Names shortened before this limit came keep their form.
    const std::string old_form = "http://host/" + std::string(300, 'o');
    EXPECT_EQ(url_to_file_name(old_form).substr(0, 201), "host." + std::string(195, 'o') + ".");
}

TEST(FileNames, ASuffixSetsAFeedApartFromOthersWithTheSameName) {
    const std::string url = "http://host/feed?x=1";
    EXPECT_EQ(url_to_file_name(url, ""), "host.feed.x=1");
    const std::string suffix = file_name_suffix(url, "alice");
    EXPECT_TRUE(is_file_name_suffix(suffix)) << suffix;
    EXPECT_EQ(url_to_file_name(url, suffix), "host.feed.x=1." + suffix);
    EXPECT_EQ(suffix, file_name_suffix(url, "alice")) << "the same in every run";
    // The third address gives the same plain name as url, since ? and / both become dots. Its
    // suffix still differs, so suffixes must be made from the address and not from the name.
    for (const std::string& other :
         {file_name_suffix(url, "bob"), file_name_suffix(url, ""),
          file_name_suffix("http://host/feed/x=1", "alice"), file_name_suffix(url, "alice", 1)})
        EXPECT_NE(other, suffix);
    // A list file from elsewhere may hold any text there: only our form counts.
    for (const char* hostile : {"../../etc", "0123ABCD", "0123abc", "0123abcde", "/", "0123abc/"}) {
        EXPECT_FALSE(is_file_name_suffix(hostile)) << hostile;
        // A suffix of the wrong form is ignored and the plain name comes back, so such text can't
        // reach a path.
        EXPECT_EQ(url_to_file_name(url, hostile), "host.feed.x=1") << hostile;
    }
}

TEST(FileNames, OutlineElementsUseTheirXmlUrl) {
    orvik::xml::node outline("outline");
    outline.set_attr({"xmlUrl", "http://host/feed?x=1"});
    EXPECT_EQ(document_file_name(outline), "host.feed.x=1.xml");
    EXPECT_EQ(page_file_name(outline), "host.feed.x=1.html");
    outline.set_attr({"fileSuffix", "0123abcd"});
    EXPECT_EQ(document_file_name(outline), "host.feed.x=1.0123abcd.xml");
    EXPECT_EQ(page_file_name(outline), "host.feed.x=1.0123abcd.html");
    const orvik::xml::node folder("outline");
    // An outline without xmlUrl is not an error: its name is empty and just the ending is left.
    EXPECT_EQ(page_file_name(folder), ".html");
}

} // namespace
