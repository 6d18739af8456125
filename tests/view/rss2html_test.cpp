#include "view/rss2html.h"

#include "content/ansi.h"
#include "test_support.h"
#include "view/builtin_template.h"
#include "xml/node.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvik;

using test_support::data_file;
using test_support::read_bytes;
using test_support::temp_dir;
using test_support::write_bytes;

namespace {

// A template whose item section shows every item variable between bars.
const char* const probe_template = R"(<feed><heading>
<head><![CDATA[<head>%[feed_title]%</head>]]></head>
<body><![CDATA[<body>%[items]%</body>]]></body></heading>
<item><![CDATA[[%[counter]%|%[title]%|%[link]%|%[pubDate]%|%[author]%|%[category]%|%[description]%|%[feed_title]%]
]]></item></feed>)";

std::string rss(const std::string& items, const std::string& header = "<title>T</title>") {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><rss><channel>" + header + items +
           "</channel></rss>";
}

std::string render_probe(rss2html& generator, const std::string& document) {
    generator.set_template_text(probe_template);
    generator.render_text(document);
    const std::string& page = generator.output();
    const size_t begin = page.find("<body>") + 6, end = page.rfind("</body>");
    return page.substr(begin, end - begin);
}

TEST(PageGenerator, ItemVariablesFollowTheItemsFields) {
    struct item_case {
        const char* item;
        const char* expected;
    };
    for (const auto& c : {
             item_case{"<item><title>A</title><link>http://l/1</link>"
                       "<pubDate>Mon, 02 Jan 2023 10:00:00 GMT</pubDate><author>Ann</author>"
                       "<category>C</category><description>D</description></item>",
                       "[1|A|http://l/1|02.01.2023 10:00:00|Ann|C|D|T]\n"},
             item_case{"<item><link>http://www.name.tld/x</link></item>",
                       "[1|...|http://www.name.tld/x||name|||T]\n"},
             item_case{"<item><title>x</title><pubDate>someday</pubDate></item>",
                       "[1|x||someday||||T]\n"},
             item_case{"<item><description>&lt;a target=\"_blank\"&gt;_blank_blank"
                       "&lt;/a&gt;</description></item>",
                       "[1|...|||||<a target=\"_self\">_self_self</a>|T]\n"},
             item_case{"<item><title>&amp;amp; &quot;q&quot; &laquo;&nbsp;&copy;</title></item>",
                       "[1|&amp; &quot;q&quot; \xAB &copy;||||||T]\n"},
             item_case{"<item/><item/>", "[1|...||||||T]\n[2|...||||||T]\n"},
         }) {
        rss2html generator;
        EXPECT_EQ(render_probe(generator, rss(c.item)), c.expected) << c.item;
    }
}

TEST(PageGenerator, AnItemWithoutTitleOrAuthorGetsADashAndTheSiteName) {
    rss2html generator;
    generator.set_template_text(probe_template);
    channel_t channel;
    channel.add_item({"", "", "http://www.name.tld/x", "", "", "", ""});
    generator.render_channel(channel);
    EXPECT_NE(generator.output().find("[1|-|http://www.name.tld/x||name|"), std::string::npos);
    EXPECT_EQ(channel.items[0].author, "name") << "the author is written into the channel";
}

TEST(PageGenerator, ItemsDatedAfterTheReferenceAreCountedNew) {
    const std::string items = rss("<item><pubDate>Mon, 02 Jan 2023 10:00:00 GMT</pubDate></item>"
                                  "<item><pubDate>Tue, 03 Jan 2023 10:00:00 GMT</pubDate></item>"
                                  "<item><pubDate>not a date</pubDate></item><item/>");
    struct reference_case {
        const char* reference;
        int new_items;
    };
    // The date that cannot be read is as new as the item before it; the item without a date
    // is never new.
    for (const auto& c :
         {reference_case{"", 0}, reference_case{"garbage", 0},
          reference_case{"02.01.2023 12:00:00", 2}, reference_case{"01.01.1950 00:00:00", 3},
          reference_case{"03.01.2023 10:00:00", 0}}) {
        rss2html generator;
        generator.set_reference_date(c.reference);
        generator.render_text(items);
        EXPECT_EQ(generator.item_count(), 4) << c.reference;
        EXPECT_EQ(generator.new_item_count(), c.new_items) << c.reference;
        EXPECT_EQ(generator.has_new_items(), c.new_items > 0) << c.reference;
    }
}

