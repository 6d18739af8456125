#include "content/ansi.h"
#include "content/channel.h"
#include "content/json_feed.h"
#include "test_support.h"
#include "xml/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvik;

namespace {

using test_support::data_file;

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns one. After a failure the caller goes on with whatever the channel holds.
channel_t parsed_file_at(const std::string& path) {
    channel_t channel;
    EXPECT_TRUE(channel.parse_file(path)) << path;
    return channel;
}

channel_t parsed_file(const std::string& name) {
    return parsed_file_at(data_file(name));
}

// The item count that parse_text returns is dropped here, so tests ask the channel for its size
// instead.
channel_t parsed_text(std::string text) {
    channel_t channel;
    channel.parse_text(std::move(text));
    return channel;
}

// What a reader expects from a real-looking feed, in the program's windows-1251.
struct feed_case {
    const char* file;
    const char* encoding; // as declared or detected
    // The texts are written here in UTF-8 and pass through ansi before they are compared. Links,
    // dates and the image are compared as they stand.
    const char* title;
    const char* link;
    const char* description;
    // An empty string means that the channel is expected to have no image.
    const char* image;
    size_t items;
    // The first item.
    const char* item_title;
    const char* item_link;
    // The date stays as the feed wrote it, so its form differs between the RSS and Atom rows.
    const char* item_date;
    const char* item_author;
    const char* item_category;
    // Still with its references, such as "&lt;p&gt;", because this test does not decode entities.
    const char* item_description;
};

// The test library finds this function by its name and the argument's type. Without it, a failing
// case would be printed as the raw bytes of the struct.
void PrintTo(const feed_case& c, std::ostream* out) {
    *out << c.file;
}

class feed_reading : public testing::TestWithParam<feed_case> {};

TEST_P(feed_reading, gives_the_channel_and_items_a_reader_expects) {
    const feed_case& c = GetParam();
    channel_t channel = parsed_file(c.file);
    // This has to be checked before the conversion, which replaces the detected name with
    // "windows-1251".
    EXPECT_EQ(channel.encoding, c.encoding);
    EXPECT_FALSE(channel.is_html);
    // The document's text is kept for web pages; for a feed it has to be empty.
    EXPECT_TRUE(channel.raw_text.empty());
    // With true, the item descriptions are converted along with the titles and the other shown
    // texts.
    channel.convert_channel(channel.encoding, true);
    EXPECT_EQ(channel.encoding, "windows-1251");
    EXPECT_EQ(channel.title, ansi(c.title));
    EXPECT_EQ(channel.link, c.link);
    EXPECT_EQ(channel.description, ansi(c.description));
    EXPECT_EQ(channel.image, c.image);
    // An ASSERT, because the next line reads item 0 and there has to be one.
    ASSERT_EQ(channel.size(), c.items);
    const item_t& item = channel.item(0);
    EXPECT_EQ(item.title, ansi(c.item_title));
    EXPECT_EQ(item.link, c.item_link);
    EXPECT_EQ(item.date, c.item_date);
    EXPECT_EQ(item.author, ansi(c.item_author));
    EXPECT_EQ(item.category, ansi(c.item_category));
    EXPECT_EQ(item.description, ansi(c.item_description));
}

INSTANTIATE_TEST_SUITE_P(
    fixtures, feed_reading,
    testing::Values(
        feed_case{"rss091-utf8-undeclared.xml", "", "Example Weekly", "http://weekly.example.com/",
                  "Plain ASCII news, no encoding declared",
                  "http://weekly.example.com/images/logo.gif", 2, "Issue 42 is out",
                  "http://weekly.example.com/issues/42", "", "", "",
                  "Five articles about gardening &amp; cooking."},
        feed_case{"rss20-utf8-declared.xml", "utf-8", "Новости науки", "http://science.example.ru/",
                  "Свежие новости науки &amp; техники", "http://science.example.ru/logo.png", 2,
                  "Телескоп увидел далёкую галактику", "http://science.example.ru/news/1",
                  "Mon, 05 Jan 2004 10:20:30 GMT", "Иван Петров", "Космос",
                  "&lt;p&gt;Астрономы сообщили о новой находке.&lt;/p&gt;"},
        feed_case{"rss20-windows1251-undeclared.xml", "windows-1251", "Городская газета",
                  "http://gazeta.example.ru/",
                  "Новости нашего города и области, репортажи и интервью с жителями", "", 2,
                  "Зима пришла в город раньше обычного",
                  "http://gazeta.example.ru/2004/01/05/zima.html",
                  "Mon, 05 Jan 2004 09:00:00 +0300", "", "Погода",
                  "Синоптики предупреждают, что морозы продержатся до конца недели. Коммунальные "
                  "службы работают в усиленном режиме, на улицы вышла вся снегоуборочная техника "
                  "города. Водителей просят быть осторожнее на дорогах и не оставлять машины у "
                  "обочин."},
        feed_case{"rss10-rdf-koi8r-declared.xml", "koi8-r", "Лента происшествий",
                  "http://lenta.example.ru/", "Последние события города", "", 2,
                  "Открылся новый мост через реку", "http://lenta.example.ru/a/1",
                  "2004-01-05T10:20:30+03:00", "Редакция", "",
                  "Движение по мосту начнётся завтра утром."},
        feed_case{"atom03-utf8.xml", "utf-8", "Дневник путешественника",
                  "http://travel.example.org/", "Заметки о дальних странах", "", 2, "Утро в горах",
                  "http://travel.example.org/2004/01/mountains", "2004-01-05T10:20:30Z", "Пётр", "",
                  "Рассвет над перевалом."},
        // Latin-1 bytes without a declaration are windows-1252, not broken UTF-8.
        feed_case{"rss20-latin1-undeclared.xml", "windows-1252", "Notícias da Ciência",
                  "http://ciencia.example.com.br/", "Física, computação e simulações", "", 2,
                  "Novas simulações do clima", "http://ciencia.example.com.br/2018/09/simulacoes",
                  "Mon, 24 Sep 2018 10:00:00 -0300", "", "",
                  "Pesquisadores da universidade apresentaram simulações que mostram como a "
                  "região vai mudar até o fim do século. O estudo levou três anos."},
        // The channel link is the first link whatever its rel; the entry's is the
        // alternate one; content wins over summary.
        feed_case{"atom10-windows1251-declared.xml", "windows-1251", "Блог программиста",
                  "http://dev.example.ru/atom.xml", "Блог программиста О коде и не только", "", 2,
                  "Почему тесты важны", "http://dev.example.ru/posts/1",
                  "2004-01-05T10:20:30+03:00", "Алексей", "",
                  "&lt;p&gt;Тесты ловят ошибки раньше пользователей.&lt;/p&gt;"},
        // JSON Feed: plain texts escaped as XML would hold them, HTML as written, the summary
        // above the content, attachments as links below it, authors and tags joined.
        feed_case{"jsonfeed11-utf8-authors-tags-attachment.json", "utf-8", "Записки садовода",
                  "http://garden.example.ru/", "Грядки &amp; теплицы",
                  "http://garden.example.ru/icon.png", 2, "Томаты &lt;в теплице&gt;",
                  "http://garden.example.ru/p/2", "2024-05-04T08:30:00+03:00", "Анна, Борис",
                  "огород, томаты",
                  "&lt;blockquote&gt;&lt;i&gt;&lt;font size=&quot;-1&quot;&gt;Коротко о поливе"
                  "&lt;/font&gt;&lt;/i&gt;&lt;/blockquote&gt;&lt;br&gt;&lt;p&gt;Поливать утром "
                  "&amp;amp; вечером.&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;"
                  "http://garden.example.ru/p/2.mp3&quot;&gt;Выпуск&lt;/a&gt; (audio/mpeg)"
                  "&lt;/p&gt;"},
        feed_case{"jsonfeed10-author-object-content-text.json", "utf-8",
                  "Tom &amp; Jerry's &quot;Notes&quot;", "http://notes.example.com/", "",
                  "http://notes.example.com/fav.ico", 2, "a &lt; b", "http://notes.example.com/1",
                  "2010-02-07T14:04:00-05:00", "Tom", "",
                  "Cats &amp;amp; mice &amp;lt;script&amp;gt;alert(1)&amp;lt;/script&amp;gt;"}));

std::string json_feed(const std::string& items, const char* version = "1.1") {
    return std::string("{\"version\":\"https://jsonfeed.org/version/") + version +
           "\",\"title\":\"T\",\"items\":[" + items + "]}";
}

TEST(json_feed, items_are_named_by_their_id_else_their_address_else_their_texts) {
    const channel_t channel = parsed_text(
        json_feed(R"({"id":" a-1 ","url":"http://x/1"},{"id":42,"url":"http://x/2"},)"
                  R"({"id":"","url":"http://x/3"},{"external_url":"http://y/4"},)"
                  R"({"title":"t","content_text":"c"},{"title":"t","content_text":"c"})"));
    ASSERT_EQ(channel.size(), 6u);
    EXPECT_EQ(channel.item(0).id, "a-1");
    EXPECT_EQ(channel.item(1).id, "42");
    EXPECT_EQ(channel.item(2).id, "http://x/3");
    EXPECT_EQ(channel.item(3).id, "http://y/4");
    EXPECT_EQ(channel.item(3).link, "http://y/4");
    EXPECT_EQ(channel.item(4).id.size(), 17u);
    EXPECT_EQ(channel.item(4).id.front(), '#');
    EXPECT_EQ(channel.item(4).id, channel.item(5).id);
    EXPECT_EQ(channel.item(4).title, "t");
}

TEST(json_feed, documents_that_are_no_json_feed_give_no_items) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"another version", R"({"version":"https://jsonfeed.org/version/2","items":[{"id":"a"}]})"},
        {"no version", R"({"items":[{"id":"a"}]})"},
        {"a version that is no text", R"({"version":1,"items":[{"id":"a"}]})"},
        {"cut short", json_feed(R"({"id":"a"},{"id":"b")")},
        {"not json at all", "{ this is not json"},
        {"items that are no objects", json_feed(R"("a", 1, null, [])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const channel_t channel = parsed_text(c.text);
        EXPECT_TRUE(channel.empty());
        EXPECT_FALSE(channel.is_html);
    }
}

TEST(json_feed, the_version_one_address_is_read_too_and_a_byte_order_mark_is_skipped) {
    EXPECT_EQ(parsed_text("\xEF\xBB\xBF " + json_feed(R"({"id":"a"})", "1")).size(), 1u);
}

TEST(json_feed, nesting_past_the_limit_ends_the_parse) {
    const auto nested = [](int depth) {
        return json_feed(R"({"id":"a","_x":)" + std::string(depth, '[') + std::string(depth, ']') +
                         "}");
    };
    EXPECT_EQ(parsed_text(nested(json_feed_max_depth - 3)).size(), 1u);
    EXPECT_TRUE(parsed_text(nested(json_feed_max_depth)).empty());
    // Deep enough to overflow a recursive reader's stack.
    EXPECT_TRUE(parsed_text(nested(1000000)).empty());
}

TEST(json_feed, members_it_does_not_read_are_skipped_whatever_they_hold) {
    // Extensions ("_x") and unknown members, however large or deep, cost nothing to keep.
    const channel_t channel = parsed_text(
        R"({"version":"https://jsonfeed.org/version/1.1","_big":[[1,2],{"a":"b"}],"title":"T",)"
        R"("items":[{"id":"a","_ext":{"k":[1,2,3]},"title":"kept","unknown":"x"}],"z":null})");
    ASSERT_EQ(channel.size(), 1u);
    EXPECT_EQ(channel.title, "T");
    EXPECT_EQ(channel.item(0).title, "kept");
}

TEST(json_feed, takes_the_first_items_up_to_the_limit_and_what_a_filter_keeps) {
    std::string items;
    for (size_t i = 0; i < channel_t::max_items + 5; ++i)
        items += (i ? ",{\"id\":\"" : "{\"id\":\"") + std::to_string(i) + "\"}";
    const std::string text = json_feed(items);
    const channel_t all = parsed_text(text);
    ASSERT_EQ(all.size(), channel_t::max_items);
    EXPECT_EQ(all.item(channel_t::max_items - 1).id, std::to_string(channel_t::max_items - 1));

    test_support::temp_dir dir;
    test_support::write_bytes(dir.file("feed.json"),
                              json_feed(R"({"id":"a","title":"keep"},{"id":"b","title":"drop"})"));
    channel_t kept;
    ASSERT_TRUE(kept.parse_file(dir.file("feed.json"),
                                [](const item_preview& item) { return item.title == "keep"; }));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.item(0).id, "a");
    EXPECT_EQ(kept.title, "T");
}

