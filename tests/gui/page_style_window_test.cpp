// The style sheet chosen in the settings applies to the feed pages in the real web engine,
// whatever the template, from wherever the file lies.

#include "app/main_form.h"
#include "content/file_names.h"
#include "gui_waits.h"
#include "session/session.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using gui_test::evaluate;
using gui_test::wait_for;

class PageStyleWindow : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    test_support::temp_dir home;
    test_support::temp_dir elsewhere; // the sheet's own directory, outside the program's
};

TEST_F(PageStyleWindow, TheChosenSheetsRulesApplyOnEveryTemplatesPages) {
    const std::string sheet = elsewhere.file("mine.css");
    test_support::write_bytes(sheet, "body { color: rgb(1, 2, 3); }\n"
                                     "body { border-top: 7px solid; }\n");
    const std::string address = "http://127.0.0.1:1/feed.xml";
    test_support::write_bytes(
        home.file("feeds.opml"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head/><body>"
        "<outline title=\"Styled\" type=\"rss\" xmlUrl=\"" +
            address + "\"/></body></opml>");
    std::filesystem::create_directories(home.file("rss"));
    test_support::write_bytes(home.file("rss/" + orvik::document_file_name(address)),
                              "<rss version=\"2.0\"><channel><title>Styled</title><item>"
                              "<title>One</title><description>Body</description></item>"
                              "</channel></rss>");
    const std::string templates = ORVIK_SOURCE_DIR "/resources/templates/";
    for (const std::string& chosen :
         {std::string(), templates + "dark.xml", templates + "compact.xml"}) {
        SCOPED_TRACE(chosen.empty() ? "built-in" : chosen);
        std::filesystem::remove_all(home.file("html"));
        test_support::write_bytes(
            home.file("settings.xml"),
            "<settings><styles enabled=\"true\" file=\"" + sheet + "\"/><templates enabled=\"" +
                (chosen.empty() ? "false" : "true") + "\" file=\"" + chosen + "\"/></settings>");
        orvik::session program(orvik::find_program_dir());
        orvik::TMainForm form(program, {});
        form.show();
        form.feed_tree().select(form.feed_tree().node_at(0));
        auto& view = *form.main_view();
        ASSERT_TRUE(wait_for([&] {
            return evaluate(view, "document.body ? document.body.innerText : ''")
                .toString()
                .contains("Body");
        }));
        // Over the template's own colour, where it has one.
        EXPECT_EQ(evaluate(view, "getComputedStyle(document.body).color").toString().toStdString(),
                  "rgb(1, 2, 3)");
        EXPECT_EQ(evaluate(view, "getComputedStyle(document.body).borderTopWidth")
                      .toString()
                      .toStdString(),
                  "7px");
        form.close_with_alt_held();
    }
}

} // namespace
