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
    for (const std::string url : {"http://a/b/../c", "/", "..", "&#47;&#47;", "a\\b/c:d"}) {
        const std::string name = document_file_name(url);
        EXPECT_EQ(name.find('/'), std::string::npos) << url;
        EXPECT_EQ(name.find('\0'), std::string::npos) << url;
        EXPECT_NE(name, "..");
    }
}

TEST(FileNames, OverlongAddressesGetShortDistinctNames) {
    const std::string base = "http://host/" + std::string(400, 'a');
    const std::string one = page_file_name(base + "1");
    const std::string two = page_file_name(base + "2");
    EXPECT_LE(one.size(), 255u);
    EXPECT_NE(one, two);
    EXPECT_EQ(one.substr(0, 12), "host.aaaaaaa");
    EXPECT_EQ(one, page_file_name(base + "1")); // stable
    const std::string fits = "http://host/" + std::string(240, 'b');
    EXPECT_EQ(url_to_file_name(fits), "host." + std::string(240, 'b'));
}

TEST(FileNames, OutlineElementsUseTheirXmlUrl) {
    orvik::xml::node outline("outline");
    outline.set_attr({"xmlUrl", "http://host/feed?x=1"});
    EXPECT_EQ(document_file_name(outline), "host.feed.x=1.xml");
    EXPECT_EQ(page_file_name(outline), "host.feed.x=1.html");
    const orvik::xml::node folder("outline");
    EXPECT_EQ(page_file_name(folder), ".html");
}

} // namespace