TEST(feed_parser, reads_every_item_of_the_fixtures_in_order) {
    const channel_t rss = parsed_file("rss20-utf8-declared.xml");
    ASSERT_EQ(rss.size(), 2u);
    EXPECT_EQ(rss.item(1).link, "http://science.example.ru/news/2");
    EXPECT_EQ(rss.item(1).date, "Mon, 5 Jan 2004 08:00:00 +0300");
    EXPECT_EQ(rss.item(1).category, "Химия"); // the first category only, still UTF-8
    EXPECT_EQ(rss.item(1).author, "Мария Сидорова");

    const channel_t atom = parsed_file("atom10-windows1251-declared.xml");
    ASSERT_EQ(atom.size(), 2u);
    EXPECT_EQ(atom.item(1).link, ""); // only an edit link and no guid
    EXPECT_EQ(atom.item(1).date, "2004-01-04T12:00:00Z");
}

TEST(feed_parser, xhtml_content_and_summary_give_their_markup_escaped_as_html_would_be) {
    const channel_t atom = parsed_file("atom10-xhtml-content-and-summary.xml");
    ASSERT_EQ(atom.size(), 3u);
    // Markup from the tree is escaped once more, so that one decoding gives HTML again:
    // "&amp;lt;clouds&amp;gt;" becomes "&lt;clouds&gt;", which a browser shows as "<clouds>" in
    // angle brackets. Spaces and line breaks between the elements are kept.
    EXPECT_EQ(atom.item(0).description,
              "&lt;p&gt;Octopuses have &lt;b&gt;three&lt;/b&gt; hearts &amp;amp; blue "
              "blood.&lt;/p&gt;\n        &lt;p&gt;&lt;img src=\"/images/octopus.png\" "
              "alt=\"octopus\"/&gt; Ink &amp;lt;clouds&amp;gt;.&lt;/p&gt;");
    // The prefix of an element stays part of the markup, although prefixes are ignored when the
    // parser looks for feed fields.
    EXPECT_EQ(atom.item(1).description,
              "Squids &lt;xhtml:em&gt;glow&lt;/xhtml:em&gt; in the dark.");
    EXPECT_EQ(atom.item(2).description, "");

    // A tree built without its document text gives the markup as the writer writes it.
    orvik::xml::node root;
    root.parse(test_support::read_bytes(data_file("atom10-xhtml-content-and-summary.xml")));
    orvik::xml::node copy = root; // names and texts of its own
    channel_t from_tree;
    from_tree.parse_element(copy);
    ASSERT_EQ(from_tree.size(), 3u);
    // Looks for one word only, because markup written out from a tree need not match the
    // document's own spelling byte for byte.
    EXPECT_NE(from_tree.item(1).description.find("glow"), std::string::npos);
}

