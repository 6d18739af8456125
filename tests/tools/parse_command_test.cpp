/*
 * Runs the parse command on feed files and checks the JSON it prints. The tests share one helper
 * that runs the tool and parses its output, then look at single fields: encoding, page or feed,
 * decoded text and dates. Only the failure test calls the tool directly, as it expects no JSON.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using test_support::data_file;
using test_support::run;

namespace {

// The exit code check is not fatal, since gtest's ASSERT macros need a function returning void. If
// the tool prints no valid JSON, the parse call throws and the test fails there.
nlohmann::json parse_output(const std::string& file) {
    const auto result = run({ORVIK_TOOL_PATH, "parse", file});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return nlohmann::json::parse(result.out);
}

TEST(ToolParse, PrintsAKoi8rFeedConvertedAndDecodedAsUtf8) {
    // The result is const, and operator[] on a const JSON object requires the key to exist. Fields
    // absent from the feed are therefore expected as empty strings.
    const auto out = parse_output(data_file("rss10-rdf-koi8r-declared.xml"));
    EXPECT_EQ(out["encoding"], "koi8-r");
    EXPECT_EQ(out["is_html"], false);
    EXPECT_EQ(out["title"], "Лента происшествий");
    EXPECT_EQ(out["link"], "http://lenta.example.ru/");
    EXPECT_EQ(out["image"], "");
    ASSERT_EQ(out["items"].size(), 2u);
    const auto& item = out["items"][0];
    EXPECT_EQ(item["title"], "Открылся новый мост через реку");
    // The date field keeps the feed's own text, while date_text is converted to local time:
    // 10:20:30+03:00 is 07:20:30 at UTC.
    EXPECT_EQ(item["date"], "2004-01-05T10:20:30+03:00");
    EXPECT_EQ(item["date_text"], "05.01.2004 07:20:30"); // tests run at UTC
    EXPECT_EQ(item["date_parsed"], true);
    EXPECT_EQ(item["author"], "Редакция");
    EXPECT_EQ(item["category"], "");
    EXPECT_EQ(item["description"], "Движение по мосту начнётся завтра утром.");
}

TEST(ToolParse, DecodesReferencesInEveryFieldButTheDate) {
    const auto out = parse_output(data_file("rss20-utf8-declared.xml"));
    EXPECT_EQ(out["encoding"], "utf-8");
    EXPECT_EQ(out["description"], "Свежие новости науки & техники");
    const auto& first = out["items"][0];
    // Decoding the references leaves the HTML tags in the description as they are.
    EXPECT_EQ(first["description"], "<p>Астрономы сообщили о новой находке.</p>");
    EXPECT_EQ(first["date_text"], "05.01.2004 10:20:30");
    EXPECT_EQ(out["items"][1]["title"], "Учёные \"вырастили\" кристалл");
}

TEST(ToolParse, ShowsCharactersWindows1251LacksAsWritten) {
    const auto out = parse_output(data_file("rss20-utf8-titles-beyond-windows1251.xml"));
    EXPECT_EQ(out["title"], "Zürich Café — 東京");
    EXPECT_EQ(out["description"], "Grüße, Καλημέρα, 你好 😀");
    struct row {
        const char* title;
        const char* author;
    };
    const row rows[] = {
        {"Zürich Café — 東京", "José Ñúñez"},
        {"Grüße aus München", "Jürgen Groß"},
        {"Καλημέρα κόσμε 🎉", "Γιώργος"},
        {"北京欢迎你", "李小龙"},
        {"Say &#252; for ü", ""},       // the feed wrote "&" itself: no character comes of it
        {"Write &amp;#252; for ü", ""}, // decoded once, as every field
    };
    // Fatal on a mismatch, because the loop indexes the items by row number.
    ASSERT_EQ(out["items"].size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(out["items"][i]["title"], rows[i].title) << i;
        EXPECT_EQ(out["items"][i]["author"], rows[i].author) << i;
    }
    EXPECT_EQ(out["items"][0]["category"], "Ελληνικά");
    EXPECT_EQ(out["items"][0]["description"], "<p>Ça va? ¿Qué tal? 😀</p>");
}

TEST(ToolParse, ShowsUnreadableDatesAsWritten) {
    test_support::temp_dir dir;
    const auto path = dir.file("odd-date.xml");
    test_support::write_bytes(path, "<rss><channel><item><pubDate>someday</pubDate></item>"
                                    "</channel></rss>");
    const auto out = parse_output(path);
    // The file is plain ASCII and declares no encoding, so none is reported.
    EXPECT_EQ(out["encoding"], "");
    const auto& item = out["items"][0];
    // When the date can't be read, its original text takes the place of the local form and
    // date_parsed is false.
    EXPECT_EQ(item["date_text"], "someday");
    EXPECT_EQ(item["date_parsed"], false);
    // The item has no title element, and "..." is shown for it.
    EXPECT_EQ(item["title"], "...");
}

TEST(ToolParse, RecognisesAWebPage) {
    const auto out = parse_output(data_file("html-page-upper-case.html"));
    // A web page is not an error: the helper still expects exit code 0, and the item list is there
    // but empty.
    EXPECT_EQ(out["is_html"], true);
    EXPECT_TRUE(out["items"].empty());
}

TEST(ToolParse, AnUnreadableFileExitsWithOne) {
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "parse", "/nonexistent.xml"}).exit_code, 1);
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "parse"}).exit_code, 1);
}

} // namespace
