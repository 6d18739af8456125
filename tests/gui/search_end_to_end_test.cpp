// The search of the real program: asked for in its dialog, shown as a page in a new tab of
// the real web engine, and a result's feed link followed back to its feed in the tree.

#include "app/main_form.h"
#include "app/search_form.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "gui_waits.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Only arranges the answer, so call it before triggering the action that opens the dialog. The
// lambda keeps the query pointer, not a copy of the text, so the text must live until the dialog
// shows; the callers pass string literals.
void search_for(TMainForm& form, const char* query, bool new_only) {
    gui_test::when_modal_shows(&form, [query, new_only](QWidget& dialog) {
        // The reference form of the cast throws std::bad_cast if some other dialog shows, so a
        // wrong window can't be filled in by mistake.
        auto& search = dynamic_cast<TSearchForm&>(dialog);
        search.ComboBox1->setEditText(QString::fromUtf8(query));
        search.CheckBox2->setChecked(new_only);
        search.Button1->click();
    });
}

// Gives both the outline's xmlUrl and the name of the stored document. The two must come from the
// same string, or the program would not find a feed's file.
std::string address(const char* name) {
    return std::string("http://127.0.0.1:9/") + name + ".xml";
}

platform::qt::qt_web_view& qt_view(platform::web_view* view) {
    return *dynamic_cast<platform::qt::qt_web_view*>(view);
}

TEST(SearchEndToEnd, FoundItemsShowInATabAndTheirFeedLinkSelectsTheFeed) {
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    const std::string list = home.file("feeds.opml");
    std::string outlines;
    for (const char* name : {"alpha", "beta"})
        outlines +=
            std::string("<outline title=\"") + name + "\" xmlUrl=\"" + address(name) + "\"/>";
    // The declared encoding has no effect on this list: the names and addresses in it are plain
    // ASCII.
    test_support::write_bytes(list, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml "
                                    "version=\"1.0\"><head/><body>" +
                                        outlines + "</body></opml>\n");
    std::filesystem::create_directories(home.file("rss"));
    // The documents are put in place beforehand under the names document_file_name gives, so the
    // search has items to find without a download.
    test_support::write_bytes(
        home.file("rss/" + document_file_name(address("alpha"))),
        "<rss><channel><title>Alpha</title><item><title>Weather today</title></item>"
        "</channel></rss>");
    test_support::write_bytes(
        home.file("rss/" + document_file_name(address("beta"))),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><title>Beta</title><item>"
        "<title>Новости Linux</title><description>Ядро вышло</description></item>"
        "</channel></rss>");
    {
        // The inner block makes the form go before the session it refers to, and both before the
        // variable is unset and the directory removed.
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.resize(1000, 700);
        form.show();
        auto& tree = form.feed_tree();
        // Nodes follow the order of the outlines: 0 is alpha, 1 is beta.
        platform::tree_node* beta = tree.node_at(1);
        ASSERT_NE(beta, nullptr);

        // The query is in lower case and the title says "Linux", so a hit also shows that case is
        // ignored while the match-case box is left alone.
        search_for(form, "linux", false);
        form.action("SearchAction")->trigger();
        // No wait is needed here: the dialog is answered and the search has ended by the time
        // trigger() returns. Tab 0 was there before, so the results are tab 1.
        ASSERT_EQ(form.tab_count(), 2u);
        EXPECT_EQ(form.active_tab(), 1u);
        EXPECT_EQ(form.tab_caption(1).rfind(ansi("Поиск"), 0), 0u) << form.tab_caption(1);
        EXPECT_EQ(form.status_panel(0), ansi("Готово"));
        EXPECT_EQ(form.status_panel(1), ansi("Готово"));
        // The time taken differs from run to run, so only the start of the text is compared;
        // rfind(x, 0) == 0 is a prefix test.
        EXPECT_EQ(form.status_panel(2).rfind(ansi("Время: "), 0), 0u);
        EXPECT_FALSE(form.search_running());

        auto& results = qt_view(form.tab_view(1));
        // Yields the text of the first styled span, the marked match, in the spelling of the item
        // and not of the query. Until the page has loaded it yields an empty string, so it can be
        // polled.
        const QString marked = "(function(){var s=document.querySelector('span[style]');"
                               "return s ? s.innerText : '';})()";
        ASSERT_TRUE(gui_test::wait_for([&] {
            return gui_test::evaluate(results, marked).toString() == "Linux";
        })) << gui_test::evaluate(results, "document.body ? document.body.innerHTML : ''")
                   .toString()
                   .toStdString();
        const QString text = gui_test::evaluate(results, "document.body.innerText").toString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("Новости Linux")));
        EXPECT_FALSE(text.contains("Weather"));
        EXPECT_EQ(gui_test::evaluate(results, "document.querySelectorAll('a[href^=\"feed:\"]')"
                                              ".length")
                      .toInt(),
                  1);

        // With the selection cleared first, finding beta selected can only come from the click on
        // the link.
        tree.select(nullptr);
        gui_test::evaluate(results, "document.querySelector('a[href^=\"feed:\"]').click()");
        ASSERT_TRUE(gui_test::wait_for([&] { return tree.selected() == beta; }));

        // The numbered search writes its page and opens it in a tab of its own.
        search_for(form, "weather", false);
        form.action("SearchAction2")->trigger();
        const std::string page = program.paths().pages_dir() + "search.html";
        ASSERT_TRUE(std::filesystem::exists(page));
        EXPECT_NE(test_support::read_bytes(page).find("[1] Weather today"), std::string::npos);
        ASSERT_EQ(form.tab_count(), 3u);
        auto& numbered = qt_view(form.tab_view(2));
        EXPECT_TRUE(gui_test::wait_for([&] {
            return gui_test::evaluate(numbered, "document.body ? document.body.innerText : ''")
                .toString()
                .contains("[1] Weather today");
        }));
        form.close_with_alt_held();
    }
    ::unsetenv("ORVIK_HOME");
}