// Covers addresses with a root slash, addresses already complete, and a query added to the
// channel's address. In that last one "&amp;" is still a reference, since links are resolved
// before entities are decoded. An item without a link stays without one and does not get the
// channel's address.
TEST(feed_parser, relative_item_links_resolve_against_xml_base_else_the_channel_link) {
    struct link_case {
        const char* file;
        size_t item;
        const char* link;
    };
    for (const link_case& c : {
             link_case{"atom10-relative-links-xml-base.xml", 0,
                       "http://octo.example.net/blog/2012/07/16/rooted/"},
             link_case{"atom10-relative-links-xml-base.xml", 1,
                       "http://octo.example.net/archive/2012/07/15/relative.html"},
             link_case{"atom10-relative-links-xml-base.xml", 2, "https://elsewhere.example/x"},
             link_case{"rss20-relative-links-against-channel-link.xml", 0,
                       "http://blog.example.com/blog/2012/07/16/first-post/"},
             link_case{"rss20-relative-links-against-channel-link.xml", 1,
                       "http://blog.example.com/?p=42&amp;lang=en"},
             link_case{"rss20-relative-links-against-channel-link.xml", 2, ""},
             // Nothing in the document to resolve against: the caller knows its address.
             link_case{"atom10-relative-links-without-base.xml", 0, "/blog/2012/07/16/post/"},
         }) {
        const channel_t channel = parsed_file(c.file);
        // Stops before item() is asked for an index the channel does not have.
        ASSERT_LT(c.item, channel.size()) << c.file;
        EXPECT_EQ(channel.item(c.item).link, c.link) << c.file << " item " << c.item;
    }
    channel_t channel = parsed_file("atom10-relative-links-without-base.xml");
    // The address passed in serves as the base. The link starts with "/", so it replaces the whole
    // path "/feeds/atom.xml" and only the scheme and host are kept.
    channel.resolve_links("http://nobase.example/feeds/atom.xml");
    EXPECT_EQ(channel.item(0).link, "http://nobase.example/blog/2012/07/16/post/");
}

