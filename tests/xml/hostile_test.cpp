// Hostile documents must neither crash nor take quadratic time. A quadratic builder
// would run for hours on these inputs, which the test run's time-out turns into a failure.

#include "xml/node.h"

#include <gtest/gtest.h>

namespace {

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

size_t depth_of(const orvik::xml::node& root) {
    size_t depth = 1;
    const orvik::xml::node* current = &root;
    while (!current->empty()) {
        current = &*current->begin();
        ++depth;
    }
    return depth;
}

TEST(HostileXml, AMillionLevelsDeepBuildsAndFreesWithoutRecursion) {
    constexpr size_t levels = 1000000;
    orvik::xml::node document;
    EXPECT_TRUE(document.parse(repeated("<a>", levels) + "x" + repeated("</a>", levels)));
    EXPECT_EQ(depth_of(document), levels);
    orvik::xml::node copy = document; // shares the lists; both must release cleanly
    document.strip_prefixes();
}

TEST(HostileXml, ADeepDocumentIsWrittenInTextLinearInItsDepth) {
    constexpr size_t levels = 100000;
    orvik::xml::node document;
    ASSERT_TRUE(document.parse(repeated("<a>", levels) + "x" + repeated("</a>", levels)));
    const std::string written = document.to_string("    ", "");
    // Each level is an open and a close tag on lines of their own; indentation stops
    // growing, so a level costs at most the deepest indentation twice.
    EXPECT_LT(written.size(), levels * (16 + 2 * 32 * 4));
    orvik::xml::node again;
    ASSERT_TRUE(again.parse(written));
    EXPECT_EQ(depth_of(again), levels);
}

TEST(HostileXml, AMegabyteOfUnclosedStartTagsBuildsFlat) {
    const size_t tags = (size_t{1} << 20) / 3;
    orvik::xml::node document;
    EXPECT_FALSE(document.parse(repeated("<a>", tags)));
    EXPECT_EQ(document.size(), tags - 2); // the root, and the last tag taken as its end
}

TEST(HostileXml, UnclosedTagsOfManyNamesBuildFlat) {
    std::string soup;
    for (int i = 0; i < 200000; ++i)
        soup += "<n" + std::to_string(i % 5000) + ">";
    orvik::xml::node document;
    EXPECT_FALSE(document.parse(soup));
    EXPECT_EQ(document.size(), 200000u - 2);
}

TEST(HostileXml, AMillionStrayCloseTagsBecomeAnonymousText) {
    orvik::xml::node document;
    EXPECT_FALSE(document.parse("<r>" + repeated("</x>", 1000000) + "</r>"));
    EXPECT_EQ(document.text(), "x");
    EXPECT_EQ(document.size(), 1000000u - 1);
}

} // namespace
