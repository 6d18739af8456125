#include "allocation_count.h"
#include "content/addresses.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvik;

namespace {

TEST(MakeLinksAbsolute, PrefixesRelativeValuesWithTheBase) {
    struct rewrite {
        const char* base;
        std::string html;
        std::string result;
    };
    for (const rewrite& c : {
             rewrite{"http://host/", "<a href=\"/a\">", "<a href=\"http://host/a\">"},
             rewrite{"http://host/", "<a href=\"b\">", "<a href=\"http://host/b\">"},
             rewrite{"http://host/page.html", "<a href=\"/a\">",
                     "<a href=\"http://host/page.html/a\">"},
             rewrite{"http://host/page.html", "<a href='b'>", "<a href='http://host/page.html/b'>"},
             rewrite{"host", "<a href=x>", "<a href=http://host/x>"},
             rewrite{"http://host/", "<a href=\"http://other/\">", "<a href=\"http://other/\">"},
             rewrite{"http://host/", "<a href=\"https://other/\">",
                     "<a href=\"http://host/https://other/\">"},
             rewrite{"http://host/", "<a href=\"#top\">", "<a href=\"http://host/#top\">"},
             rewrite{"http://host/", "<img src=\"i.png\">", "<img src=\"http://host/i.png\">"},
             rewrite{"http://host/", "<IMG SRC=\"i.png\">", "<IMG SRC=\"i.png\">"},
             rewrite{"http://host/", "<a href=\"a\"><a href=\"b\">",
                     "<a href=\"http://host/a\"><a href=\"http://host/b\">"},
             rewrite{"http://host/", "<a href=\"\">", "<a href=\"http://host/\">"},
             rewrite{"http://host/", "href=unterminated", "href=unterminated"},
             rewrite{"http://host/", "href=", "href="},
             rewrite{"http://host/", "", ""},
         }) {
        std::string html = c.html;
        make_links_absolute(html, c.base);
        EXPECT_EQ(html, c.result) << c.html;
    }
}

TEST(ResolveAddress, ResolvesAReferenceAsABrowserWould) {
    struct resolution {
        const char* base;
        const char* reference;
        const char* result;
    };
    for (const resolution& c : {
             resolution{"http://host/feed.xml", "/blog/2012/07/16/post/",
                        "http://host/blog/2012/07/16/post/"},
             resolution{"http://host/a/b/feed.xml", "c/d.html", "http://host/a/b/c/d.html"},
             resolution{"http://host/a/b/", "../../../c", "http://host/c"},
             resolution{"http://host/a/b/", "./c/./d/..", "http://host/a/b/c/"},
             resolution{"http://host", "post", "http://host/post"},
             resolution{"https://host/a?x=1#top", "//cdn.example/i.png",
                        "https://cdn.example/i.png"},
             resolution{"http://host/a?x=1#top", "?p=42&amp;l=en", "http://host/a?p=42&amp;l=en"},
             resolution{"http://host/a?x=1#top", "#part", "http://host/a?x=1#part"},
             resolution{"http://host/a/", "b?q=/c#f", "http://host/a/b?q=/c#f"},
             resolution{"http://host:8080/a/", "/b", "http://host:8080/b"},
             resolution{"http://host/", "mailto:someone@example", "mailto:someone@example"},
             resolution{"http://host/", "  /padded \n", "http://host/padded"},
             resolution{"http://host/", "", ""}, resolution{"", "/stays", "/stays"},
             resolution{"/blog/", "post", "/blog/post"},   // resolved again later
             resolution{"sub/", "../post", "sub/../post"}, // the same
         }) {
        EXPECT_EQ(resolve_address(c.base, c.reference), c.result) << c.base << " + " << c.reference;
    }
}

TEST(MakeLinksAbsolute, ManyLinksTakeOnePass) {
    // A page with n links rewritten link by link, each time copying what surrounds it,
    // allocates in the order of n times the page; one pass allocates a few times the page.
    for (const int links : {1000, 20000}) {
        std::string html;
        for (int i = 0; i < links; ++i)
            html += "<a href=\"p\">x</a>";
        std::size_t allocated = 0;
        {
            const test_support::allocation_count count;
            make_links_absolute(html, "http://host/");
            allocated = count.bytes();
        }
        const std::string one = "<a href=\"http://host/p\">x</a>";
        ASSERT_EQ(html.size(), links * one.size());
        EXPECT_EQ(html.substr(0, one.size()), one);
        EXPECT_LE(allocated, 6 * html.size()) << links << " links";
    }
}

TEST(SiteName, IsTheFirstNameOfTheHost) {
    struct naming {
        const char* address;
        const char* name;
    };
    for (const naming& c : {
             naming{"http://www.name.tld/feed", "name"},
             naming{"https://www.name.tld/feed", "name"},
             naming{"http://blog.name.tld/", "blog"},
             naming{"name.tld", "name"},
             naming{"http://localhost/feed", "localhost/feed"},
             naming{"", ""},
         }) {
        EXPECT_EQ(site_name(c.address), c.name) << c.address;
    }
}

TEST(ConvertBlogUrl, TurnsBlogAddressesIntoMobileReadingAddresses) {
    const std::string reader = std::string(blog_mobile_host) + "/read/user/";
    struct conversion {
        std::string address;
        std::string result;
    };
    for (const conversion& c : {
             conversion{"http://someone.livejournal.com/data/rss", reader + "someone"},
             conversion{"http://someone.livejournal.com/12345.html", reader + "someone/12345"},
             conversion{"http://someone.LiveJournal.com/12345.html?thread=1",
                        reader + "someone/12345"},
             conversion{"http://someone.livejournal.com/", reader + "someone"},
             conversion{"livejournal.com/x/y", "livejournal.com/x/y"},
             conversion{"livejournal.livejournal.com/7.html", reader + "livejournal/7"},
             conversion{"http://livejournal.com/7.html", reader + "http:/7"},
             conversion{"http://example.com/livejournal", reader + "com"},
             conversion{"http://example.com/feed.xml", "http://example.com/feed.xml"},
             conversion{"", ""},
         }) {
        EXPECT_EQ(convert_blog_url(c.address), c.result) << c.address;
    }
}

TEST(RequestAddress, EncodesAsBrowsersDo) {
    struct encoding {
        const char* address; // UTF-8
        const char* request;
    };
    for (const encoding& c : {
             encoding{"http://example.org/feed.xml?a=1&b=2", "http://example.org/feed.xml?a=1&b=2"},
             encoding{"http://пример.рф/лента",
                      "http://xn--e1afmkfd.xn--p1ai/%D0%BB%D0%B5%D0%BD%D1%82%D0%B0"},
             encoding{"https://Bücher.example:8080/", "https://xn--bcher-kva.example:8080/"},
             encoding{"http://faß.de/", "http://xn--fa-hia.de/"}, // not "fass.de"
             encoding{"http://例え.テスト", "http://xn--r8jz45g.xn--zckzah"},
             encoding{"http://host/a b?q=a b", "http://host/a%20b?q=a%20b"},
             encoding{"http://host/\"<>`{}?\"<>'`", "http://host/%22%3C%3E%60%7B%7D?%22%3C%3E%27`"},
             encoding{"http://host/%D1%84?q=%20%zz", "http://host/%D1%84?q=%20%zz"},
             encoding{"http://host/ф?ф=中#ф", "http://host/%D1%84?%D1%84=%E4%B8%AD"},
             encoding{"http://host/page#top", "http://host/page"},
             encoding{"http://host/?q=1#", "http://host/?q=1"},
             encoding{"  http://host/\tfe\red\n ", "http://host/feed"},
             encoding{"http://user:пароль@host/",
                      "http://user:%D0%BF%D0%B0%D1%80%D0%BE%D0%BB%D1%8C@host/"},
             encoding{"http://[::1]:8080/ф", "http://[::1]:8080/%D1%84"},
             encoding{"host.org/ф", "host.org/%D1%84"},
             encoding{"http://ф", "http://xn--t1a"},
             encoding{"http://bad\xC3.host/", "http://bad\xC3.host/"}, // no ASCII form: left alone
             encoding{"", ""},
         }) {
        EXPECT_EQ(request_address(c.address), c.request) << c.address;
    }
}

} // namespace
