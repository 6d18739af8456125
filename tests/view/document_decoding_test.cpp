// One document is decoded one way by every view of it: the page, the news list and both
// searches.

#include "search_fixture.h"
#include "view/news_search.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include "content/ansi.h"
#include "content/file_names.h"

using namespace orvik;

namespace {

class DocumentDecoding : public search_test::SearchTree {
protected:
    // A feed whose stored document is the fixture's bytes; returns the document's path.
    std::string add_fixture_feed(const std::string& fixture) {
        const std::string bytes = test_support::read_bytes(test_support::data_file(fixture));
        add_feed(nullptr, "Fixture", bytes);
        return feeds_dir() + document_file_name(std::string("http://feeds.example/Fixture"));
    }
};

TEST_F(DocumentDecoding, ALatin1FeedWithoutDeclarationReadsTheSameEverywhere) {
    const std::string path = add_fixture_feed("rss20-latin1-undeclared.xml");
    // The program's text: the letters windows-1251 lacks as references.
    const std::string title = ansi("Físico condenado à prisão por fraude");
    ASSERT_EQ(title, "F&#237;sico condenado &#224; pris&#227;o por fraude");

    rss2html page;
    ASSERT_TRUE(page.generate_file(path, dir_.file("page.html"), "http://feeds.example/Fixture"));
    EXPECT_NE(page.output().find("charset=windows-1252"), std::string::npos);
    EXPECT_NE(page.output().find("F\xEDsico condenado \xE0 pris\xE3o por fraude"),
              std::string::npos)
        << "the page keeps the document's bytes and names their encoding";

    rss2list news;
    ASSERT_TRUE(news.load_file(path));
    platform::list_view list;
    news.fill(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].caption(), ansi("Novas simulações do clima"));
    EXPECT_EQ(list[1].caption(), title);

    const channel_t found = search_news(tree_, feeds_dir(), {"condenado"});
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_NE(found.items[0].title.find("</span> &#224; pris&#227;o por fraude"), std::string::npos)
        << found.items[0].title;

    rss2html numbered;
    const numbered_search_result result =
        search_news_numbered(numbered, tree_, feeds_dir(), feeds_dir(), {"pris"});
    EXPECT_EQ(result.found, 1);
    EXPECT_NE(numbered.output().find("[1] " + title), std::string::npos) << numbered.output();
}

} // namespace
