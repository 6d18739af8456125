// The web view over the real web engine, offscreen.

#include "gui_waits.h"
#include "local_hosts_only.h"
#include "platform/qt/qt_web_view.h"
#include "test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <thread>

namespace {

// Answers the view's navigation callbacks and keeps each address in order of arrival, so a test
// can act on the view and then wait for a list to grow or read its last entry. The fixture
// registers one recorder before a test starts. Loads finish while the event loop runs, not when
// navigate returns, so the tests note the size of a list first and wait until it is larger.
// Addresses starting with feed: are refused here and all others are let through.
class recorder final : public platform::web_view_handler {
public:
    bool before_navigate(platform::web_view&, const std::string& address) override {
        // Recorded before the decision, so a refused address is in the list as well; the feed link
        // test waits for exactly that.
        requested.push_back(address);
        return address.rfind("feed:", 0) != 0;
    }
    void navigate_complete(platform::web_view&, const std::string& address) override {
        completed.push_back(address);
    }
    void navigate_error(platform::web_view&, const std::string& address) override {
        failed.push_back(address);
    }
    std::vector<std::string> requested, completed, failed;
};

using gui_test::evaluate;
using gui_test::wait_for;

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.set_handler(&events);
        view.resize(800, 600);
        view.show();
    }
    // Opens html as a real file and returns once one more load has completed. A failed ASSERT
    // leaves only this function, so the calling test carries on after it.
    void load_file(const std::string& name, const std::string& html) {
        const auto path = dir.file(name);
        test_support::write_bytes(path, html);
        // Taken before navigate, so a load completed earlier cannot end the wait: with one page
        // already shown this is 1 and the wait needs 2.
        const size_t before = events.completed.size();
        view.navigate(path);
        ASSERT_TRUE(wait_for([&] { return events.completed.size() > before; }));
    }

    // Members are destroyed in reverse order, so the view goes before the recorder it was given as
    // handler and before the folder its pages came from.
    test_support::temp_dir dir;
    recorder events;
    platform::qt::qt_web_view view;
};

TEST_F(WebViewTest, FeedPagesRunWithoutJavaScriptAndFeedLinksAreOffered) {
    load_file("page.html", "<html><head><title>Feed</title></head><body>"
                           "<script>document.title='script ran';</script>"
                           "<a id=l href=\"feed://12\">feed</a></body></html>");
    // The page's own script would have changed the title to "script ran". Scripts passed to
    // evaluate still give answers on the same page.
    EXPECT_EQ(evaluate(view, "document.title").toString(), "Feed");
    EXPECT_NE(view.location().find("page.html"), std::string::npos);

    evaluate(view, "document.getElementById('l').click()");
    ASSERT_TRUE(wait_for([&] { return events.requested.back() == "feed://12"; }))
        << events.requested.back() << " " << events.requested.size();
    // Lets pending events run first, so that a page change started by the click could show in the
    // address.
    QCoreApplication::processEvents();
    EXPECT_NE(view.location().find("page.html"), std::string::npos); // cancelled, page stays
}

TEST_F(WebViewTest, AnchorsOfTheBuiltInTemplateScrollIntoView) {
    std::string page = "<html><body>";
    for (int i = 1; i <= 40; ++i)
        page += "<a name=\"#item" + std::to_string(i) + "\"></a><h3>Item " + std::to_string(i) +
                "</h3><p style=\"height:300px\">text</p>";
    load_file("items.html", page + "</body></html>");
    view.scroll_to_anchor("#item30");
    // Items 1 to 29 stand above the anchor with at least 29 * 300 = 8700 pixels, so a position
    // past 5000 is reached only by a jump far down the page.
    EXPECT_TRUE(wait_for([&] { return evaluate(view, "window.scrollY").toDouble() > 5000; }));

    const size_t loads = events.completed.size();
    // The first # starts the fragment and the second belongs to the anchor's name, which the page
    // writes as "#item2". One paragraph of 300 pixels stands above it, hence the range from 0 to
    // 1000 below.
    view.set_document_url(view.location() + "##item2");
    EXPECT_TRUE(wait_for([&] {
        const double y = evaluate(view, "window.scrollY").toDouble();
        return y > 0 && y < 1000;
    }));
    EXPECT_EQ(events.completed.size(), loads); // no reload
}