// The mark comes before the first tag, so it has to be passed over for the document to be read as
// a feed at all.
TEST(feed_parser, reads_a_feed_saved_with_a_byte_order_mark) {
    const channel_t channel = parsed_file("rss20-utf8-bom.xml");
    EXPECT_EQ(channel.encoding, "utf-8");
    EXPECT_EQ(channel.title, "Byte order mark");
    ASSERT_EQ(channel.size(), 1u);
    EXPECT_EQ(channel.item(0).link, "http://bom.example.com/1");
}

TEST(feed_parser, takes_the_guid_when_the_link_is_empty) {
    const channel_t channel = parsed_file("rss20-empty-link-with-guid.xml");
    ASSERT_EQ(channel.size(), 2u);
    // An empty link element counts as no link, so the guid fills in. The second item shows that a
    // link may remain empty even so, and callers have to expect that.
    EXPECT_EQ(channel.item(0).link, "http://guid.example.com/posts/1");
    EXPECT_EQ(channel.item(1).link, "");
}

TEST(feed_parser, quotes_the_summary_above_the_full_text) {
    const channel_t channel = parsed_file("rss20-description-and-encoded.xml");
    ASSERT_EQ(channel.size(), 4u);
    // When both texts are there and differ, the shorter one is quoted in small italics and the
    // full one follows straight after the "<br>". An item with just one text gets it without the
    // frame.
    EXPECT_EQ(channel.item(0).description,
              "<blockquote><i><font size=\"-1\">Short summary</font></i></blockquote><br>"
              "<p>The full text.</p>");
    EXPECT_EQ(channel.item(1).description, "Summary only");
    EXPECT_EQ(channel.item(2).description, "Everything");
    EXPECT_EQ(channel.item(3).description,
              "<blockquote><i><font size=\"-1\">Teaser</font></i></blockquote><br>Everything");
}