TEST(PageGenerator, ItemsWithDatesInAnotherLanguageAreNeverHiddenFromTheNewCount) {
    const std::string items =
        rss("<item><pubDate>Seg, 24 Set 2018 10:00:00 -0300</pubDate></item>"
            "<item><pubDate>Dom, 23 Set 2018 18:30:00 -0300</pubDate></item>");
    rss2html generator;
    generator.set_reference_date("01.01.1950 00:00:00");
    generator.render_text(items);
    EXPECT_EQ(generator.new_item_count(), 2) << "a feed seen for the first time is new";
    EXPECT_NE(generator.output().find("<i>Seg, 24 Set 2018 10:00:00 -0300</i>"), std::string::npos)
        << "the date is shown as written";
}

TEST(PageGenerator, ItemsSeeThePageVariablesOfTheirOwnPage) {
    rss2html generator;
    generator.set_template_text(probe_template);
    EXPECT_EQ(render_probe(generator, rss("<item/>", "<title>First</title>")),
              "[1|...||||||First]\n");
    EXPECT_EQ(render_probe(generator, rss("<item/>", "<title>Second</title>")),
              "[1|...||||||Second]\n");
}

TEST(PageGenerator, BuiltInTemplateFramesThePage) {
    rss2html generator;
    generator.render_text(rss("<item/><item/><item><title>Third</title></item>"));
    const std::string& page = generator.output();
    EXPECT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<html>\n", 0), 0u);
    EXPECT_TRUE(page.ends_with("\r</html>\n"));
    EXPECT_NE(page.find("<a name=\"#item3\" href=\"\">Third</a>"), std::string::npos);
    EXPECT_NE(page.find("charset=windows-1251"), std::string::npos);
    EXPECT_EQ(builtin_template().substr(0, 6), "<feed>");
    EXPECT_NE(builtin_template().find(ansi("По умолчанию")), std::string::npos);
}