TEST_F(WebViewTest, AGeneratedFeedPageShowsItsItemsAndJumpsToEach) {
    // A page exactly as the page generator writes it with the built-in template.
    const std::string page = test_support::read_bytes(
        test_support::data_file("page-rss20-utf8-entities-blank-targets.expected.html"));
    // A window this low makes the visibility check below meaningful; in a tall one the items could
    // be in view without any scrolling.
    view.resize(500, 120);
    load_file("feed.html", page);
    // innerText is the text as displayed, so entities must already be decoded in it.
    const QString text = evaluate(view, "document.body.innerText").toString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Новости & заметки"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Открыт новый «мост»"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Fish & chips")) << text.toStdString();
    // The order makes the page scroll up as well as down: item 1 comes after item 3, then item 2
    // after item 1.
    for (const char* anchor : {"#item3", "#item1", "#item2"}) {
        view.scroll_to_anchor(anchor);
        const QString visible =
            QString("(function(){var r=document.getElementsByName('%1')[0].getBoundingClientRect();"
                    "return r.top >= -1 && r.top < window.innerHeight;})()")
                .arg(anchor);
        // The anchor's top edge is measured from the top of the window. It may lie one pixel above
        // it but must be less than the window's height below it.
        EXPECT_TRUE(wait_for([&] { return evaluate(view, visible).toBool(); })) << anchor;
    }
}

TEST_F(WebViewTest, WrittenHtmlAboveTwoMegabytesIsShown) {
    std::string html = "<html><body>";
    // Ends at the first size of at least 2300 * 1024 = 2,355,200 bytes, which is over 2 MiB
    // (2,097,152). Qt WebEngine's setHtml does not display content larger than 2 MB, so a page of
    // this size needs another way in.
    while (html.size() < 2300 * 1024)
        html += "<p>A search result line with a few words in it.</p>\n";
    // The marker is the last element, so finding it shows that the page arrived to its end and was
    // not cut.
    html += "<p id=end>end</p></body></html>";
    view.set_scratch_dir(QString::fromStdString(dir.path().string()));
    const size_t before = events.completed.size();
    view.write_html(html);
    ASSERT_TRUE(wait_for([&] { return events.completed.size() > before; }, 90000));
    EXPECT_EQ(evaluate(view, "document.getElementById('end').textContent").toString(), "end");
}

TEST_F(WebViewTest, ARequestForAHostOutsideTheMachineIsBlockedAndNamed) {
    load_file("stray.html", "<html><body><img src=\"http://stray.invalid/dot.png\">"
                            "<img src=\"http://127.0.0.1:9/dot.png\"></body></html>");
    std::vector<std::string> strays;
    EXPECT_TRUE(wait_for([&] {
        for (std::string& stray : gui_test::local_hosts().take_strays())
            strays.push_back(std::move(stray));
        return !strays.empty();
    }));
    wait_for([] { return false; }, 300);
    for (std::string& stray : gui_test::local_hosts().take_strays())
        strays.push_back(std::move(stray));
    ASSERT_EQ(strays.size(), 1u);
    EXPECT_NE(strays[0].find("ARequestForAHostOutsideTheMachineIsBlockedAndNamed: "
                             "http://stray.invalid/dot.png"),
              std::string::npos)
        << strays[0];
}

