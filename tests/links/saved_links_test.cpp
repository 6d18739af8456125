// The saved links over the real tree layer and list file, downloaded by the real workers
// from a server on 127.0.0.1.

#include "content/ansi.h"
#include "feeds/feed_node.h"
#include "links/saved_links.h"
#include "local_servers.h"
#include "platform/list_view.h"
#include "platform/manual_dispatcher.h"
#include "platform_fakes.h"
#include "session/session.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace orvik;
using test_support::read_bytes;

namespace {

// Joins a real session, tree and links object to a fake desktop and a dispatcher that the test
// runs by hand. The links object works on the session's own list, so a test can act through links
// and check the tree, the list's modified flag and the file on disk. Addresses to be opened are
// recorded in opened instead of being shown.
class SavedLinks : public ::testing::Test {
protected:
    SavedLinks() : program(home.path().string()), links(parts()) {
        program.connect_downloads(dispatcher, nullptr);
        // The list saves to the same path that saved_file reads, inside the test's own folder.
        program.link_list.set_file_name(home.file("links.opml"));
    }
    // Runs before any member is destroyed, so the workers stop while the tree and dispatcher still
    // exist. Pumping during the shutdown lets work they have already posted be carried out. The
    // list must then let go of the tree, because the tree is declared after the session and is
    // destroyed before it.
    ~SavedLinks() override {
        program.pool.shut_down(std::chrono::seconds(10), [this] { dispatcher.pump(); });
        program.link_list.attach(nullptr);
    }
    // Called while links is being constructed, so it may use just the members declared before
    // links.
    links_parts parts() {
        links_parts made;
        made.link_list = &program.link_list;
        made.tree = &tree;
        made.desktop = &desktop;
        made.pool = program.pool.pool_ref();
        made.paths = program.paths();
        made.open = [this](const std::string& address, const std::string& caption) {
            opened.push_back({address, caption});
        };
        return made;
    }
    std::string saved_file() const { return read_bytes(home.file("links.opml")); }
    std::vector<std::string> captions() const {
        std::vector<std::string> texts;
        tree.for_each([&](platform::tree_node& node) { texts.push_back(node.text()); });
        return texts;
    }
    // Runs the dispatcher until the downloads are over or 20 seconds have passed. An idle pool is
    // not enough: a node can still be marked queued or downloading until its result has been
    // delivered, so the tree's states are checked too.
    bool wait_for_downloads() {
        return dispatcher.run_until(
            [&] {
                // Made anew for each check and released at its end, so the pool is not held
                // between checks.
                proxy_lock_ptr<thread_pool> pool(program.pool.pool_ref());
                bool busy = false;
                tree.for_each([&](platform::tree_node& node) {
                    const auto state = feed_state_of(node);
                    busy = busy || state == feed_state::queued || state == feed_state::downloading;
                });
                return pool->all_finished() && pool->queue_empty() && !busy;
            },
            std::chrono::seconds(20));
    }

    // The order matters: links is built from program, tree and desktop, so it has to stay after
    // them.
    test_support::temp_dir home;
    session program;
    platform::tree_view tree;
    test_support::fake_desktop desktop;
    platform::manual_dispatcher dispatcher;
    std::vector<std::pair<std::string, std::string>> opened;
    saved_links links;
};

TEST_F(SavedLinks, SavesTheOneSelectedNewsItemEscapedAndShowsItDecoded) {
    platform::list_view news;
    // The data is an item number counted from 1 into the table below. Row 1 holds 2 and means "Tom
    // & <Jerry>", while row 2 holds 7 and has no entry in a table of two.
    for (const int number : {1, 2, 7})
        news.add().set_data(number);
    const std::vector<std::pair<std::string, std::string>> table = {
        {"http://a/1", "One"}, {"http://a/2?x=1&y=2", "Tom & <Jerry>"}};

    EXPECT_FALSE(links.save_news_item(news, table)) << "nothing selected";
    news.select(&news[0]);
    // Adds to the selection instead of replacing it, which makes two selected rows.
    news[1].set_selected(true);
    EXPECT_FALSE(links.save_news_item(news, table)) << "two selected";
    news.select(&news[2]);
    EXPECT_FALSE(links.save_news_item(news, table)) << "item outside the link table";
    // None of the three refusals may have written the list's file.
    EXPECT_FALSE(std::filesystem::exists(home.file("links.opml")));

    news.select(&news[1]);
    ASSERT_TRUE(links.save_news_item(news, table));
    ASSERT_TRUE(links.save_news_item(news, table));
    EXPECT_EQ(captions(), (std::vector<std::string>{"Tom & <Jerry>", "Tom & <Jerry>"}))
        << "the same link saved twice is two links";
    // The record keeps title and address escaped, while the tree's captions above are decoded.
    const feed_t& record = *record_of(*tree.first());
    EXPECT_EQ(record.title.value(), "Tom &amp; &lt;Jerry&gt;");
    EXPECT_EQ(record.xmlUrl.value(), "http://a/2?x=1&amp;y=2");
    EXPECT_FALSE(program.link_list.modified()) << "saved at once";
    // The file holds the address escaped once; escaping the stored value again would give
    // &amp;amp; here.
    EXPECT_NE(saved_file().find("xmlUrl=\"http://a/2?x=1&amp;y=2\""), std::string::npos);
}

TEST_F(SavedLinks, TakesOnlyHttpAndHttpsAddressesFromDropsAndTheClipboard) {
    // Each address stands with whether it is taken. Spaces and line ends around it are dropped and
    // the scheme may be in capitals; an address without a host, with a space inside or without a
    // scheme is refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://example.org/a&b", true}, {"  HTTPS://example.org/x\n", true},
        {"file:///etc/passwd", false},    {"javascript:alert(1)", false},
        {"ftp://example.org/", false},    {"http://", false},
        {"http://two words", false},      {"example.org", false},
    };
    for (const auto& [text, taken] : cases) {
        desktop.messages.clear();
        EXPECT_EQ(links.add_link(text), taken) << text;
        // A refusal gives exactly one message and a taken link none; the messages are cleared in
        // each round so that the counts do not add up.
        EXPECT_EQ(desktop.messages.size(), taken ? 0u : 1u) << text;
    }
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"http://example.org/a&b", "HTTPS://example.org/x"}));
    EXPECT_EQ(record_of(*tree.first())->xmlUrl.value(), "http://example.org/a&amp;b");

    desktop.messages.clear();
    desktop.clipboard = "";
    EXPECT_FALSE(links.paste());
    EXPECT_TRUE(desktop.messages.empty()) << "an empty clipboard says nothing";
    desktop.clipboard = "not an address";
    EXPECT_FALSE(links.paste());
    EXPECT_EQ(desktop.messages.size(), 1u);
    desktop.clipboard = "https://example.org/pasted";
    EXPECT_TRUE(links.paste());
    // Two links from the table and the pasted one.
    EXPECT_EQ(tree.size(), 3u);
    EXPECT_NE(saved_file().find("https://example.org/pasted"), std::string::npos);
}