TEST(PageGenerator, ItemLinksStayInTheirAttributeAndRunNoScripts) {
    struct link_case {
        std::string link; // as the document writes it
        std::string href; // as the built-in template's page has it
    };
    for (const auto& c : {
             link_case{"http://x.example/a?b=1&amp;c=2", "http://x.example/a?b=1&amp;c=2"},
             link_case{"http://x.example/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
                       "http://x.example/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
             link_case{"http://x.example/a b' onmouseover=`x`",
                       "http://x.example/a%20b&#39;%20onmouseover=&#96;x&#96;"},
             link_case{"  http://x.example/  ", "http://x.example/"},
             link_case{"javascript:alert(1)", "#"},
             link_case{"JaVaScRiPt:alert(1)", "#"},
             link_case{" \x01\x1F javascript:alert(1)", "#"},
             link_case{"java\tscr\nipt:alert(1)", "#"},
             link_case{"javascript&#58;alert(1)", "#"},
             link_case{"vbscript:msgbox", "#"},
             link_case{"DATA:text/html,&lt;script&gt;alert(1)&lt;/script&gt;", "#"},
             link_case{"file:///etc/passwd", "#"},
             link_case{"&#106;avascript:alert(1)", "&amp;#106;avascript:alert(1)"},
             link_case{"javascripts:x", "javascripts:x"},
             link_case{"/relative/javascript:x", "/relative/javascript:x"},
         }) {
        rss2html generator;
        generator.render_text(rss("<item><title>t</title><link>" + c.link + "</link></item>"));
        const std::string& page = generator.output();
        EXPECT_NE(page.find("href=\"" + c.href + "\">t</a>"), std::string::npos) << c.link << "\n"
                                                                                 << page;
    }
}

TEST(PageGenerator, TheChannelsLinksAndEncodingCannotLeaveTheirAttributes) {
    channel_t channel;
    channel.encoding = "utf-8\"><script>alert(1)</script>";
    channel.link = "\"><script>alert(2)</script>";
    channel.image = "javascript:alert(3)";
    rss2html generator;
    generator.set_template_text(
        "<feed><heading><head><![CDATA[<head><meta content=\"charset=%[feed_charset]%\"/>]]>"
        "</head><body><![CDATA[<body><a href=\"%[feed_link]%\"><img src=%[feed_image]%>"
        "</a></body>]]></body></heading><item/></feed>");
    const std::string& page = generator.render_channel(channel);
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_NE(page.find("content=\"charset=\""), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=#>"), std::string::npos) << page;
}

// The page of a UTF-8 feed with control characters, broken sequences and direction
// overrides left open, the raw characters and references both.
TEST(PageGenerator, HostileTextGivesAValidPageWithItsDirectionKeptInsideEachField) {
    rss2html generator;
    generator.render_text(read_bytes(data_file("page-rss20-utf8-controls-broken-bytes-bidi.xml")));
    const std::string& page = generator.output();
    EXPECT_EQ(test_support::iconv_convert(page, "UTF-8", "UTF-8"), page) << "valid UTF-8";
    for (const char byte : page) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_FALSE((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0x7F)
            << "control " << static_cast<int>(code);
    }
    EXPECT_EQ(page.find("\xC2\x85"), std::string::npos) << "a C1 control";
    const std::string isolate = "&#8296;", pop_embedding = "&#8236;", pop_isolate = "&#8297;";
    EXPECT_NE(
        page.find(">" + isolate + "Evil \xE2\x80\xAE title" + pop_embedding + pop_isolate + "</a>"),
        std::string::npos)
        << page;
    EXPECT_NE(page.find("abcdefg ?\?( ?\?? ?\?? end\tok"), std::string::npos) << page;
    // The stray closing first is dropped; "&amp;#8294;" is decoded into an isolate too.
    EXPECT_NE(page.find(isolate + "x &#x202E;y &#8294;z &#8294;w" + pop_isolate + pop_isolate +
                        pop_embedding + pop_isolate + "</div>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(";nothing to change</div>"), std::string::npos);
}

TEST(PageGenerator, AWindows1251PageDropsTheByteItHasNoCharacterFor) {
    rss2html generator;
    generator.render_text(rss("<item><title>a\x98"
                              "b\x01\xC0</title></item>"));
    EXPECT_NE(generator.output().find(">ab\xC0</a>"), std::string::npos) << generator.output();
}

TEST(PageGenerator, ADocumentWithoutItemsHasNoItemSections) {
    rss2html generator;
    generator.render_text(rss(""));
    EXPECT_TRUE(generator.no_items());
    EXPECT_FALSE(generator.has_new_items());
    EXPECT_EQ(generator.output().find("<table"), std::string::npos);
}

TEST(PageGenerator, EntitiesStayReferencesWhereThePageCannotHoldTheirBytes) {
    struct encoding_case {
        const char* encoding;
        const char* expected;
    };
    for (const auto& c : {encoding_case{"windows-1251", "<b>\x97&\xAB x</b>"},
                          encoding_case{"utf-8", "<b>&mdash;&&laquo; x</b>"},
                          encoding_case{"koi8-r", "<b>&mdash;&&laquo; x</b>"}}) {
        rss2html generator;
        generator.set_template_text(probe_template);
        const std::string document =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
            "\"?><rss><channel><item><description><![CDATA[<b>&mdash;&amp;&laquo;&#32;x</b>]]>"
            "</description></item></channel></rss>";
        generator.render_text(document);
        EXPECT_NE(generator.output().find(c.expected), std::string::npos) << c.encoding << "\n"
                                                                          << generator.output();
    }
}

TEST(PageGenerator, AWebPageIsShownWithAbsoluteLinksAndCountsAsNew) {
    const std::string html = "<html><body><a href=\"/a\">a</a><img src=\"b.png\"></body></html>";
    rss2html generator;
    generator.generate_text(html, "http://host/");
    EXPECT_EQ(generator.item_count(), 1);
    EXPECT_EQ(generator.new_item_count(), 1);
    EXPECT_EQ(generator.output(),
              "<html><body><a href=\"http://host/a\">a</a><img src=\"http://host/b.png\">"
              "</body></html>");
    EXPECT_EQ(generator.render_text(html), html) << "render_text leaves the links";
}

TEST(PageGenerator, ATemplateFileSetsColoursAndTheThreeTemplates) {
    temp_dir dir;
    const std::string path = dir.file("t.xml");
    write_bytes(path, "<feed>\r\n<settings bgcolor=\"#102030\" textcolor=\"#0000FF\" "
                      "darkbgcolor=\"red\"/>\r\n<heading><head><![CDATA[<h>%[feed_title]%</h>]]>"
                      "</head><body><![CDATA[<b>%[items]%</b>]]></body></heading>\r\n"
                      "<item><![CDATA[<i>%[title]%</i>]]></item></feed>");
    rss2html generator;
    ASSERT_TRUE(generator.load_template(path));
    EXPECT_EQ(generator.background_color(), 0x10 + 0x20 * 256 + 0x30 * 65536);
    EXPECT_EQ(generator.dark_background_color(), -1);
    EXPECT_EQ(generator.text_color(), 0xFF * 65536);
    EXPECT_EQ(generator.render_text(rss("<item><title>x</title></item>")),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<html><h>T</h>"
              "<b><i>x</i></b>\r</html>\n");
    EXPECT_EQ(generator.head_text(), "<h>T</h>");
}

TEST(PageGenerator, TemplatesOfAnotherShapeOrMissingFilesKeepWhatTheyCan) {
    rss2html generator;
    const std::string builtin_page = generator.render_text(rss(""));
    generator.set_template_text("<other><x a=\"1\">%[title]%</x></other>");
    EXPECT_EQ(generator.item_template().template_text(),
              "<other>\n    <x a=\"1\">%[title]%</x>\n</other>\n");
    EXPECT_EQ(generator.render_text(rss("")), builtin_page) << "the page template stays";
    EXPECT_FALSE(generator.load_template("/nonexistent/template.xml"));
    generator.set_template_text("<feed/>");
    EXPECT_EQ(generator.render_text(rss("<item/>")),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<html>\r</html>\n");
    EXPECT_EQ(generator.background_color(), -1);
}

TEST(PageGenerator, StylesAreAppendedLineByLine) {
    temp_dir dir;
    write_bytes(dir.file("a.css"), "a {}\r\nb {}");
    write_bytes(dir.file("b.css"), "c {}\n");
    rss2html generator;
    generator.load_styles(dir.file("a.css"));
    generator.load_styles(dir.file("b.css"));
    generator.load_styles(dir.file("missing.css"));
    EXPECT_EQ(generator.style_text(), "a {}\nb {}\nc {}\n");
}

// The sheet closes every page's head, after the template's own rules, so that it wins over
// them; a template without a head gets it first in the page.
TEST(PageGenerator, TheStyleSheetGoesIntoThePageWhateverTheTemplate) {
    temp_dir dir;
    write_bytes(dir.file("mine.css"), "body { color: rgb(1, 2, 3); } /* </style><script> */");
    const std::string sheet = "<style type=\"text/css\">\nbody { color: rgb(1, 2, 3); } /* "
                              "<\\/style><script> */\n</style>\n";
    const std::string templates = ORVIK_SOURCE_DIR "/resources/templates/";
    for (const std::string& chosen : {std::string(), templates + "dark.xml",
                                      templates + "compact.xml", std::string("<feed/>")}) {
        SCOPED_TRACE(chosen.empty() ? "built-in" : chosen);
        rss2html generator;
        generator.load_styles(dir.file("mine.css"));
        if (chosen.starts_with("<")) {
            generator.set_template_text(chosen);
        } else if (!chosen.empty()) {
            ASSERT_TRUE(generator.load_template(chosen));
        }
        const std::string page = generator.render_text(rss("<title>t</title><item/>"));
        const size_t at = page.find(sheet);
        ASSERT_NE(at, std::string::npos) << page;
        EXPECT_EQ(page.find("</style><script>"), std::string::npos) << "the sheet ended early";
        const size_t head_end = page.find("</head>");
        if (head_end == std::string::npos) {
            EXPECT_EQ(at, page.find("<html>") + 6);
            continue;
        }
        EXPECT_EQ(at + sheet.size(), head_end);
        const size_t own = page.find("<style", 0);
        EXPECT_TRUE(own == at || own < at) << "after the template's own style";
    }
}

TEST(PageGenerator, GeneratingAFileWritesThePageInTextModeOrLeavesTheOldOne) {
    temp_dir dir;
    const std::string page = dir.file("page.html");
    write_bytes(page, "old");
    rss2html generator;
    EXPECT_FALSE(generator.generate_file(dir.file("missing.xml"), page, ""));
    EXPECT_EQ(read_bytes(page), "old");
    write_bytes(dir.file("doc.xml"), rss("<item/>"));
    ASSERT_TRUE(generator.generate_file(dir.file("doc.xml"), page, ""));
    const std::string bytes = read_bytes(page);
    EXPECT_EQ(bytes.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<html>\r\n", 0),
              0u);
    EXPECT_TRUE(bytes.ends_with("\r</html>\r\n\r\n"));
    EXPECT_EQ(bytes, generator.page_bytes());
    EXPECT_FALSE(generator.write_page(dir.file("no-such-dir/page.html")));
}

TEST(PageGenerator, ABigPageIsWrittenInPiecesWithMessagesProcessedBetween) {
    temp_dir dir;
    channel_t channel;
    channel.encoding = "windows-1251";
    // Line feeds everywhere, so that pieces begin and end next to them.
    const std::string lines(10000, '\n');
    for (int i = 0; i < 400; ++i)
        channel.items.push_back({"", "t", "", lines + "x" + lines, "", "", ""});
    rss2html generator;
    generator.render_channel(channel);
    ASSERT_GT(generator.output().size(), 3u << 20);
    int messages = 0;
    generator.process_messages = [&] { ++messages; };
    ASSERT_TRUE(generator.write_page(dir.file("page.html")));
    EXPECT_GE(messages, 3);
    EXPECT_EQ(read_bytes(dir.file("page.html")), generator.page_bytes());
}

TEST(PageGenerator, AnElementTreeWithoutEncodingTakesTheGeneratorsOwn) {
    orvik::xml::node root;
    root.parse("<rss><channel><title>R</title><item><title>x</title></item></channel></rss>");
    rss2html generator;
    generator.set_encoding("windows-1251");
    generator.render_element(root);
    EXPECT_EQ(generator.encoding(), "windows-1251");
    EXPECT_EQ(generator.item_count(), 1);
    EXPECT_NE(generator.output().find("charset=windows-1251"), std::string::npos);
}

TEST(PageGenerator, AKoi8rFeedKeepsItsBytes) {
    rss2html generator;
    generator.render_text(read_bytes(data_file("page-rss10-koi8r.xml")));
    EXPECT_EQ(generator.encoding(), "koi8-r");
    const std::string koi8_title = "\xE7\xC1\xDA\xC5\xD4\xC1"; // the channel title as stored
    EXPECT_NE(generator.output().find("<title>" + koi8_title + "</title>"), std::string::npos);
    EXPECT_NE(generator.output().find("charset=koi8-r"), std::string::npos);
}

// Golden pages: each fixture's page as the generator writes it, reviewed by eye.
TEST(PageGenerator, PagesMatchTheGoldenFiles) {
    struct golden_case {
        const char* document;
        const char* template_file; // under resources/templates/, or ""
        const char* base;
        const char* expected;
    };
    const char* const reference = "02.01.2023 12:00:00";
    for (const auto& c : {
             golden_case{"page-rss20-utf8-entities-blank-targets.xml", "", "",
                         "page-rss20-utf8-entities-blank-targets.expected.html"},
             golden_case{"page-rss20-windows1251-cdata.xml", "", "",
                         "page-rss20-windows1251-cdata.expected.html"},
             golden_case{"page-rss10-koi8r.xml", "", "", "page-rss10-koi8r.expected.html"},
             golden_case{"page-atom10-utf8-alternate-link.xml", "", "",
                         "page-atom10-utf8-alternate-link.expected.html"},
             golden_case{"page-html-instead-of-feed.html", "", "http://old.example.com/",
                         "page-html-instead-of-feed.expected.html"},
             golden_case{"page-rss20-utf8-entities-blank-targets.xml", "compact.xml", "",
                         "page-template-compact.expected.html"},
             golden_case{"page-rss20-windows1251-cdata.xml", "dark.xml", "",
                         "page-template-dark.expected.html"},
         }) {
        temp_dir dir;
        rss2html generator;
        if (*c.template_file) {
            ASSERT_TRUE(generator.load_template(std::string(ORVIK_SOURCE_DIR) +
                                                "/resources/templates/" + c.template_file));
        }
        generator.set_reference_date(reference);
        ASSERT_TRUE(generator.generate_file(data_file(c.document), dir.file("page.html"), c.base));
        EXPECT_EQ(read_bytes(dir.file("page.html")), read_bytes(data_file(c.expected)))
            << c.document << " " << c.template_file;
    }
}

TEST(PageGenerator, TheShippedTemplatesLoad) {
    struct shipped_case {
        const char* file;
        int background;
    };
    for (const auto& c : {shipped_case{"compact.xml", -1},
                          shipped_case{"dark.xml", 0x1E + 0x1F * 256 + 0x22 * 65536}}) {
        rss2html generator;
        ASSERT_TRUE(generator.load_template(std::string(ORVIK_SOURCE_DIR) +
                                            "/resources/templates/" + c.file));
        EXPECT_EQ(generator.background_color(), c.background) << c.file;
        generator.render_text(rss("<item/><item/><item/>"));
        EXPECT_NE(generator.output().find("name=\"#item3\""), std::string::npos)
            << c.file << ": the item jump needs the anchors";
    }
}

} // namespace