TEST_F(WebViewTest, AnOfflineViewSendsNoRequest) {
    httplib::Server server;
    // The handlers run on the server's threads while the test reads the counts on its own, hence
    // the atomics.
    std::atomic<int> page_requests{0}, image_requests{0};
    server.Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++page_requests;
        response.set_content("<html><body>online</body></html>", "text/html");
    });
    server.Get("/dot.svg", [&](const httplib::Request&, httplib::Response& response) {
        ++image_requests;
        response.set_content(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" height=\"2\"></svg>",
            "image/svg+xml");
    });
    // The port is bound and known before the serving thread starts, so the address can be built
    // without waiting for that thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind returns only after stop(), and destroying a thread that was not joined
    // ends the program. The checks in this body are therefore EXPECTs: after a failure the test
    // still reaches stop and join.
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    // Images carried in the page itself need no network and still show offline.
    const std::string feed_page =
        "<html><body><p>item</p><img id=i src=\"" + address + "dot.svg\"><img src=\"" + address +
        "dot.svg?2\"><img id=d src=\"data:image/svg+xml,<svg "
        "xmlns='http://www.w3.org/2000/svg' width='5' height='2'></svg>\"></body></html>";
    // naturalWidth is 0 until an image has loaded. The server's image is 3 wide and the embedded
    // one 5, so the two cannot be confused.
    const QString image_shown = "document.getElementById('i').naturalWidth";
    const QString data_image_shown = "document.getElementById('d').naturalWidth";

    view.set_offline(true);
    EXPECT_TRUE(view.offline());
    view.navigate(address);
    // A load refused for being offline is reported as a navigation error; the list was empty until
    // then.
    EXPECT_TRUE(wait_for([&] { return !events.failed.empty(); }));
    load_file("offline.html", feed_page);
    // The condition never holds, so the wait uses up its whole limit of 300 and gives a stray
    // request time to reach the server before the zeros are checked.
    wait_for([] { return false; }, 300);
    EXPECT_EQ(page_requests, 0);
    EXPECT_EQ(image_requests, 0);
    EXPECT_EQ(evaluate(view, image_shown).toInt(), 0);
    EXPECT_TRUE(wait_for([&] { return evaluate(view, data_image_shown).toInt() == 5; }));

    // Back online, the page shown gets its images without a reload.
    view.set_offline(false);
    EXPECT_TRUE(wait_for([&] { return evaluate(view, image_shown).toInt() == 3; }));
    // The page names dot.svg and dot.svg?2. The query makes them two addresses but is no part of
    // the path the server matches, so both count in the same handler.
    EXPECT_EQ(image_requests, 2);
    const size_t before = events.completed.size();
    view.navigate(address);
    EXPECT_TRUE(wait_for([&] { return events.completed.size() > before; }));
    // Just the load made online counts; the offline attempt at the same address added nothing.
    EXPECT_EQ(page_requests, 1);
    // Stopping comes first, because join waits for the listening call to return.
    server.stop();
    serving.join();
}

// The five levels are 0 to 4. After 9 the level is 4, and after -1 it is 0 rather than the 4 from
// before, so a value out of range moves to the nearest end and is not just ignored.
TEST_F(WebViewTest, ZoomLevelsAreClampedToFive) {
    view.set_zoom_level(4);
    EXPECT_EQ(view.zoom_level(), 4);
    EXPECT_GT(view.zoomFactor(), 1.0);
    view.set_zoom_level(9);
    EXPECT_EQ(view.zoom_level(), 4);
    view.set_zoom_level(-1);
    EXPECT_EQ(view.zoom_level(), 0);
    EXPECT_LT(view.zoomFactor(), 1.0);
}

TEST_F(WebViewTest, SelectionComesAsTextOrHtml) {
    load_file("sel.html", "<html><body><p id=p><b>bold</b> words</p></body></html>");
    // selectNodeContents takes what is inside the paragraph and not the paragraph itself, so the
    // HTML expected below has no p tags.
    evaluate(view,
             "var r=document.createRange();r.selectNodeContents(document.getElementById('p'));"
             "window.getSelection().removeAllRanges();window.getSelection().addRange(r);");
    std::string html, text;
    // The answers may come after the calls have returned, so both strings are waited for before
    // they are compared. The first argument chooses HTML (true) or plain text (false).
    view.selection(true, [&](const std::string& s) { html = s; });
    view.selection(false, [&](const std::string& s) { text = s; });
    EXPECT_TRUE(wait_for([&] { return !html.empty() && !text.empty(); }));
    EXPECT_EQ(html, "<b>bold</b> words");
    EXPECT_EQ(text, "bold words");
}

} // namespace

