// The window's question about feeds the sync server dropped: each asked once, the three
// answers each doing what they say.

#include "browse_fixture.h"
#include "sync/sync.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace orvik;

using browse_test::reading_fixture;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SyncDroppedFeeds, EachIsAskedOnceAndTheAnswerIsKept) {
    reading_fixture window;
    window.add_feed("Gone", "http://127.0.0.1:1/gone.xml");
    window.add_feed("Again", "http://127.0.0.1:1/again.xml");
    window.add_feed("Mine", "http://127.0.0.1:1/mine.xml");
    // Yes: delete here too (and OK to the delete question); no: subscribe again; cancel
    // (Escape): keep here only.
    window.desktop.message_answers = {platform::message_result::yes, platform::message_result::ok,
                                      platform::message_result::no,
                                      platform::message_result::cancel};
    window.space.ask_about_dropped_feeds(
        {"http://127.0.0.1:1/gone.xml", "http://127.0.0.1:1/again.xml",
         "http://127.0.0.1:1/mine.xml", "http://127.0.0.1:1/not-in-the-list.xml"});
    ASSERT_EQ(window.desktop.messages.size(), 4u); // three questions and the delete question
    EXPECT_NE(window.desktop.messages[0].text.find("gone.xml"), std::string::npos);
    ASSERT_EQ(window.tree.top_count(), 2u);
    EXPECT_EQ(window.tree.top(0)->text(), "Again");
    EXPECT_EQ(window.tree.top(1)->text(), "Mine");
    EXPECT_EQ(slurp(window.home.file(sync::dropped_file_name)),
              "resubscribe http://127.0.0.1:1/again.xml\nlocal http://127.0.0.1:1/mine.xml\n");
}

} // namespace