TEST_F(SavedLinks, DeletesClearsCopiesAndOpensWithTheirFiles) {
    links.save_link("A", "http://a/1");
    links.save_link("B & C", "http://b/2?p=1&q=2");
    // The two files a downloaded link can have are written by hand for the first link, and the
    // second gets none, as if it had never been downloaded.
    const std::string page = program.paths().page_path("http://a/1");
    const std::string document = program.paths().document_path("http://a/1");
    test_support::write_bytes(page, "<html>a</html>");
    test_support::write_bytes(document, "<html>a</html>");

    links.copy_all();
    EXPECT_EQ(desktop.clipboard, "http://a/1\nhttp://b/2?p=1&amp;q=2\n");
    tree.select(tree.top(1));
    links.copy_selected();
    EXPECT_EQ(desktop.clipboard, "http://b/2?p=1&amp;q=2");
    links.open_selected();
    links.open_all();
    links.show_all_files();
    // The first entry is from open_selected, the next two from open_all in tree order, and the
    // last from show_all_files, which gives a local file instead of an address. Addresses are
    // handed over decoded.
    EXPECT_EQ(opened,
              (std::vector<std::pair<std::string, std::string>>{{"http://b/2?p=1&q=2", "B & C"},
                                                                {"http://a/1", "A"},
                                                                {"http://b/2?p=1&q=2", "B & C"},
                                                                {page, "A"}}))
        << "a link never downloaded has no file to show";

    tree.select(tree.first());
    links.delete_selected();
    EXPECT_EQ(captions(), (std::vector<std::string>{"B & C"}));
    // Deleting a link removes both of its files along with its entry in the list.
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_FALSE(std::filesystem::exists(document));
    EXPECT_EQ(saved_file().find("http://a/1"), std::string::npos);

    // Answers just the first question with cancel, so that call leaves the list alone; the second
    // call goes through.
    desktop.message_answers = {platform::message_result::cancel};
    EXPECT_FALSE(links.clear());
    EXPECT_EQ(tree.size(), 1u);
    EXPECT_TRUE(links.clear());
    EXPECT_TRUE(tree.empty());
    // The file is saved again after clearing and holds no outline element.
    EXPECT_EQ(saved_file().find("outline"), std::string::npos);
}

TEST_F(SavedLinks, LinksWhoseAddressesGiveOneFileNameKeepFilesOfTheirOwn) {
    // Going by the address alone, both of these lead to the same file name, so the path has to be
    // asked for by record to tell them apart.
    links.save_link("Query", "http://a/1?x");
    links.save_link("Slash", "http://a/1/x");
    const feed_t& query = *record_of(*tree.top(0));
    const feed_t& slash = *record_of(*tree.top(1));
    // Stops the test when the paths are equal, since the second link's files would then overwrite
    // the first's and the rest would prove nothing.
    ASSERT_NE(program.paths().page_path(query), program.paths().page_path(slash));
    EXPECT_EQ(program.paths().page_path(query), program.paths().page_path("http://a/1?x"))
        << "the first keeps the name it always had";
    // Each file holds its link's title, so a later read shows whose file it is.
    for (const feed_t* link : {&query, &slash}) {
        test_support::write_bytes(program.paths().page_path(*link), link->title.value());
        test_support::write_bytes(program.paths().document_path(*link), link->title.value());
    }
    tree.select(tree.top(0));
    links.show_file();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(read_bytes(opened[0].first), "Query");

    // Only the files of the removed link may go; both files of the other must survive with their
    // content.
    links.delete_selected();
    ASSERT_EQ(captions(), (std::vector<std::string>{"Slash"}));
    // Fetched from the tree again, as the first node is now the remaining link.
    const feed_t& left = *record_of(*tree.first());
    EXPECT_EQ(read_bytes(program.paths().page_path(left)), "Slash");
    EXPECT_EQ(read_bytes(program.paths().document_path(left)), "Slash");
}

