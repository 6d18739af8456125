// The real tree builder must give exactly the tree and result of the literal algorithm.

#include "reference_builder.h"
#include "tree_dump.h"
#include "xml/node.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Fragments that exercise matching by first word, self-closing tags, stray close tags,
// text and CDATA in every position, and names that share prefixes.
const char* const fragments[] = {
    "<a>",          "</a>",
    "<a x='1'>",    "<a/>",
    "<a />",        "</a >",
    "<b>",          "</b>",
    "<b\ty=\"2\">", "</b\t>",
    "<b/>",         "<ab>",
    "</ab>",        "<a:b>",
    "</a:b>",       "<c>",
    "</c>",         "< a>",
    "</ a>",        "text",
    " more text ",  "<![CDATA[cd]]>",
    "<![CDATA[]]>", "<!-- c -->",
    "<?pi x?>",     "<>",
    "</>",          "<a\n>",
    "</a\n>",       "<![x]>",
    "<a/ >",        "<b y='/'/>",
};

std::string random_soup(std::mt19937& random, size_t length) {
    std::uniform_int_distribution<size_t> pick(0, std::size(fragments) - 1);
    std::string soup;
    for (size_t i = 0; i < length; ++i)
        soup += fragments[pick(random)];
    return soup;
}

TEST(TreeBuilderDifferential, MatchesTheLiteralAlgorithmOnRandomTokenSoups) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> length(0, 60);
    for (int round = 0; round < 20000; ++round) {
        const std::string soup = random_soup(random, length(random));
        const orvik::xml::lexer tokens(soup);
        orvik::xml::node fast, literal;
        const bool fast_result = fast.build(tokens);
        const bool literal_result = reference::build(literal, tokens, 0, tokens.size());
        ASSERT_EQ(fast_result, literal_result) << soup;
        ASSERT_EQ(dump_tree(fast), dump_tree(literal)) << soup;
    }
}

// Balanced documents take the cheaper path for well-nested text; with a little noise
// they fall back to matching by word. Both must give the literal algorithm's tree.
TEST(TreeBuilderDifferential, MatchesOnWellFormedLookingDocuments) {
    const char* const names[] = {"a", "ab", "a:b"};
    for (const int noise_percent : {0, 2, 10}) {
        std::mt19937 random(7 + noise_percent);
        for (int round = 0; round < 2000; ++round) {
            std::string soup = "<r>";
            std::vector<std::string> open;
            for (int step = 0; step < 200; ++step) {
                const int choice = static_cast<int>(random() % 100);
                if (choice < noise_percent) {
                    soup += fragments[random() % std::size(fragments)];
                } else if (choice < 40) {
                    const std::string name = names[random() % std::size(names)];
                    soup += "<" + name + (random() % 4 == 0 ? " x='1'>" : ">");
                    open.push_back(name);
                } else if (choice < 70 && !open.empty()) {
                    soup += "</" + open.back() + (random() % 4 == 0 ? " >" : ">");
                    open.pop_back();
                } else if (choice < 80) {
                    soup += "t";
                } else if (choice < 85) {
                    soup += "<![CDATA[c]]>";
                } else {
                    soup += "<e/>";
                }
            }
            // Mostly a whole document: what is open is closed, and so is the root.
            if (random() % 4 != 0)
                for (; !open.empty(); open.pop_back())
                    soup += "</" + open.back() + ">";
            soup += "</r>";
            const orvik::xml::lexer tokens(soup);
            orvik::xml::node fast, literal;
            ASSERT_EQ(fast.build(tokens), reference::build(literal, tokens, 0, tokens.size()));
            ASSERT_EQ(dump_tree(fast), dump_tree(literal)) << soup;
        }
    }
}

} // namespace