// Items are taken at two depths: as children of the root, beside the channel, or as children of
// the channel. Anything deeper is left out, so that elements which merely share the name are not
// taken for items.
TEST(feed_parser, finds_items_only_beside_the_channel_or_inside_it) {
    const channel_t channel = parsed_file("rss10-items-nested-too-deep.xml");
    ASSERT_EQ(channel.size(), 1u);
    EXPECT_EQ(channel.item(0).title, "Found");
    EXPECT_EQ(channel.title, "Deep");

    // The names of the root and of the items are loose: "news" does for a channel and "entry" for
    // an item, under a root that is neither RSS nor Atom.
    const channel_t news = parsed_text("<root><news><entry><title>N</title></entry></news></root>");
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news.item(0).title, "N");
    // Element names are compared with their case, so "Item" is not an item.
    EXPECT_TRUE(parsed_text("<rss><channel><Item><title>x</title></Item></channel></rss>").empty());
}

TEST(feed_parser, keeps_the_other_items_around_a_broken_one) {
    const channel_t channel = parsed_file("rss20-one-broken-item.xml");
    // The broken item still takes a place in the list, which is why "After" is at index 2. Its own
    // fields are not checked.
    ASSERT_EQ(channel.size(), 3u);
    EXPECT_EQ(channel.item(0).title, "Before");
    EXPECT_EQ(channel.item(0).link, "http://broken.example.com/1");
    EXPECT_EQ(channel.item(2).title, "After");
    EXPECT_EQ(channel.item(2).link, "http://broken.example.com/3");
}

TEST(feed_parser, recognises_a_web_page_and_keeps_its_text) {
    const channel_t channel = parsed_file("html-page-upper-case.html");
    EXPECT_TRUE(channel.is_html);
    EXPECT_TRUE(channel.empty());
    // The kept text has to equal the file byte for byte, with no conversion and no change of line
    // ends.
    EXPECT_EQ(channel.raw_text, test_support::read_bytes(data_file("html-page-upper-case.html")));
}