TEST_F(WebViewTest, AFeedPageNeverNavigatesByItselfButTheProgramsLoadsFollowRedirects) {
    httplib::Server server;
    std::atomic<int> lure_requests{0};
    server.Get("/lure", [&](const httplib::Request&, httplib::Response& response) {
        ++lure_requests;
        response.set_content("<html><body>attacker</body></html>", "text/html");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/target");
    });
    server.Get("/target", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>target</body></html>", "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string address = "http://127.0.0.1:" + std::to_string(port);

    // A delay of 0 makes the page ask for /lure as soon as it is loaded, so one request there
    // would show that the page moved by itself.
    const std::string refresh =
        "<meta http-equiv=\"refresh\" content=\"0;url=" + address + "/lure\">";
    load_file("refresh.html", "<html><head>" + refresh + "</head><body>item</body></html>");
    const std::string feed_page = view.location();
    // Nothing is expected to happen, so the wait runs to its full limit before the count and the
    // address are checked.
    wait_for([] { return false; }, 1500);
    EXPECT_EQ(lure_requests, 0);
    EXPECT_EQ(view.location(), feed_page);
    view.write_html("<html><body><p>selected items</p>" + refresh + "</body></html>", "");
    // Until the written page is in place the address is still that of refresh.html, so the checks
    // below have to wait for the data: address.
    ASSERT_TRUE(wait_for([&] { return view.location().rfind("data:", 0) == 0; }));
    wait_for([] { return false; }, 1500);
    EXPECT_EQ(lure_requests, 0);
    EXPECT_EQ(view.location().rfind("data:", 0), 0u) << view.location();

    // The program's own load of a web page follows the server's redirect.
    view.navigate(address + "/moved");
    EXPECT_TRUE(wait_for([&] { return view.location() == address + "/target"; }))
        << view.location();
    // Two empty addresses would also have passed the earlier comparison with feed_page.
    EXPECT_FALSE(feed_page.empty());
    server.stop();
    serving.join();
}

namespace {

// Leaves separators out, so the expected list names just the items and a moved separator does not
// fail the test.
QStringList captions_of(const QMenu& menu) {
    QStringList captions;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            captions << action->text();
    return captions;
}

// Compares the whole caption and gives the first match, or null when there is none.
QAction* item_of(const QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

TEST_F(WebViewTest, TheContextMenuIsTheProgramsOwnAndShowsThePageSource) {
    load_file("first.html", "<html><body>first</body></html>");
    // The second page gives the view a history with one step back and none forward, which decides
    // the enabled state of those two items below. The marker is an HTML comment, so it is never
    // part of the page's displayed text.
    load_file("second.html", "<html><body><!-- source-only-marker --><p>second</p></body></html>");

    // A right click in the page goes through the engine, which asks the view for its menu.
    QWidget* page_widget = view.focusProxy();
    ASSERT_NE(page_widget, nullptr);
    QTest::mouseClick(page_widget, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(wait_for([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    const QStringList expected = {"Назад",        "Вперед",
                                  "Обновить",     "Копировать",
                                  "Выделить все", "Сохранить страницу как...",
                                  "Печать...",    "Просмотр HTML-кода"};
    EXPECT_EQ(captions_of(*shown), expected);
    EXPECT_TRUE(item_of(*shown, "Назад")->isEnabled());
    EXPECT_FALSE(item_of(*shown, "Вперед")->isEnabled());
    EXPECT_FALSE(item_of(*shown, "Копировать")->isEnabled()) << "nothing is selected";
    shown->close();

    // The caller owns a menu made this way. Triggering its items directly tests their actions
    // without opening it.
    std::unique_ptr<QMenu> menu(view.make_context_menu());
    item_of(*menu, "Назад")->trigger();
    ASSERT_TRUE(wait_for([&] { return view.location().find("first.html") != std::string::npos; }));
    view.go_forward();
    ASSERT_TRUE(wait_for([&] { return view.location().find("second.html") != std::string::npos; }));

    menu.reset(view.make_context_menu());
    item_of(*menu, "Просмотр HTML-кода")->trigger();
    // It belongs to the view's window and goes with it.
    auto* source = view.findChild<platform::qt::qt_web_view*>("SourceView");
    ASSERT_NE(source, nullptr);
    // The view owns it as a child object, yet it appears as a window of its own.
    EXPECT_TRUE(source->isWindow());
    // The body is null until the source page has loaded, hence the test inside the script. The
    // marker in the displayed text shows that the source is presented as text and not rendered.
    EXPECT_TRUE(wait_for([&] {
        return evaluate(*source, "document.body ? document.body.innerText : ''")
            .toString()
            .contains("<!-- source-only-marker -->");
    })) << source->location();
}

} // namespace
