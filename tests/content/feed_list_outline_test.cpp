/*
 * Builds small trees of outline elements and checks the page made from them: nested lists in which
 * a folder has a heading and a list of its own, and a feed has a link to its page. The first test
 * follows the result node by node, the second only measures how deep it goes.
 */
#include "content/feed_list_outline.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace orvik;

namespace {

TEST(FeedListOutline, NestsFoldersAndFeedsAsLists) {
    orvik::xml::node body;
    ASSERT_TRUE(body.parse("<body>"
                           "<outline title=\"News\">"
                           "<outline title=\"A &amp; B\" xmlUrl=\"http://a/rss?x=1&amp;y=2\"/>"
                           "</outline>"
                           "<outline title=\"Solo\" xmlUrl=\"https://s/feed\"/>"
                           "<outline title=\"Twin\" xmlUrl=\"http://a/rss/x=1.y=2\" "
                           "fileSuffix=\"0123abcd\"/>"
                           "</body>"));
    ASSERT_EQ(body.name(), "body");
    const orvik::xml::node page = feed_list_outline(body, "/pages/");
    // The returned root has no name and serves only to hold the outer list.
    EXPECT_EQ(page.name(), "");
    ASSERT_EQ(page.size(), 1u);
    const orvik::xml::node& list = *page.begin();
    EXPECT_EQ(list.name(), "ul");
    ASSERT_EQ(list.size(), 3u);

    const orvik::xml::node& folder = *list.begin();
    EXPECT_EQ(folder.name(), "li");
    EXPECT_EQ(folder.find_attribute("type")->value, "disk");
    auto part = folder.begin();
    EXPECT_EQ(part->name(), "h2");
    EXPECT_EQ(part->text(), "News");
    ++part;
    ASSERT_EQ(part->name(), "ul");
    const orvik::xml::node& feed = *part->begin();
    EXPECT_EQ(feed.name(), "li");
    const orvik::xml::node& link = *feed.begin();
    EXPECT_EQ(link.name(), "a");
    EXPECT_EQ(link.find_attribute("href")->value, "/pages/a.rss.x=1.y=2.html");
    EXPECT_EQ(link.text(), "A &amp; B");
    EXPECT_EQ(feed.size(), 1u); // no empty list for a feed

    const orvik::xml::node& solo = *std::next(list.begin());
    EXPECT_EQ(solo.begin()->find_attribute("href")->value, "/pages/https...s.feed.html");
    // A feed whose name another has links to the page its suffix sets apart.
    const orvik::xml::node& twin = *std::next(list.begin(), 2);
    EXPECT_EQ(twin.begin()->find_attribute("href")->value, "/pages/a.rss.x=1.y=2.0123abcd.html");
}

TEST(FeedListOutline, DeepNestingNeedsNoDeepStack) {
    orvik::xml::node body("body");
    // Points at the innermost outline so far, and add returns the new child to go on from. The
    // tree is built in a loop, so the test itself needs no deep stack either.
    orvik::xml::node* level = &body;
    for (int i = 0; i < 100000; ++i)
        level = &level->add(orvik::xml::node("outline"));
    const orvik::xml::node page = feed_list_outline(body, "");
    size_t depth = 0;
    const orvik::xml::node* at = &page;
    while (!at->empty()) {
        at = &*std::prev(at->end());
        ++depth;
    }
    // The first step down reaches the outer list. Each of the 100000 outlines then adds two, its
    // "li" and the last child of that "li", which makes 200001.
    EXPECT_EQ(depth, 2u * 100000 + 1);
}

} // namespace