TEST(feed_parser, item_fields_fall_back_in_order) {
    const channel_t channel = parsed_text(R"(<feed>
<entry><summary>S</summary><content>C</content><author><name>Named</name></author></entry>
<entry><pubDate></pubDate><date>2004-01-05</date><creator>Creator</creator><author>A</author></entry>
<entry><title></title><issued>I</issued><updated>U</updated><poster>Poster</poster><encoded>E</encoded></entry>
<entry><link rel="self" href="s"/><link rel="alternate" href="a"/><link href="b"/></entry>
<entry><link rel="replies" href="r"/><link href=""/><link href="c"/><guid>g</guid></entry>
<entry><link rel="self" href="s"/><guid>g</guid><author> </author></entry>
</feed>)");
    // One entry for each line of the document above, so the index below is the line within the
    // feed, counted from 0.
    ASSERT_EQ(channel.size(), 6u);
    // The content wins over the summary although the summary comes first in the document, so the
    // order of preference decides and not the order of the elements.
    EXPECT_EQ(channel.item(0).description, "C");
    EXPECT_EQ(channel.item(0).author, "Named");
    // A missing title becomes "...", and so does an empty one, as item 2 shows.
    EXPECT_EQ(channel.item(0).title, "...");
    // An empty "pubDate" still counts as found. The search ends there and the "date" behind it is
    // not used.
    EXPECT_EQ(channel.item(1).date, "");
    // "creator" is preferred to "author", even where both hold a name.
    EXPECT_EQ(channel.item(1).author, "Creator");
    EXPECT_EQ(channel.item(2).title, "...");
    // "issued" is preferred to "updated", so an entry keeps the date of its first appearance.
    EXPECT_EQ(channel.item(2).date, "I");
    EXPECT_EQ(channel.item(2).author, "Poster");
    EXPECT_EQ(channel.item(2).description, "E");
    // The "self" link is passed over, and the alternate one ends the search before "b" is reached.
    EXPECT_EQ(channel.item(3).link, "a");
    // The "replies" link is passed over first. The link without a rel is then accepted with its
    // empty address, so "c" is not reached and the guid fills in.
    EXPECT_EQ(channel.item(4).link, "g"); // the empty href stops the walk
    EXPECT_EQ(channel.item(5).link, "g");
    // An author made of blanks counts as none.
    EXPECT_EQ(channel.item(5).author, "");
}

TEST(feed_parser, an_item_s_enclosure_is_the_rss_one_else_the_atom_link_of_that_kind) {
    const channel_t channel = parsed_text(R"(<rss><channel>
<item><title>1</title><enclosure url="http://h/a.mp3" length="1" type="audio/mpeg"/></item>
<item><title>2</title></item>
</channel></rss>)");
    ASSERT_EQ(channel.size(), 2u);
    EXPECT_EQ(channel.item(0).enclosure, "http://h/a.mp3");
    EXPECT_EQ(channel.item(1).enclosure, "");
    const channel_t atom = parsed_text(R"(<feed>
<entry><link href="page"/><link rel="enclosure" href="http://h/b.ogg"/></entry>
</feed>)");
    ASSERT_EQ(atom.size(), 1u);
    EXPECT_EQ(atom.item(0).enclosure, "http://h/b.ogg");
    EXPECT_EQ(atom.item(0).link, "page");
}

TEST(feed_parser, header_fields_fall_back_in_order) {
    const channel_t atom = parsed_text(
        R"(<feed><title>T</title><subtitle>S</subtitle><link rel="self" href="h"/></feed>)");
    EXPECT_EQ(atom.title, "T");
    // Unlike an entry, the channel accepts a link with rel="self".
    EXPECT_EQ(atom.link, "h");
    // The description is made of the title and the subtitle with a blank between them. A missing
    // part leaves no stray blank, as the next line shows with "T" alone.
    EXPECT_EQ(atom.description, "T S");
    EXPECT_EQ(parsed_text("<feed><title>T</title></feed>").description, "T");
    EXPECT_EQ(parsed_text("<feed><id>x</id></feed>").description, "");
    // The title and link inside the channel are empty here, so the ones beside it, directly under
    // the root, are used. An empty header field therefore does not end the search, unlike the
    // empty date of an item.
    const channel_t rss = parsed_text("<rss><channel><title></title><link></link></channel>"
                                      "<title>Root</title><link href=\"h\"/></rss>");
    EXPECT_EQ(rss.title, "Root");
    EXPECT_EQ(rss.link, "h");
}

TEST(feed_parser, reads_no_header_when_told_not_to) {
    channel_t channel;
    // Has to be set before parsing, since the header is read in the same pass as the items.
    channel.read_header = false;
    channel.parse_text(
        "<rss><channel><title>T</title><item><title>I</title></item></channel></rss>");
    EXPECT_EQ(channel.title, "");
    ASSERT_EQ(channel.size(), 1u);
    // Clearing removes the items but keeps this setting, so a channel can be used again without
    // setting it anew.
    channel.clear();
    EXPECT_FALSE(channel.read_header);
    EXPECT_TRUE(channel.empty());
}