TEST(SearchEndToEnd, TheNextMatchesComeOnTheSameTabByTheirLink) {
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    const std::string list = home.file("feeds.opml");
    std::string outlines;
    for (const char* name : {"alpha", "beta"})
        outlines +=
            std::string("<outline title=\"") + name + "\" xmlUrl=\"" + address(name) + "\"/>";
    test_support::write_bytes(list, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml "
                                    "version=\"1.0\"><head/><body>" +
                                        outlines + "</body></opml>\n");
    std::filesystem::create_directories(home.file("rss"));
    for (const char* name : {"alpha", "beta"})
        test_support::write_bytes(home.file("rss/" + document_file_name(address(name))),
                                  std::string("<rss><channel><title>") + name +
                                      "</title><item><title>Story of " + name +
                                      "</title></item></channel></rss>");
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.resize(1000, 700);
        form.show();
        gui_test::when_modal_shows(&form, [](QWidget& dialog) {
            auto& search = dynamic_cast<TSearchForm&>(dialog);
            search.ComboBox1->setEditText("story");
            search.PageSizeEdit->setValue(1);
            search.Button1->click();
        });
        form.action("SearchAction")->trigger();
        ASSERT_EQ(form.tab_count(), 2u);
        auto& results = qt_view(form.tab_view(1));
        const auto body = [&] {
            return gui_test::evaluate(results, "document.body ? document.body.innerText : ''")
                .toString();
        };
        ASSERT_TRUE(gui_test::wait_for([&] { return body().contains("Story of alpha"); }))
            << body().toStdString();
        EXPECT_FALSE(body().contains("Story of beta"));
        EXPECT_TRUE(body().contains(QString::fromUtf8("Ещё совпадений: 1.")));

        gui_test::evaluate(results, "document.querySelector('a[href=\"feed://next\"]').click()");
        ASSERT_TRUE(gui_test::wait_for([&] { return body().contains("Story of beta"); }))
            << body().toStdString();
        EXPECT_FALSE(body().contains("Story of alpha"));
        EXPECT_EQ(form.tab_count(), 2u) << "the same tab";
        EXPECT_EQ(form.active_tab(), 1u);
        form.close_with_alt_held();
    }
    ::unsetenv("ORVIK_HOME");
}

} // namespace
