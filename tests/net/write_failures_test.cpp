// Feeds downloaded from a server on 127.0.0.1 into directories that refuse the files: the
// feed fails saying which file could not be written and why, and the window is asked to
// show what there is instead of the page saying the feed is being updated.

#include "download_harness.h"
#include "local_servers.h"

#include "net/download_result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using net_test::download_harness;
using net_test::local_server;
using orvik::ansi;
namespace image = orvik::tree_image;
namespace fs = std::filesystem;

namespace {

const char* const feed_type = "application/rss+xml";
const char* const feed_text = "<?xml version=\"1.0\"?><rss><channel><title>Disk</title>"
                              "<item><title>item</title></item></channel></rss>";

// The errors are errno values. ENOSPC and EDQUOT share one reason, as do EACCES and EPERM, since
// the user can do the same about both. An error without a text of its own is shown by its name,
// and 0, which has no name, by its number.
TEST(WriteFailures, EachErrorHasAShortReasonOfItsOwn) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOSPC, "нет места на диске"},
        {EDQUOT, "нет места на диске"},
        {EACCES, "нет прав на запись"},
        {EPERM, "нет прав на запись"},
        {EROFS, "диск доступен только для чтения"},
        {ENOTDIR, "на месте папки файл"},
        {ENOENT, "папки нет"},
        {EIO, "ошибка ввода-вывода"},
        {ENXIO, "ошибка ENXIO"}, // any other: its name, never the locale's text
        {0, "ошибка 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::write_failure_reason(c.error), ansi(c.reason)) << c.error;
    // The second argument picks what the sentence is about: false for the downloaded document,
    // true for the page made from it.
    EXPECT_EQ(orvik::write_failure_status(ENOSPC, false),
              ansi("Не удалось записать документ: нет места на диске."));
    EXPECT_EQ(orvik::write_failure_status(EACCES, true),
              ansi("Не удалось записать страницу: нет прав на запись."));
}

class write_failures_test : public ::testing::Test {
protected:
    download_harness harness;
    local_server server;

    void SetUp() override {
        server.routes().Get("/feed", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(feed_text, feed_type);
        });
        server.start();
    }
    // Adds the feed and makes it the one on screen, which is what the stored_pages_shown checks
    // rely on. The worker threads share the pool, so displayed_node is set through the locking
    // pointer, a temporary that is gone by the end of the statement.
    platform::tree_node* displayed_feed() {
        auto* node = harness.add_feed("Disk", server.url("/feed"));
        orvik::proxy_lock_ptr<orvik::thread_pool>(harness.pool->pool_ref())->displayed_node = node;
        return node;
    }
    std::string status(platform::tree_node* node) const {
        return download_harness::record(node).status;
    }
};

TEST_F(write_failures_test, AFeedsDirectoryThatIsAFileFailsTheDocumentAndSaysSo) {
    fs::remove_all(harness.feeds_dir);
    // feeds_dir ends with a slash, which is cut off so that the path names a plain file where the
    // directory was. Opening a document below it then fails with ENOTDIR, even for root.
    test_support::write_bytes(harness.feeds_dir.substr(0, harness.feeds_dir.size() - 1), "x");
    auto* node = displayed_feed();
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::failed);
    EXPECT_EQ(status(node), ansi("Не удалось записать документ: на месте папки файл."));
    // One text must reach three places: the status panel, the feed's status and its lastFailure.
    EXPECT_EQ(harness.events.panel2.back(), status(node));
    EXPECT_EQ(download_harness::record(node).lastFailure.value(), status(node));
    EXPECT_TRUE(harness.events.shown_pages.empty());
    // The comparison with a one-element list also shows that the window was asked once and not for
    // each failed step.
    EXPECT_EQ(harness.events.stored_pages_shown, std::vector<platform::tree_node*>{node});
}

TEST_F(write_failures_test, ReadOnlyDirectoriesFailTheFileThatCouldNotBeWritten) {
    struct dir_case {
        const char* name;
        std::string dir;
        const char* status;
        bool document_written;
    };
    // The document is written before the page is made from it. Refusing the feeds directory
    // therefore stops the download with neither file, while refusing the pages directory leaves
    // the document in place.
    const dir_case cases[] = {
        {"feeds", harness.feeds_dir, "Не удалось записать документ: нет прав на запись.", false},
        {"pages", harness.pages_dir, "Не удалось записать страницу: нет прав на запись.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one harness, so both directories are emptied here, and the recorded
        // events are cleared below. Otherwise the document of an earlier case could pass for that
        // of a later one.
        fs::remove_all(harness.feeds_dir);
        fs::remove_all(harness.pages_dir);
        fs::create_directories(harness.feeds_dir);
        fs::create_directories(harness.pages_dir);
        platform::tree_node* node = nullptr;
        {
            // Writing is refused only within this block. The permissions are back before the
            // checks and before the next case removes the directories.
            test_support::read_only_dir read_only(c.dir);
            // Permission bits do not stop root, so under such an account the test is skipped
            // instead of failing.
            if (!read_only.works())
                GTEST_SKIP() << "writes cannot be refused here";
            node = displayed_feed();
            harness.events.stored_pages_shown.clear();
            ASSERT_TRUE(harness.download({node}));
        }
        EXPECT_EQ(node->image(), image::failed);
        EXPECT_EQ(status(node), ansi(c.status));
        EXPECT_EQ(fs::exists(harness.document_path(server.url("/feed"))), c.document_written);
        EXPECT_FALSE(fs::exists(harness.page_path(server.url("/feed"))));
        EXPECT_EQ(harness.events.stored_pages_shown, std::vector<platform::tree_node*>{node});
        // Files are written under a temporary name containing ".tmp-" first, and a failed write
        // must not leave one behind in either directory.
        for (const std::string& dir : {harness.feeds_dir, harness.pages_dir})
            for (const auto& entry : fs::directory_iterator(dir))
                EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
    }
}

} // namespace
