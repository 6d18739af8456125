// A folder in the real window and web engine: its feeds' items together, newest first, in
// the news list and on the page, and a row picked brings its item into view.

#include "app/main_form.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "gui_waits.h"
#include "session/session.h"
#include "test_support.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

std::string address(const char* name) {
    return std::string("http://127.0.0.1:9/") + name + ".xml";
}

std::string dated_feed(const char* name, const std::vector<std::pair<int, int>>& items) {
    std::string text = std::string("<rss version=\"2.0\"><channel><title>") + name + "</title>";
    for (const auto& [story, day] : items)
        text += "<item><title>" + std::string(name) + " story " + std::to_string(story) +
                "</title><link>http://127.0.0.1:9/" + name + std::to_string(story) +
                "</link><description>" + std::string(40, 'x') + "<br>" + std::string(2000, ' ') +
                "</description><pubDate>" + (day < 10 ? "0" : "") + std::to_string(day) +
                " Dec 2026 10:00:00 GMT</pubDate></item>";
    return text + "</channel></rss>";
}

TEST(FolderViewWindow, AFolderShowsItsFeedsItemsTogetherInTheListAndOnThePage) {
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    const std::string list = home.file("feeds.opml");
    test_support::write_bytes(
        list, "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
              "<outline title=\"Folder\" expanded=\"true\"><outline title=\"alpha\" xmlUrl=\"" +
                  address("alpha") + "\"/><outline title=\"beta\" xmlUrl=\"" + address("beta") +
                  "\"/></outline></body></opml>");
    std::filesystem::create_directories(home.file("rss"));
    test_support::write_bytes(home.file("rss/" + document_file_name(address("alpha"))),
                              dated_feed("alpha", {{1, 9}, {2, 7}}));
    test_support::write_bytes(home.file("rss/" + document_file_name(address("beta"))),
                              dated_feed("beta", {{1, 8}, {2, 6}}));
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.set_selection_delay(0);
        form.resize(1000, 700);
        form.show();
        form.feed_tree().select(form.feed_tree().node_at(0));
        platform::list_view& rows = form.news_list();
        ASSERT_TRUE(gui_test::wait_for([&] { return rows.size() == 4; }));
        std::vector<std::string> captions;
        for (std::size_t i = 0; i < rows.size(); ++i)
            captions.push_back(rows[i].caption());
        EXPECT_EQ(captions, (std::vector<std::string>{"alpha story 1", "beta story 1",
                                                      "alpha story 2", "beta story 2"}));
        platform::qt::qt_web_view& view = *form.main_view();
        const QString order = "(function(){var a=document.querySelectorAll('a[name]');"
                              "var t=[];for(var i=0;i<a.length;++i)t.push(a[i].innerText);"
                              "return t.join('|');})()";
        ASSERT_TRUE(gui_test::wait_for([&] {
            return gui_test::evaluate(view, order).toString() ==
                   "alpha story 1|beta story 1|alpha story 2|beta story 2";
        })) << gui_test::evaluate(view, order).toString().toStdString();

        // The last row picked: its item comes into view.
        rows.select(&rows[3]);
        EXPECT_TRUE(gui_test::wait_for(
            [&] { return gui_test::evaluate(view, "window.scrollY").toInt() > 0; }));
        EXPECT_EQ(record_of(*form.feed_tree().node_at(2))->unread, 1) << "read in its own feed";
        EXPECT_EQ(record_of(*form.feed_tree().node_at(1))->unread, 2);
        form.close_with_alt_held();
    }
    ::unsetenv("ORVIK_HOME");
}

} // namespace
