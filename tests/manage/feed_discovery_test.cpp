// New feeds from the links of a page, with the extract dialog answered by the test.

#include "manage/feed_discovery.h"
#include "manage_fixture.h"

using namespace orvik;
using manage_test::ManageTest;

namespace {

struct scripted_chooser final : link_chooser {
    std::optional<size_t> choose(const std::vector<feed_link>& links) override {
        shown = links.size();
        return answer;
    }
    std::optional<size_t> answer;
    size_t shown = 0;
};

const char* const two_links =
    "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" title=\"R\" "
    "href=\"http://r.example/rss\"/><link rel=\"alternate\" type=\"application/atom+xml\" "
    "title=\"A\" href=\"http://a2.example/atom\"/></head></html>";

TEST_F(ManageTest, OneLinkGoesStraightToTheFeedDialogWithItsTitleAndAddress) {
    desktop.clipboard = "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" "
                        "title=\"Only\" href=\"http://only.example/rss\"/></head></html>";
    dialog.answers = {[](feed_form&) { return true; }};
    feed_list_commands commands(parts());
    scripted_chooser chooser;
    feed_discovery discovery(commands, desktop, chooser);
    platform::tree_node* added = discovery.from_clipboard();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(dialog.shown.at(0).title, "Only");
    EXPECT_EQ(dialog.shown.at(0).address, "http://only.example/rss");
    EXPECT_EQ(chooser.shown, 0u);
    EXPECT_EQ(record_of(*added)->xmlUrl.value(), "http://only.example/rss");
}

TEST_F(ManageTest, SeveralLinksAskWhichAndACancelAddsNothing) {
    const std::string page = dir.file("page.html");
    test_support::write_bytes(page, two_links);
    feed_list_commands commands(parts());
    scripted_chooser chooser;
    feed_discovery discovery(commands, desktop, chooser);

    desktop.dialog_answers = {page};
    EXPECT_EQ(discovery.from_file(), nullptr);
    EXPECT_EQ(chooser.shown, 2u);
    EXPECT_TRUE(dialog.shown.empty());

    chooser.answer = 1;
    desktop.dialog_answers = {page};
    dialog.answers = {[](feed_form&) { return true; }};
    ASSERT_NE(discovery.from_file(), nullptr);
    EXPECT_EQ(dialog.shown.at(0).address, "http://a2.example/atom");
}

TEST_F(ManageTest, APageWithoutLinksAnEmptyClipboardOrAnUnreadableFileSaySo) {
    feed_list_commands commands(parts());
    scripted_chooser chooser;
    feed_discovery discovery(commands, desktop, chooser);
    desktop.clipboard = "";
    EXPECT_EQ(discovery.from_clipboard(), nullptr);
    desktop.clipboard = "plain words";
    EXPECT_EQ(discovery.from_clipboard(), nullptr);
    desktop.dialog_answers = {dir.file("absent.html")};
    EXPECT_EQ(discovery.from_file(), nullptr);
    ASSERT_EQ(desktop.messages.size(), 3u);
    EXPECT_EQ(desktop.messages[0].text, ansi("Ссылки на каналы RSS не найдены"));
    EXPECT_EQ(desktop.messages[0].caption, ansi("Результат поиска"));
    EXPECT_EQ(desktop.messages[0].icon, platform::message_icon::question);
    EXPECT_NE(desktop.messages[2].text.find("absent.html"), std::string::npos);
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(tree.size(), 5u);
}

TEST_F(ManageTest, LinksToScriptsFilesOrInlineDataAndRepeatsAreNeverOffered) {
    feed_list_commands commands(parts());
    scripted_chooser chooser;
    feed_discovery discovery(commands, desktop, chooser);
    std::string page = "<html><head>";
    for (const char* href : {"javascript:alert(1)", "file:///etc/passwd", "data:text/xml,<rss/>",
                             "http://good.example/rss", "http://good.example/rss"})
        page += std::string("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"T\" "
                            "href=\"") +
                href + "\"/>";
    desktop.clipboard = page + "</head></html>";
    dialog.answers = {[](feed_form&) { return true; }};
    ASSERT_NE(discovery.from_clipboard(), nullptr);
    EXPECT_EQ(chooser.shown, 0u) << "one link is left: no choice to make";
    EXPECT_EQ(dialog.shown.at(0).address, "http://good.example/rss");
}

} // namespace
