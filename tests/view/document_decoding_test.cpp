// One document is read one way by every view of it: the page, the news list and both
// searches see the same text, bodies and links.

#include "search_fixture.h"
#include "view/news_search.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include "content/ansi.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"

using namespace orvik;

namespace {

class DocumentDecoding : public search_test::SearchTree {
protected:
    // A feed whose stored document is the fixture's bytes; returns the document's path.
    std::string add_fixture_feed(const std::string& fixture) {
        const std::string bytes = test_support::read_bytes(test_support::data_file(fixture));
        feed_ = record_of(add_feed(nullptr, "Fixture", bytes));
        // The path is built from address, so the feed's title "Fixture" and the end of that
        // constant have to stay in step, or the views would open a document that was never stored.
        return feeds_dir() + document_file_name(std::string(address));
    }
    // Call add_fixture_feed first; until then feed_ is null. The record belongs to the tree, so
    // the reference lasts only as long as its node.
    const feed_t& fixture_feed() const { return *feed_; }

    static constexpr const char* address = "http://feeds.example/Fixture";
    const feed_t* feed_ = nullptr;
};

TEST_F(DocumentDecoding, ALatin1FeedWithoutDeclarationReadsTheSameEverywhere) {
    const std::string path = add_fixture_feed("rss20-latin1-undeclared.xml");
    // The program's text: the letters windows-1251 lacks as references.
    const std::string title = ansi("Físico condenado à prisão por fraude");
    // Pins the converted form that the list and searches are compared with: í, à and ã become
    // &#237;, &#224; and &#227;.
    ASSERT_EQ(title, "F&#237;sico condenado &#224; pris&#227;o por fraude");

    rss2html page;
    ASSERT_TRUE(page.generate_file(path, dir_.file("page.html"), "http://feeds.example/Fixture"));
    EXPECT_NE(page.output().find("charset=windows-1252"), std::string::npos);
    // The same three letters as single windows-1252 bytes, ED, E0 and E3, because the page passes
    // the document through unconverted.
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
    // Only the text after the closing mark is compared, which shows that highlighting "condenado"
    // leaves the references behind it whole.
    EXPECT_NE(found.items[0].title.find("</span> &#224; pris&#227;o por fraude"), std::string::npos)
        << found.items[0].title;

    rss2html numbered;
    const numbered_search_result result =
        search_news_numbered(numbered, tree_, feeds_dir(), feeds_dir(), {"pris"});
    EXPECT_EQ(result.found, 1);
    // The title has to appear unbroken after its number, so the match on "pris" puts no mark
    // inside it here.
    EXPECT_NE(numbered.output().find("[1] " + title), std::string::npos) << numbered.output();
}

TEST_F(DocumentDecoding, AnXhtmlBodyIsShownAndSearchedAsAnHtmlOneWouldBe) {
    const std::string path = add_fixture_feed("atom10-xhtml-content-and-summary.xml");
    rss2html page;
    ASSERT_TRUE(page.generate_file(path, dir_.file("page.html"), address));
    // Inline tags, entities and even a prefixed tag such as xhtml:em must reach the page as
    // written; a body flattened to text would fail the first and third fragments.
    for (const char* markup : {"<p>Octopuses have <b>three</b> hearts &amp; blue blood.</p>",
                               " Ink &lt;clouds&gt;.</p>", "Squids <xhtml:em>glow</xhtml:em>"})
        EXPECT_NE(page.output().find(markup), std::string::npos) << markup;

    // One word follows an inline element and the other sits inside a prefixed one, so both
    // searches must look through the markup of the body.
    for (const char* word : {"hearts", "glow"}) {
        const channel_t found = search_news(tree_, feeds_dir(), {word});
        EXPECT_EQ(found.items.size(), 1u) << word;
        rss2html numbered;
        EXPECT_EQ(search_news_numbered(numbered, tree_, feeds_dir(), feeds_dir(), {word}).found, 1)
            << word;
    }
}

TEST_F(DocumentDecoding, RelativeItemLinksLeadToTheSiteOnThePageInTheListAndInSearches) {
    const std::string path = add_fixture_feed("atom10-relative-links-without-base.xml");
    const std::string link = "http://feeds.example/blog/2012/07/16/post/";

    rss2html page;
    ASSERT_TRUE(page.generate_file(path, dir_.file("page.html"), address));
    EXPECT_NE(page.output().find("href=\"" + link + "\">"), std::string::npos) << page.output();

    rss2list news;
    // load gets the feed's record besides the path, where the other tests use load_file with the
    // path alone. The expected link begins with the host of the feed's address, which the record
    // supplies.
    ASSERT_TRUE(news.load(fixture_feed(), path));
    platform::list_view list;
    news.fill(list);
    // Stops the test before links()[0] is read from an empty list.
    ASSERT_EQ(news.links().size(), 1u);
    EXPECT_EQ(news.links()[0].first, link);

    const channel_t found = search_news(tree_, feeds_dir(), {"rooted"});
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_EQ(found.items[0].link, link);
    rss2html numbered;
    search_news_numbered(numbered, tree_, feeds_dir(), feeds_dir(), {"rooted"});
    EXPECT_NE(numbered.output().find("href=\"" + link + "\">"), std::string::npos);
}

// Links and images inside bodies lead where the feed meant, on the page and in both
// searches: against xml:base, else the feed's link, else the document's address.
TEST_F(DocumentDecoding, RelativeLinksInsideBodiesAreResolvedAgainstTheirBase) {
    const struct {
        const char* fixture;
        std::vector<std::string> resolved;
    } cases[] = {
        {"rss20-relative-links-in-bodies.xml",
         {"href=\"http://base.example/news/story/1.html\"", "src='http://base.example/img/a.png'",
          "href=\"#top\"", "href=\"mailto:me@site.example\"",
          "href=http://other.example/up.html>"}},
        {"rss20-relative-links-in-bodies-no-base.xml",
         {"href=\"http://site.example/blog/post.html\"", "SRC=\"http://cdn.example/i.png\""}},
        {"rss20-relative-links-in-bodies-no-link.xml",
         {"href=\"http://feeds.example/archive/2.html\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        tree_.clear();
        const std::string path = add_fixture_feed(c.fixture);
        rss2html page;
        ASSERT_TRUE(page.generate_file(path, dir_.file("page.html"), address));
        rss2html numbered;
        search_news_numbered(numbered, tree_, feeds_dir(), feeds_dir(), {""});
        std::string found;
        for (const item_t& item : search_news(tree_, feeds_dir(), {""}).items)
            found += item.description + "\n";
        for (const std::string& link : c.resolved) {
            EXPECT_NE(page.output().find(link), std::string::npos) << link << "\n" << page.output();
            EXPECT_NE(numbered.output().find(link), std::string::npos) << link;
            EXPECT_NE(found.find(link), std::string::npos) << link << "\n" << found;
        }
    }
}

TEST_F(DocumentDecoding, DatesInAnotherLanguageAreShownAsWrittenAndKeepTheirItemsPlace) {
    const std::string path = add_fixture_feed("rss20-dates-in-portuguese.xml");
    add_feed(nullptr, "Other",
             search_test::rss_document("Other", {{"other", "", "Sun, 23 Sep 2018 15:00:00 GMT"}}));

    rss2list news;
    ASSERT_TRUE(news.load_file(path));
    platform::list_view list;
    news.fill(list);
    ASSERT_EQ(list.size(), 4u);
    // The Portuguese dates are compared as raw text: they are neither reformatted nor blanked when
    // they cannot be read.
    EXPECT_EQ(list[1].sub_item(0), "Dom, 23 Set 2018 18:30:00 -0300");
    EXPECT_EQ(list[2].sub_item(0), ansi("Sáb, 22 Set 2018 09:00:00 -0300"));

    // Newest first, the items dated in Portuguese stay after the item above them.
    const channel_t found = search_news(tree_, feeds_dir(), {""});
    std::vector<std::string> titles;
    for (const item_t& item : found.items)
        titles.push_back(item.title);
    // Terceira is dated 22 September and "other" 23 September, yet Terceira comes first, because
    // an unreadable date gives it the place of the item above it in its own document.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Primeira", "Segunda", "Terceira", "other", "Quarta"}));
    EXPECT_EQ(found.items[2].date, ansi("Sáb, 22 Set 2018 09:00:00 -0300"));

    // Seen for the first time, every item is new.
    rss2html page;
    page.set_reference_date("01.01.1950 00:00:00");
    ASSERT_TRUE(page.generate_file(path, dir_.file("page.html"), address));
    EXPECT_EQ(page.new_item_count(), 4);
    // The same generator is used again, so the count must start afresh with each document: 3 of
    // the 4 items now, not 4 + 3.
    page.set_reference_date("23.09.2018 00:00:00");
    ASSERT_TRUE(page.generate_file(path, dir_.file("page.html"), address));
    EXPECT_EQ(page.new_item_count(), 3) << "those after the reference and beside them";
}

} // namespace