TEST(feed_parser, keeps_references_and_cdata_as_written) {
    const channel_t channel =
        parsed_text("<rss><channel><item><title>a &amp;amp; &#1040;</title>"
                    "<description><![CDATA[<b>&amp;</b>]]></description></item></channel></rss>");
    ASSERT_EQ(channel.size(), 1u);
    // Nothing is decoded while parsing. Decoding here and again in the later step would turn
    // "&amp;amp;" into a bare "&".
    EXPECT_EQ(channel.item(0).title, "a &amp;amp; &#1040;");
    // Only the CDATA wrapper goes; the text inside keeps both its tags and its references.
    EXPECT_EQ(channel.item(0).description, "<b>&amp;</b>");
}

TEST(feed_parser, parse_text_appends_and_parse_element_skips_encoding_work) {
    channel_t channel;
    channel.parse_text("<rss><item><title>1</title></item></rss>");
    // The result is the number of items the channel now holds, not the number just added: one from
    // the first text and one from this.
    EXPECT_EQ(channel.parse_text("<rss><item><title>2</title></item></rss>"), 2u);
    EXPECT_EQ(channel.item(1).title, "2");

    orvik::xml::node root;
    root.parse("<atom:feed><atom:entry><atom:title>x</atom:title></atom:entry></atom:feed>");
    channel_t from_tree;
    // A tree has already been read into text, so no encoding is detected and the name stays empty.
    // The prefix "atom:" is ignored when names are compared.
    EXPECT_EQ(from_tree.parse_element(root), 1u);
    EXPECT_EQ(from_tree.item(0).title, "x");
    EXPECT_EQ(from_tree.encoding, "");
}

TEST(feed_parser, a_filter_sees_the_fields_the_items_get_and_keeps_only_what_it_takes) {
    test_support::temp_dir dir;
    const std::string path = dir.file("feed.xml");
    test_support::write_bytes(path, R"(<feed>
<entry><summary>S</summary><content>C</content><date>D1</date></entry>
<entry><title>T2</title><description>Teaser</description><encoded>Full</encoded></entry>
<entry><title>T3</title><description>Teaser</description><full-text>Text</full-text></entry>
<entry><title>T4</title><full-text>Text only</full-text><pubDate>D4</pubDate></entry>
</feed>)");
    const channel_t whole = parsed_file_at(path);
    ASSERT_EQ(whole.size(), 4u);

    std::vector<item_t> previews;
    channel_t odd;
    ASSERT_TRUE(odd.parse_file(path, [&](const item_preview& item) {
        previews.push_back({std::string(item.date), std::string(item.title), "",
                            std::string(item.description), "", "", ""});
        return previews.size() % 2 == 1;
    }));
    ASSERT_EQ(previews.size(), whole.size());
    for (size_t i = 0; i < previews.size(); ++i) {
        EXPECT_EQ(previews[i].date, whole.item(i).date) << i;
        EXPECT_EQ(previews[i].title, whole.item(i).title) << i;
        EXPECT_EQ(previews[i].description, whole.item(i).description) << i;
    }
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd.item(0).description, whole.item(0).description);
    EXPECT_EQ(odd.item(1).title, "T3");
    EXPECT_EQ(odd.item(1).description, whole.item(2).description);
}

TEST(feed_parser, items_a_filter_leaves_out_count_towards_the_limit) {
    test_support::temp_dir dir;
    const std::string path = dir.file("many.xml");
    std::string document = "<rss><channel>";
    // The "<=" is meant: it writes one item more than the limit, titled from 0 to max_items.
    for (size_t i = 0; i <= channel_t::max_items; ++i)
        document += "<item><title>" + std::to_string(i) + "</title></item>";
    test_support::write_bytes(path, document + "</channel></rss>");
    channel_t channel;
    size_t seen = 0;
    ASSERT_TRUE(channel.parse_file(path, [&](const item_preview& item) {
        ++seen;
        // Accepts just the first item and the one beyond the limit. If refused items did not
        // count, the last one would be reached and the channel would hold two.
        return item.title == "0" || item.title == std::to_string(channel_t::max_items);
    }));
    // The parser stops at the limit, so the filter is never shown the item titled max_items.
    EXPECT_EQ(seen, channel_t::max_items);
    ASSERT_EQ(channel.size(), 1u);
    EXPECT_EQ(channel.item(0).title, "0");
}

