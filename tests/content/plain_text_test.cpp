// Feed texts shown as plain text, and addresses shown as the user reads them.

#include "content/ansi.h"
#include "content/plain_text.h"

#include <gtest/gtest.h>

namespace {

using orvik::ansi;

TEST(plain_text, markup_in_titles_and_descriptions_becomes_its_text) {
    const struct {
        std::string markup;
        std::string text;
    } cases[] = {
        {"plain title", "plain title"},
        {"&#x0024;4300 per m<sup>2</sup>", "$4300 per m2"},
        {"<p>Die Liste wurde erg&auml;nzt</p>", "Die Liste wurde erg&#228;nzt"},
        {"<P>One</P><P>Two</P>", "One Two"},
        {"line<br/>break", "line break"},
        {"erg<b>&auml;</b>nzt", "erg&#228;nzt"},
        {"<a href=\"http://127.0.0.1/\" title=\"a > b\">link</a>", "link"},
        {"a < b and c > d", "a < b and c > d"},
        {"  spaced\r\n\tout  ", "spaced out"},
        {"&#x1F600; and &#X44F;", "&#128512; and " + ansi("я")},
        {"&#x; &#xZZ; &#x110000;", "&#x; &#xZZ; &#x110000;"},
        {"<!-- a comment -->kept", "kept"},
        {"<unclosed", "<unclosed"},
        // An "&" the feed wrote before "#" as text stays text.
        {"Say &#38;#x0024; &amp;amp;", "Say &#38;#x0024; &amp;"},
        {"&eacute;t&eacute; &copy; &notaname;", "&#233;t&#233; \xA9 &notaname;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::plain_text(c.markup), c.text) << c.markup;
}

TEST(shown_address, addresses_show_their_letters_and_keep_what_means_something) {
    const struct {
        std::string address;
        std::string encoding;
        std::string shown;
    } cases[] = {
        // An IRI in a UTF-8 feed: its letters, not the bytes read as windows-1251.
        {"http://127.0.0.1/\xE6\x97\xA5\xE6\x9C\xAC/", "utf-8",
         "http://127.0.0.1/&#26085;&#26412;/"},
        {"http://127.0.0.1/%E6%97%A5%E6%9C%AC/", "utf-8", "http://127.0.0.1/&#26085;&#26412;/"},
        {"http://127.0.0.1/%D0%BD%D0%BE%D0%B2%D0%BE%D1%81%D1%82%D0%B8", "windows-1251",
         "http://127.0.0.1/" + ansi("новости")},
        {"http://127.0.0.1/a%20b%2Fc?q=1&r=%26", "utf-8", "http://127.0.0.1/a%20b%2Fc?q=1&r=%26"},
        // Escapes that form no letter stay as written.
        {"http://127.0.0.1/%E6%97", "utf-8", "http://127.0.0.1/%E6%97"},
        {"http://127.0.0.1/%C0%AF", "utf-8", "http://127.0.0.1/%C0%AF"},
        {"http://127.0.0.1/%ED%A0%80", "utf-8", "http://127.0.0.1/%ED%A0%80"},
        {"http://127.0.0.1/%zz%", "utf-8", "http://127.0.0.1/%zz%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::shown_address(c.address, c.encoding), c.shown) << c.address;
}

} // namespace
