// Notices go to the desktop's service when it answers, written in the markup it reads, and
// to the fallback when there is none or it refuses.

#include "platform/desktop_notices.h"

#include <gtest/gtest.h>

namespace {

TEST(notice_markup, feed_titles_written_as_markup_stay_text) {
    const struct {
        const char* text;
        const char* markup;
    } cases[] = {
        {"Plain (3)", "Plain (3)"},
        {"<b>Bold</b> (1)", "&lt;b&gt;Bold&lt;/b&gt; (1)"},
        {"<a href=\"http://127.0.0.1/\">link</a>",
         "&lt;a href=\"http://127.0.0.1/\"&gt;link&lt;/a&gt;"},
        {"<img src=\"file:///etc/passwd\"/>", "&lt;img src=\"file:///etc/passwd\"/&gt;"},
        {"Tom &amp; Jerry & co", "Tom &amp;amp; Jerry &amp; co"},
        {"Ελληνικά, 東京 <i>", "Ελληνικά, 東京 &lt;i&gt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::notice_markup(c.text), c.markup) << c.text;
}

// A service that answers as told, recording what it was sent.
class scripted_service final : public platform::notice_service {
public:
    capabilities can;
    bool takes = true;
    std::vector<std::pair<std::string, std::string>> sent;

    void ask_capabilities(std::function<void(capabilities)> answer) override { answer(can); }
    void notify(const std::string& summary, const std::string& body,
                std::function<void(bool)> taken) override {
        sent.emplace_back(summary, body);
        taken(takes);
    }
};

TEST(desktop_notices, the_service_takes_notices_and_the_fallback_only_what_it_does_not) {
    using caps = platform::notice_service::capabilities;
    const platform::notice shown{"Новые записи: 1", "в 1 канале: <b>Tom & Jerry</b> (1)"};
    const struct {
        const char* name;
        bool bus;
        caps can;
        bool takes;
        const char* body_sent; // nullptr: nothing sent
        bool fell_back;
    } cases[] = {
        {"markup", true, std::vector<std::string>{"body", "body-markup"}, true,
         "в 1 канале: &lt;b&gt;Tom &amp; Jerry&lt;/b&gt; (1)", false},
        {"plain", true, std::vector<std::string>{"body"}, true,
         "в 1 канале: <b>Tom & Jerry</b> (1)", false},
        {"refused", true, std::vector<std::string>{"body"}, false,
         "в 1 канале: <b>Tom & Jerry</b> (1)", true},
        {"no service", true, std::nullopt, true, nullptr, true},
        {"no bus", false, std::nullopt, true, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_service service;
        service.can = c.can;
        service.takes = c.takes;
        std::vector<platform::notice> balloons;
        platform::desktop_notices notices(
            c.bus ? &service : nullptr, [&](const platform::notice& n) { balloons.push_back(n); });
        notices.show(shown);
        if (c.body_sent) {
            ASSERT_EQ(service.sent.size(), 1u);
            EXPECT_EQ(service.sent[0].first, shown.title);
            EXPECT_EQ(service.sent[0].second, c.body_sent);
        } else {
            EXPECT_TRUE(service.sent.empty());
        }
        ASSERT_EQ(balloons.size(), c.fell_back ? 1u : 0u);
        if (c.fell_back) {
            EXPECT_EQ(balloons[0].title, shown.title);
            EXPECT_EQ(balloons[0].body, shown.body) << "the balloon shows plain text";
        }
    }
}

} // namespace
