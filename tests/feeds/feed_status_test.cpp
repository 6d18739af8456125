#include "content/ansi.h"
#include "content/texts.h"
#include "core/secret_store.h"
#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "feeds/feed_status.h"
#include "feeds/feed_tree_look.h"
#include "platform/tree_view.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvik;

namespace {

// English for the two statuses these tests use, as a catalogue would give them.
std::string english(const char* context, const char* source) {
    const std::string text = source;
    if (std::string(context) != "net")
        return {};
    if (text == "Нет данных.")
        return "No data.";
    if (text == "Обновлено. (%1 байт).")
        return "Updated. (%1 bytes).";
    return {};
}

struct feed_status_fixture : ::testing::Test {
    test_support::temp_dir dir;
    secret_store secrets{dir.file("secret.key")};

    void TearDown() override { install_text_translator({}); }

    feed_t read(std::string_view start_tag) {
        return feed_t(xml::node::from_start_tag(start_tag), secrets);
    }
    std::string written(const feed_t& record) {
        xml::node element;
        record.write(element, secrets);
        return element.to_string();
    }
};

using feed_status = feed_status_fixture;

} // namespace

TEST_F(feed_status, TheTextIsMadeFromTheCodeAndTheListKeepsRussianBesideIt) {
    install_text_translator(english);
    platform::tree_view tree;
    platform::tree_node& node = tree.add(
        nullptr, "n", std::make_unique<feed_t>(read("outline title=\"T\" xmlUrl=\"http://x\"")));
    feed_t& record = *record_of(node);
    set_status(record, status_codes::no_data);
    EXPECT_EQ(record.status, "No data.");
    set_feed_state(node, feed_state::failed);
    EXPECT_EQ(feed_node_tip(node), "n\nNo data.");
    const std::string file = written(record);
    EXPECT_NE(file.find("lastFailure=\"" + ansi("Нет данных.") + "\" lastFailureCode=\"no_data\""),
              std::string::npos)
        << file;

    // Read back in either language, the text follows the language.
    const std::string tag = file.substr(1, file.size() - 5);
    EXPECT_EQ(read(tag).status, "No data.");
    install_text_translator({});
    EXPECT_EQ(read(tag).status, ansi("Нет данных."));

    // A success clears both.
    set_feed_state(node, feed_state::nothing_new);
    EXPECT_EQ(written(record).find("lastFailure"), std::string::npos);
}

TEST_F(feed_status, AListWithoutAKnownCodeShowsItsStoredText) {
    install_text_translator(english);
    struct case_t {
        const char* outline;
        std::string shown;
    };
    const case_t cases[] = {
        {"outline title=\"T\" xmlUrl=\"http://x\" lastFailure=\"Сервер упал\"", "Сервер упал"},
        {"outline title=\"T\" xmlUrl=\"http://x\" lastFailure=\"Сервер упал\" "
         "lastFailureCode=\"from_a_later_version|1\"",
         "Сервер упал"},
        {"outline title=\"T\" xmlUrl=\"http://x\" lastFailure=\"x\" lastFailureCode=\"no_data\"",
         "No data."},
    };
    for (const case_t& c : cases) {
        const feed_t record = read(c.outline);
        EXPECT_EQ(record.download_state, feed_state::failed) << c.outline;
        EXPECT_EQ(record.status, c.shown) << c.outline;
        // What the program cannot make again it writes back as it read it.
        if (record.status_code.empty()) {
            EXPECT_NE(written(record).find("lastFailure=\"Сервер упал\""), std::string::npos);
        }
    }
}

TEST_F(feed_status, AReasonInsideAStatusIsMadeInTheSameLanguage) {
    struct case_t {
        const char* code;
        std::string russian;
    };
    const case_t cases[] = {
        {"write_document|no_space", ansi("Не удалось записать документ: нет места на диске.")},
        {"write_page|error_named/EBUSY", ansi("Не удалось записать страницу: ошибка EBUSY.")},
        {"http_error|503;retry_wait|16.12.2026 10:00:00",
         ansi("Ошибка HTTP 503. Сервер просит не запрашивать канал до 16.12.2026 10:00:00.")},
        // A part this program does not know: nothing, so that the stored text stands.
        {"write_document|later_reason", ""},
        {"http_error|503;later_part", ""},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(russian_status_text(c.code), c.russian) << c.code;
        EXPECT_EQ(status_text(c.code), c.russian) << c.code << ": no catalogue, Russian";
    }
}

TEST_F(feed_status, ArgumentsTravelInTheCode) {
    install_text_translator(english);
    feed_t record;
    set_status(record, "updated|1234");
    EXPECT_EQ(record.status, "Updated. (1234 bytes).");
    EXPECT_EQ(russian_status_text(record.status_code), ansi("Обновлено. (1234 байт)."));
    EXPECT_EQ(status_code_name(record.status_code), status_codes::updated);
    set_status_text(record, "server words");
    EXPECT_EQ(record.status_code, "");
}
