// Feed texts crafted to become markup stay text in the pages made with every template the
// program ships: the page of a hostile feed has the tags and attributes of a harmless one.

#include "view/page_text.h"
#include "view/rss2html.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace orvik;

namespace {

// The fields of one item as the document writes them (markup of the document's own).
struct item_texts {
    std::string title, link, author, category, date;
};

std::string feed(const std::string& title, const std::string& description,
                 const std::vector<item_texts>& items) {
    std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\">"
                           "<channel><title>" +
                           title + "</title><link>http://h.test/</link><description>" +
                           description + "</description>";
    for (const item_texts& item : items) {
        document += "<item><title>" + item.title + "</title><link>" + item.link + "</link>";
        if (!item.author.empty())
            document += "<author>" + item.author + "</author>";
        document += "<category>" + item.category + "</category><pubDate>" + item.date +
                    "</pubDate><description>d</description></item>";
    }
    return document + "</channel></rss>";
}

const std::vector<item_texts> hostile_items = {
    // No author: the page names the site of the link.
    {"<![CDATA[<script>alert(1)</script>]]>", "http://a&lt;script&gt;alert(9)&lt;/script&gt;.b/x",
     "", "&lt;/em&gt;&lt;iframe src=javascript:alert(4)&gt;", "<![CDATA[<script>x</script>]]>"},
    {"&lt;img src=x onerror=alert(2)&gt;", "javascript:alert(5)",
     "<![CDATA[<b onmouseover=alert(3)>x</b>]]>", "<![CDATA[</font><img src=x onerror=y>]]>",
     "&lt;b&gt;someday"},
    {"\" onmouseover=\"alert(6)' onfocus='x", "http://h/&quot; onmouseover=&quot;alert(7)", "",
     "&amp;lt;script&amp;gt;", "Mon, 02 Jan 2023 10:00:00 GMT"},
    {"&lt;a href=&quot;javascript:alert(8)&quot;&gt;t&lt;/a&gt;",
     "http://&lt;img src=x onerror=alert(10)&gt;", "", "", ""},
};

const std::vector<item_texts> harmless_items = {
    {"t", "http://a.test/x", "", "c", "someday"},
    {"t", "http://a.test/x", "a", "c", "someday"},
    {"t", "http://a.test/x", "", "c", "Mon, 02 Jan 2023 10:00:00 GMT"},
    {"t", "http://a.test/x", "", "", ""},
};

// Each tag of an HTML text as its name and the names of its attributes, in order; the
// values of href and src attributes in `addresses`.
std::vector<std::string> tags_of(const std::string& html, std::vector<std::string>& addresses) {
    std::vector<std::string> tags;
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at)) {
        ++at;
        if (at >= html.size())
            break;
        if (html.compare(at, 3, "!--") == 0) {
            tags.push_back("!--");
            at = html.find("-->", at);
            continue;
        }
        std::string tag;
        while (at < html.size() && !is_space(html[at]) && html[at] != '>')
            tag += static_cast<char>(std::tolower(static_cast<unsigned char>(html[at++])));
        while (at < html.size() && html[at] != '>') {
            if (is_space(html[at]) || html[at] == '/') {
                ++at;
                continue;
            }
            std::string name;
            while (at < html.size() && !is_space(html[at]) && html[at] != '=' && html[at] != '>')
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[at++])));
            tag += " " + name;
            if (at >= html.size() || html[at] != '=')
                continue;
            ++at;
            std::string value;
            if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
                const size_t end = html.find(html[at], at + 1);
                value = html.substr(at + 1, end - at - 1);
                at = end == std::string::npos ? html.size() : end + 1;
            } else {
                while (at < html.size() && !is_space(html[at]) && html[at] != '>')
                    value += html[at++];
            }
            if (name == "href" || name == "src")
                addresses.push_back(value);
        }
        tags.push_back(tag);
    }
    return tags;
}

TEST(HostilePageText, FeedTextsMakeNoMarkupInThePagesOfEveryShippedTemplate) {
    std::vector<std::string> templates = {""}; // the built-in one
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ORVIK_SOURCE_DIR) +
                                                                 "/resources/templates"))
        if (entry.path().extension() == ".xml")
            templates.push_back(entry.path().string());
    ASSERT_GT(templates.size(), 1u);
    const std::string hostile = feed("&lt;/title&gt;&lt;script&gt;alert(11)&lt;/script&gt;",
                                     "<![CDATA[<img src=x onerror=alert(12)>]]>", hostile_items);
    const std::string harmless = feed("T", "D", harmless_items);
    for (const std::string& path : templates) {
        SCOPED_TRACE(path.empty() ? "the built-in template" : path);
        const auto page_of = [&](const std::string& document) {
            rss2html generator;
            if (!path.empty()) {
                EXPECT_TRUE(generator.load_template(path));
            }
            generator.render_text(document);
            return generator.output();
        };
        const std::string page = page_of(hostile);
        std::vector<std::string> addresses, harmless_addresses;
        EXPECT_EQ(tags_of(page, addresses), tags_of(page_of(harmless), harmless_addresses)) << page;
        for (const std::string& address : addresses)
            EXPECT_FALSE(has_unsafe_scheme(address)) << address;
        EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    }
}

// The site name stands in for a missing author, and the texts read as the feed wrote them.
TEST(HostilePageText, TheTextsShowAsWritten) {
    rss2html generator;
    const std::string& page = generator.render_text(feed("T", "D", {hostile_items[0]}));
    EXPECT_NE(page.find("<em>a&lt;script&gt;alert(9)&lt;/script&gt;</em>"), std::string::npos)
        << page;
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;</a>"), std::string::npos) << page;
}

TEST(HostilePageText, KeepsReferencesAndEscapesTheRest) {
    struct text_case {
        const char* text;
        const char* page;
    };
    const text_case cases[] = {
        {"a < b > c", "a &lt; b &gt; c"},
        {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
        {"Tom & Jerry &", "Tom &amp; Jerry &amp;"},
        {"&amp; &mdash; &#1040; &#x44F; &#38;#252;", "&amp; &mdash; &#1040; &#x44F; &#38;#252;"},
        {"&#; &#x; &; &a b; &1a;", "&amp;#; &amp;#x; &amp;; &amp;a b; &amp;1a;"},
        {"&mdash", "&amp;mdash"},
    };
    for (const text_case& c : cases)
        EXPECT_EQ(page_text(c.text), c.page) << c.text;
}

} // namespace
