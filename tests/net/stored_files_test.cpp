// Real downloads of feeds whose addresses make awkward file names: very long ones, and
// several that would all get one name. Each stores a document and a page of its own.

#include "download_harness.h"
#include "local_servers.h"

#include "feeds/feed_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using net_test::download_harness;
using net_test::local_server;
using orvik::ansi;
namespace image = orvik::tree_image;

namespace {

// A local server answers with small RSS documents whose titles tell which request they belong to,
// and two workers download them into the harness's directories. The tests then ask the program's
// own path functions where a feed's document and page lie, and look for the expected title there.
// Finding another feed's title, or none, shows that a file was shared or not written. One test
// goes through name sizes around a limit, the other through addresses that would collide.
const char* const feed_type = "application/rss+xml";

// The title goes in without escaping, so callers must pass text that is valid inside an XML
// element.
std::string rss(const std::string& title) {
    return "<?xml version=\"1.0\"?><rss><channel><title>" + title +
           "</title><item><title>item</title></item></channel></rss>";
}

class stored_files_test : public ::testing::Test {
protected:
    download_harness harness{2};
    local_server server;

    std::string document_of(platform::tree_node* node) const {
        return harness.program.paths().document_path(download_harness::record(node));
    }
    std::string page_of(platform::tree_node* node) const {
        return harness.program.paths().page_path(download_harness::record(node));
    }
    std::string status(platform::tree_node* node) const {
        return download_harness::record(node).status;
    }
};

TEST_F(stored_files_test, LongAddressesStoreTheirDocumentAndPage) {
    server.routes().Get(
        R"(/long/(x+))", [](const httplib::Request& request, httplib::Response& response) {
            // The path's length becomes the title, so each size has its own and a file stored for
            // another size cannot pass for the right one.
            response.set_content(rss("Long " + std::to_string(request.path.size())), feed_type);
        });
    server.start();
    const std::string base = server.url("/long/");
    // The file name is the address without "http://", so these are the names' sizes.
    for (const size_t name_size : {239u, 240u, 245u, 250u, 251u, 600u}) {
        SCOPED_TRACE(name_size);
        const std::string address = base + std::string(name_size - (base.size() - 7), 'x');
        auto* node = harness.add_feed("Long", address);
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(node->image(), image::new_items) << status(node);
        // The server sees just the path: the 6 characters of "/long/" and the x's. In the same
        // example the address has 247 characters, and 247 - 28 + 6 gives 225.
        const std::string title = "Long " + std::to_string(address.size() - base.size() + 6);
        EXPECT_NE(test_support::read_bytes(document_of(node)).find(title), std::string::npos);
        EXPECT_NE(test_support::read_bytes(page_of(node)).find(title), std::string::npos);
    }
    for (const std::string& dir : {harness.feeds_dir, harness.pages_dir})
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // No temporary file may remain once the downloads are over.
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
            // The temporary suffix takes 11 characters, so within 255 a final name may have at
            // most 244. From size 245 on, the address can no longer serve as the name unchanged.
            EXPECT_LE(name.size() + std::string(".tmp-XXXXXX").size(), 255u) << name;
        }
}

TEST_F(stored_files_test, FeedsWhoseAddressesGiveOneNameStoreTheirOwnDocumentsAndPages) {
    // The title is captured by value because the handler runs after this call has returned. The
    // value of x in a query is appended, which makes "query1" of "/feed?x=1"; the other paths have
    // no query, so their titles stay as given.
    const auto answer = [this](const std::string& path, const std::string& title) {
        server.routes().Get(
            path, [title](const httplib::Request& request, httplib::Response& response) {
                response.set_content(rss(title + request.get_param_value("x")), feed_type);
            });
    };
    answer("/feed", "query");
    answer("/feed/x=1", "slash");
    answer("/feed;x=1", "semicolon");
    answer("/feed&x=1", "ampersand");
    // One address, two logins: each reader gets a feed of their own.
    server.routes().Get(
        "/private", [](const httplib::Request& request, httplib::Response& response) {
            const std::string login = request.get_header_value("Authorization");
            if (login.empty()) {
                response.status = 401;
                response.set_header("WWW-Authenticate", "Basic realm=\"feeds\"");
                return;
            }
            // One login gets the first title and any other login the second, so the stored title
            // shows whose request was answered.
            response.set_content(rss(login == "Basic YWxpY2U6YQ==" ? "alice" : "bob"), feed_type);
        });
    server.start();
    // The scheme is cut off so that a login can be put between it and the host.
    const std::string host = server.url("").substr(7);
    // The fourth address writes its ampersand as an XML entity while the route has the bare
    // character, so the entity must be resolved before the request is sent.
    const struct {
        std::string address;
        std::string title;
    } feeds[] = {
        {server.url("/feed?x=1"), "query1"},
        {server.url("/feed/x=1"), "slash"},
        {server.url("/feed;x=1"), "semicolon"},
        {server.url("/feed&amp;x=1"), "ampersand"},
        {"http://alice:a@" + host + "/private", "alice"},
        {"http://bob:b@" + host + "/private", "bob"},
    };
    std::vector<platform::tree_node*> nodes;
    // The whole list has to be in the tree before the names are settled, and the names must differ
    // before two workers start writing files.
    for (const auto& feed : feeds)
        nodes.push_back(harness.add_feed(feed.title, feed.address));
    orvik::settle_file_names(harness.tree); // as reading the list does
    ASSERT_TRUE(harness.download(nodes));

    std::set<std::string> documents, pages;
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(feeds[i].title);
        EXPECT_EQ(nodes[i]->image(), image::new_items) << status(nodes[i]);
        // The tags pin down the complete title in the document; in the page just its text is
        // looked for.
        const std::string wanted = "<title>" + feeds[i].title + "</title>";
        EXPECT_NE(test_support::read_bytes(document_of(nodes[i])).find(wanted), std::string::npos);
        EXPECT_NE(test_support::read_bytes(page_of(nodes[i])).find(feeds[i].title),
                  std::string::npos);
        documents.insert(document_of(nodes[i]));
        pages.insert(page_of(nodes[i]));
    }
    // A set drops duplicates, so six entries mean that no two feeds share a path.
    EXPECT_EQ(documents.size(), nodes.size());
    EXPECT_EQ(pages.size(), nodes.size());
    // Both logins left the address: one address now, two feeds.
    EXPECT_EQ(download_harness::record(nodes[4]).xmlUrl.value(),
              download_harness::record(nodes[5]).xmlUrl.value());
}

} // namespace