TEST(feed_parser, reports_only_an_unreadable_file_as_a_failure) {
    test_support::temp_dir dir;
    // Starts with a filled channel, so the checks below show that a failed read leaves nothing of
    // the earlier feed behind.
    channel_t channel = parsed_file("rss20-utf8-declared.xml");
    EXPECT_FALSE(channel.parse_file(dir.file("missing.xml")));
    EXPECT_TRUE(channel.empty());
    EXPECT_EQ(channel.title, "");
    EXPECT_EQ(channel.encoding, "");

    // Empty, plain or badly formed text is no failure, because the file could be read. The caller
    // has to look at the channel itself to learn that it found no items.
    for (const char* bytes : {"", "not xml at all", "<![CDATA[ unterminated", "<<<>>>", "</rss>"}) {
        const std::string path = dir.file("odd.xml");
        test_support::write_bytes(path, bytes);
        EXPECT_TRUE(channel.parse_file(path)) << bytes;
        EXPECT_TRUE(channel.empty()) << bytes;
    }
    // A download cut short inside a tag still gives the items completed before the cut.
    EXPECT_TRUE(channel.parse_file(data_file("rss20-truncated-inside-a-tag.xml")));
    // One complete item is enough here. How many came before the cut is not checked.
    ASSERT_FALSE(channel.empty());
    EXPECT_EQ(channel.item(0).title, "Телескоп увидел далёкую галактику");
    EXPECT_EQ(channel.item(0).link, "http://science.example.ru/news/1");
}

TEST(feed_parser, converts_only_the_shown_texts) {
    channel_t channel;
    channel.title = "Лента";
    channel.description = "Описание";
    channel.link = "http://x/Лента";
    channel.image = "http://x/Лента.png";
    channel.add_item({"Дата", "Заголовок", "http://x/Статья", "Текст", "Автор", "Раздел", ""});

    channel_t titles_only = channel;
    titles_only.encoding = "utf-8";
    titles_only.convert_channel("utf-8", false);
    EXPECT_EQ(titles_only.encoding, "utf-8");
    EXPECT_EQ(titles_only.title, ansi("Лента"));
    EXPECT_EQ(titles_only.description, ansi("Описание"));
    EXPECT_EQ(titles_only.link, "http://x/Лента");
    EXPECT_EQ(titles_only.image, "http://x/Лента.png");
    const item_t& item = titles_only.item(0);
    EXPECT_EQ(item.title, ansi("Заголовок"));
    EXPECT_EQ(item.author, ansi("Автор"));
    EXPECT_EQ(item.category, ansi("Раздел"));
    EXPECT_EQ(item.description, "Текст");
    EXPECT_EQ(item.date, ansi("Дата")); // shown as written when it cannot be read
    EXPECT_EQ(item.link, "http://x/Статья");

    channel_t all = channel;
    all.convert_channel("", true);
    EXPECT_EQ(all.encoding, "windows-1251");
    EXPECT_EQ(all.item(0).description, ansi("Текст"));

    channel_t unknown = channel;
    unknown.convert_channel("iso-8859-5", true);
    EXPECT_EQ(unknown.encoding, "windows-1251");
    EXPECT_EQ(unknown.title, "Лента");

    channel_t koi;
    koi.title = "\xC1\xC2"; // "аб" in KOI8-R
    koi.convert_channel("koi8-r", true);
    EXPECT_EQ(koi.title, ansi("аб"));
}

TEST(feed_parser, decodes_every_field_but_the_dates) {
    channel_t channel;
    channel.title = "&lt;p&gt;&#1040;";
    channel.description = channel.link = channel.image = "&amp;";
    channel.add_item({"&amp;", "&#1040;&lt;", "a&amp;b", "&lt;p&gt;", "&quot;", "&laquo;", ""});

    channel_t full = channel;
    full.decode_channel_entities();
    EXPECT_EQ(full.title, "<p>" + ansi("А"));
    EXPECT_EQ(full.link, "&");
    EXPECT_EQ(full.image, "&");
    const item_t& item = full.item(0);
    EXPECT_EQ(item.date, "&amp;");
    EXPECT_EQ(item.title, ansi("А") + "<");
    EXPECT_EQ(item.link, "a&b");
    EXPECT_EQ(item.description, "<p>");
    EXPECT_EQ(item.author, "\"");
    EXPECT_EQ(item.category, ansi("«"));

    channel_t markup = channel;
    markup.decode_channel_markup_entities();
    EXPECT_EQ(markup.title, "<p>&#1040;");
    EXPECT_EQ(markup.item(0).title, "&#1040;<");
    EXPECT_EQ(markup.item(0).date, "&amp;");
}

} // namespace
