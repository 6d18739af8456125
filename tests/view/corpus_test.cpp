// Every third-party feed of the corpus through the page generator and the news list:
// nothing crashes, and the page and the rows agree with the parsed channel.

#include "test_support.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvik;

namespace {

// The search resumes one character after each hit, so overlapping occurrences are counted too.
size_t count_of(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++count;
    return count;
}

TEST(Corpus, EveryFeedGivesAPageAndRowsForEachItem) {
    const std::string corpus = test_support::corpus_dir();
    ORVIK_CORPUS_OR_SKIP(corpus);
    size_t documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus + "/feeds")) {
        const std::string path = entry.path().string();
        rss2html generator;
        generator.set_reference_date("01.01.2000");
        generator.generate_text(test_support::read_bytes(path), "http://corpus.example/feed");
        const channel_t& channel = generator.channel();
        // A document recognised as HTML counts as a single item whatever the channel holds, so the
        // per-item checks apply only to the other branch.
        if (channel.is_html) {
            EXPECT_EQ(generator.item_count(), 1) << path;
        } else {
            EXPECT_EQ(generator.item_count(), static_cast<int>(channel.size())) << path;
            EXPECT_LE(generator.new_item_count(), generator.item_count()) << path;
            EXPECT_EQ(generator.output().rfind("<!DOCTYPE HTML", 0), 0u) << path;
            // At least, not exactly: the count runs over the whole page, item bodies included.
            EXPECT_GE(count_of(generator.output(), "<a name=\"#item"), channel.size()) << path;
        }
        rss2list filler;
        filler.set_reference_date("01.01.2000");
        // An ASSERT ends the whole test at the first bad document, while the EXPECT checks above
        // let the loop go on.
        ASSERT_TRUE(filler.load_file(path)) << path;
        platform::list_view list;
        const int new_rows = filler.fill(list);
        ASSERT_EQ(list.size(), filler.channel().size()) << path;
        EXPECT_EQ(filler.links().size(), list.size()) << path;
        EXPECT_LE(static_cast<size_t>(new_rows), list.size()) << path;
        // Each row carries its item's number counted from 1, so row 0 holds 1; the row order must
        // therefore match the item order.
        for (size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(list[i].data(), static_cast<std::intptr_t>(i + 1)) << path;
        ++documents;
    }
    // Without this bound an empty or half-copied corpus directory would pass, since the loop would
    // have nothing to check.
    EXPECT_GT(documents, 3000u);
}

} // namespace
