// Runs the parser over the third-party feed corpus: nothing may crash, and every
// well-formed RSS or Atom document with items where the parser looks for them must
// give items.

#include "content/channel.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace orvik;

namespace {

std::string_view local_name(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_item(const pugi::xml_node& element) {
    const auto name = local_name(element.name());
    return name == "item" || name == "entry";
}

// Items beside the channel or inside it, counted by an XML parser that is not ours;
// -1 when that parser finds the document ill-formed or not a feed.
int independent_item_count(const std::string& path) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str(), pugi::parse_default, pugi::encoding_utf8))
        return -1;
    const pugi::xml_node root = document.document_element();
    const auto root_name = local_name(root.name());
    if (root_name != "rss" && root_name != "RDF" && root_name != "feed")
        return -1;
    int count = 0;
    for (const pugi::xml_node child : root.children()) {
        const auto name = local_name(child.name());
        if (name == "channel" || name == "news")
            count += static_cast<int>(std::count_if(child.begin(), child.end(), is_item));
        else if (is_item(child))
            ++count;
    }
    return count;
}

TEST(feed_parser_corpus, reads_every_document_and_finds_items_in_well_formed_feeds) {
    const std::string corpus = test_support::corpus_dir();
    ORVIK_CORPUS_OR_SKIP(corpus);
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(corpus + "/feeds"))
        if (entry.is_regular_file())
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    ASSERT_FALSE(paths.empty());

    int feeds_with_items = 0;
    std::vector<std::string> lost;
    for (const auto& path : paths) {
        channel_t channel;
        ASSERT_TRUE(channel.parse_file(path)) << path;
        channel.convert_channel(channel.encoding, true);
        channel.decode_channel_entities();
        const int expected = independent_item_count(path);
        if (expected <= 0)
            continue;
        ++feeds_with_items;
        if (channel.empty())
            lost.push_back(std::filesystem::path(path).filename().string());
    }
    EXPECT_GT(feeds_with_items, 1000);
    std::string names;
    for (const auto& name : lost)
        names += "\n  " + name;
    EXPECT_TRUE(lost.empty()) << lost.size() << " well-formed feeds gave no items:" << names;
}

} // namespace