TEST_F(SavedLinks, ExportsWithoutCountingAsSavedAndReopens) {
    links.save_link("A", "http://a/1");
    // save_link has just saved the list, so the unsaved state is set by hand to show that
    // exporting leaves it as it was.
    program.link_list.set_modified();
    const std::string exported = home.file("exported.opml");
    ASSERT_TRUE(links.export_to(exported));
    EXPECT_TRUE(program.link_list.modified()) << "exporting is not saving";
    // The list also keeps its own file name, so later saves do not go to the exported copy.
    EXPECT_EQ(program.link_list.file_name(), home.file("links.opml"));

    // Added after the export, so it is missing from the exported file and must disappear from the
    // tree when that file is opened.
    links.save_link("B", "http://b/2");
    ASSERT_TRUE(links.open_file(exported));
    EXPECT_EQ(captions(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(tree.selected(), tree.first());
    EXPECT_NE(saved_file().find("http://b/2"), std::string::npos)
        << "the links before were saved first";
}

TEST_F(SavedLinks, ReportsFilesThatCannotBeReadOrWrittenAndKeepsTheLinks) {
    links.save_link("A", "http://a/1");
    // Ends in the middle of an attribute, so it exists but cannot be read as a list; the next file
    // does not exist at all. Each gives one message and leaves the tree untouched.
    test_support::write_bytes(home.file("broken.opml"), "<opml><body><outline title=\"x");
    EXPECT_FALSE(links.open_file(home.file("broken.opml")));
    EXPECT_FALSE(links.open_file(home.file("missing.opml")));
    EXPECT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(captions(), (std::vector<std::string>{"A"}));

    desktop.messages.clear();
    EXPECT_FALSE(links.export_to(home.file("no/such/dir/out.opml")));
    EXPECT_EQ(desktop.messages.size(), 1u);

    // The list's own file cannot be written: the new link stays and counts as unsaved.
    program.link_list.set_file_name(home.file("no/such/dir/links.opml"));
    desktop.messages.clear();
    links.save_link("B", "http://b/2");
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(tree.size(), 2u);
    EXPECT_TRUE(program.link_list.modified());
}

TEST_F(SavedLinks, DownloadsEveryLinkForReadingWithTheServerGone) {
    // Held by pointer so that the server can be destroyed in the middle of the test.
    auto server = std::make_unique<net_test::local_server>();
    std::string body = "<html><head><title>Story</title></head><body><p>Offline text</p>"
                       "<a href=\"/next.html\">next</a></body></html>";
    bool failing = false;
    server->routes().Get("/story.html", [&](const httplib::Request&, httplib::Response& response) {
        if (failing)
            response.status = 500;
        else
            response.set_content(body, "text/html");
    });
    server->start();
    const std::string address = server->url("/story.html");
    // The stored page must contain this text: its link to /next.html has to be completed with the
    // server's address.
    const std::string origin = "href=\"" + server->url("/");
    links.save_link("Story", address);
    // The server has no route for this address, so one download of the run fails beside the one
    // that succeeds.
    links.save_link("Gone", server->url("/missing.html"));

    links.download_all();
    ASSERT_TRUE(wait_for_downloads());
    EXPECT_EQ(feed_state_of(*tree.first()), feed_state::new_items)
        << record_of(*tree.first())->status;
    const std::string page = program.paths().page_path(address);
    ASSERT_TRUE(std::filesystem::exists(page));
    EXPECT_TRUE(program.link_list.modified()) << "the records changed: the run's end saves them";

    // A later download that fails keeps the earlier copy.
    failing = true;
    tree.select(tree.first());
    links.download_selected();
    ASSERT_TRUE(wait_for_downloads());
    EXPECT_EQ(feed_state_of(*tree.first()), feed_state::failed);

    // With the server gone, the text read below can come only from the stored file.
    server.reset();
    // Empties the record so that the single entry checked next is the one from show_file.
    opened.clear();
    links.show_file();
    ASSERT_EQ(opened.size(), 1u);
    const std::string stored = read_bytes(opened[0].first);
    EXPECT_NE(stored.find("Offline text"), std::string::npos);
    EXPECT_NE(stored.find(origin), std::string::npos) << "links of the saved page are absolute:\n"
                                                      << stored;
}

} // namespace
