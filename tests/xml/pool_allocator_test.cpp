// Trees are built on a download worker and read and freed elsewhere: the chunk a block
// came from must stay alive until its last block is freed, whichever thread ends first.

#include "tree_dump.h"
#include "xml/node.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

std::string items(int count) {
    std::string text = "<rss>";
    for (int i = 0; i < count; ++i)
        text += "<item><title>t" + std::to_string(i) + "</title></item>";
    return text + "</rss>";
}

TEST(PoolAllocator, ATreeOutlivesTheThreadThatBuiltIt) {
    // Enough nodes for several chunks, the last one still being cut when the thread ends.
    for (const int count : {1, 5000}) {
        orvik::xml::node tree;
        std::thread([&] { tree.parse(items(count)); }).join();
        EXPECT_EQ(tree.size(), size_t(count));
        EXPECT_EQ(std::prev(tree.end())->begin()->text(), "t" + std::to_string(count - 1));
    }
}

TEST(PoolAllocator, ATreeFreedOnAnotherThreadWhileItsBuilderGoesOn) {
    orvik::xml::node first;
    first.parse(items(3000));
    std::thread([moved = std::move(first)]() mutable { moved = orvik::xml::node(); }).join();
    // The builder's current chunk now holds blocks freed elsewhere; it keeps cutting.
    orvik::xml::node second;
    second.parse(items(3000));
    EXPECT_EQ(dump_tree(*second.begin()), "(item(title {t0}))");
}

} // namespace
