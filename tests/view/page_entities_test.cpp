#include "view/page_entities.h"

#include "core/settings.h"
#include "view/template_colors.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

TEST(PageEntities, OnlyReferencesToAsciiAreDecodedForOtherEncodings) {
    struct decode_case {
        const char* text;
        const char* expected;
    };
    // Decoding is a single pass: "&amp;lt;" gives "&lt;" and is not decoded again to "<". A
    // reference needs its semicolon, so "tail &amp" stays, and so does &#1040;, which is outside
    // ASCII. &nbsp; is the exception that becomes a space.
    for (const auto& c : {
             decode_case{"a &amp; b", "a & b"},
             decode_case{"&lt;b&gt;&quot;x&quot;&lt;/b&gt;", "<b>\"x\"</b>"},
             decode_case{"&mdash;&laquo;&hellip;", "&mdash;&laquo;&hellip;"},
             decode_case{"&#32;&#60;&#1040;", " <&#1040;"},
             decode_case{"&amp;lt;", "&lt;"},
             decode_case{"&nbsp;", " "},
             decode_case{"&copy; &unknown; & alone &;", "&copy; &unknown; & alone &;"},
             decode_case{"tail &amp", "tail &amp"},
             decode_case{"&&amp;", "&&"},
             decode_case{"", ""},
         }) {
        EXPECT_EQ(decode_markup_entities_ascii(c.text), c.expected) << c.text;
    }
}

TEST(PageEntities, AWindows1251ChannelGetsTheFullMarkupDecoding) {
    struct channel_case {
        const char* encoding;
        const char* title;
    };
    for (const auto& c : {channel_case{"windows-1251", "\x97 &"}, channel_case{"cp1251", "\x97 &"},
                          channel_case{"utf-8", "&mdash; &"}, channel_case{"", "&mdash; &"},
                          channel_case{"koi8-r", "&mdash; &"}}) {
        channel_t channel;
        channel.encoding = c.encoding;
        channel.title = "&mdash; &amp;";
        channel.add_item({"&amp;", "&mdash; &amp;", "", "", "", "", ""});
        decode_channel_for_page(channel);
        EXPECT_EQ(channel.title, c.title) << c.encoding;
        EXPECT_EQ(channel.items[0].title, c.title) << c.encoding;
        EXPECT_EQ(channel.items[0].date, "&amp;") << "dates are never decoded";
    }
}

TEST(TemplateColors, ColoursGoToTheSettingsOnlyWhenAllowedAndSet) {
    rss2html generator;
    generator.set_template_text("<feed><settings bgcolor=\"#010203\" darkbgcolor=\"#040506\" "
                                "textcolor=\"#070809\"/></feed>");
    orvik::settings settings;
    settings.windows_news_list_htmlcolors = false;
    EXPECT_FALSE(apply_template_colors(generator, settings));
    // A refused call leaves the setting at its initial 0.
    EXPECT_EQ(settings.windows_news_list_color_light, 0);
    settings.windows_news_list_htmlcolors = true;
    EXPECT_TRUE(apply_template_colors(generator, settings));
    // The settings keep red in the lowest byte: #010203 becomes 1 + 2 * 256 + 3 * 65536, which is
    // 0x030201.
    EXPECT_EQ(settings.windows_news_list_color_light, 0x030201);
    EXPECT_EQ(settings.windows_news_list_color_dark, 0x060504);
    EXPECT_EQ(settings.windows_news_list_font_color, 0x090807);
    // The one textcolor goes to both the news list and the channels tree.
    EXPECT_EQ(settings.windows_channels_tree_font_color, 0x090807);
    // No template text was set here, so there are no colours to apply even though the settings
    // allow them.
    rss2html plain;
    EXPECT_FALSE(apply_template_colors(plain, settings));
}

} // namespace

// A base element redirects a page's relative links, and a meta refresh leads the reader elsewhere.
// The tags are renamed, not removed, so attributes, letter case and surrounding text survive. The
// whole name must match: "<basement>", "<metadata>" and the cut-off "<bas" stay as they are.
TEST(DisarmBaseElements, FeedMarkupCannotMoveWhereThePagesLinksLead) {
    const std::pair<const char*, const char*> cases[] = {
        {"<base href=\"http://evil/\">text", "<x-base href=\"http://evil/\">text"},
        {"<BASE\thref=x><Base/>", "<x-BASE\thref=x><x-Base/>"},
        {"a <basement> and <b>bold</b> <base>", "a <basement> and <b>bold</b> <x-base>"},
        {"no markup", "no markup"},
        {"<bas", "<bas"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://evil/\">",
         "<x-meta http-equiv=\"refresh\" content=\"0;url=http://evil/\">"},
        {"<metadata>", "<metadata>"},
    };
    for (const auto& [markup, disarmed] : cases) {
        std::string text = markup;
        disarm_base_elements(text);
        EXPECT_EQ(text, disarmed) << markup;
    }
    // Markup is put in both the channel's and the item's description, as either could carry it
    // into the page.
    channel_t channel;
    channel.description = "<base href=\"http://evil/\">";
    channel.items.push_back({});
    channel.items[0].description =
        "<p>x</p><base href=\"http://evil/\"><meta http-equiv=\"refresh\" content=\"0\">";
    rss2html generator;
    const std::string& page = generator.render_channel(channel);
    EXPECT_EQ(page.find("<base"), std::string::npos);
    EXPECT_EQ(page.find("<meta http-equiv=\"refresh"), std::string::npos);
}
