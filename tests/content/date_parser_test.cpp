#include "content/channel.h"
#include "content/date_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace orvik;

namespace {

// Sets TZ for one test and puts the old value back.
class scoped_time_zone {
public:
    explicit scoped_time_zone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~scoped_time_zone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    scoped_time_zone(const scoped_time_zone&) = delete;
    scoped_time_zone& operator=(const scoped_time_zone&) = delete;

private:
    std::optional<std::string> old_;
};

struct date_case {
    const char* zone;
    const char* source;
    const char* text; // what text() gives
    bool parsed;
};

void PrintTo(const date_case& c, std::ostream* out) {
    *out << c.zone << " \"" << c.source << "\"";
}

class date_reading : public testing::TestWithParam<date_case> {};

TEST_P(date_reading, gives_the_local_text_or_the_source) {
    const date_case& c = GetParam();
    const scoped_time_zone zone(c.zone);
    const date_parser date(c.source);
    EXPECT_EQ(date.parsed(), c.parsed);
    EXPECT_EQ(date.text(), c.text);
    EXPECT_EQ(date.source(), c.source);
}

constexpr const char* moscow = "Europe/Moscow";
constexpr const char* new_york = "America/New_York";
constexpr const char* kolkata = "Asia/Kolkata";
constexpr const char* utc = "UTC";

INSTANTIATE_TEST_SUITE_P(
    patterns_and_zones, date_reading,
    testing::Values(
        // RFC 822 with GMT, two-digit and one-digit day, numeric zones.
        date_case{moscow, "Mon, 05 Jan 2004 10:20:30 GMT", "05.01.2004 13:20:30", true},
        date_case{moscow, "Mon, 5 Jan 2004 10:20:30 +0300", "05.01.2004 10:20:30", true},
        date_case{utc, "Mon, 05 Jan 2004 10:20:30 +0530", "05.01.2004 05:20:30", true},
        date_case{utc, "Thu, 01 Jan 2004 01:00:00 +0300", "31.12.2003 22:00:00", true},
        date_case{utc, "Mon,  5 Jan 2004 10:20:30 GMT", "05.01.2004 10:20:30", true},
        // ISO 8601: six-byte zones, Z, no seconds.
        date_case{moscow, "2004-01-05T10:20:30+03:00", "05.01.2004 10:20:30", true},
        date_case{moscow, "2004-01-05 10:20:30-05:00", "05.01.2004 18:20:30", true},
        date_case{moscow, "2004-01-05T10:20:30Z", "05.01.2004 13:20:30", true},
        date_case{utc, "2004-01-05T10:20:30.123456+01:00", "05.01.2004 09:20:30", true},
        date_case{utc, "2004-01-05T10:20+03:00", "05.01.2004 07:20:00", true},
        date_case{utc, "2004-01-05T10:20-03:00", "2004-01-05T10:20-03:00", false},
        // Two-digit years only with something after the time.
        date_case{moscow, "Mon, 05 Jan 04 10:20:30 +0300", "05.01.2004 10:20:30", true},
        date_case{utc, "Mon, 05 Jan 04 10:20:30 GMT", "Mon, 05 Jan 04 10:20:30 GMT", false},
        // The remaining shapes.
        date_case{utc, "Mon, 05Jan200410:20:30", "05.01.2004 10:20:30", true},
        date_case{utc, "2004.01.05 10:20:30", "05.01.2004 10:20:30", true},
        date_case{utc, "05 Jan 2004 10:20:30 +0100", "05.01.2004 09:20:30", true},
        date_case{moscow, "05.01.2004 10:20:30", "05.01.2004 13:20:30", true},
        date_case{utc, "05.01.2004", "05.01.2004", true},
        // The standard offset, never daylight saving; fractional zones truncated.
        date_case{new_york, "Mon, 05 Jan 2004 10:20:30 GMT", "05.01.2004 05:20:30", true},
        date_case{new_york, "Mon, 05 Jul 2004 10:20:30 GMT", "05.07.2004 05:20:30", true},
        date_case{kolkata, "Mon, 05 Jan 2004 10:20:30 GMT", "05.01.2004 15:20:30", true},
        date_case{moscow, "Mon, 05 Jan 2004 21:00:00 GMT", "06.01.2004", true},
        // Failures give the source back.
        date_case{utc, "Mon, 05 jan 2004 10:20:30 GMT", "Mon, 05 jan 2004 10:20:30 GMT", false},
        date_case{utc, "Mon, 31 Feb 2004 10:20:30 GMT", "Mon, 31 Feb 2004 10:20:30 GMT", false},
        date_case{utc, "Mon, 05 Jan 2004 24:00:00 GMT", "Mon, 05 Jan 2004 24:00:00 GMT", false},
        date_case{utc, "2004-13-05T10:20:30Z", "2004-13-05T10:20:30Z", false},
        date_case{utc, "2004-01-0xT10:20:30Z", "2004-01-0xT10:20:30Z", false},
        date_case{moscow, "2004-01-05", "2004-01-05", false},
        date_case{utc, "5.1.2004", "5.1.2004", false}, date_case{utc, "1.1.04", "1.1.04", false},
        date_case{utc, "", "", false},
        date_case{utc, "yesterday, around noon", "yesterday, around noon", false},
        // A zone pushing the date out of the years that can be written.
        date_case{utc, "01.01.0001 01:00:00 +0900", "01.01.0001 01:00:00 +0900", false}));

TEST(date_parser, keeps_the_uncorrected_date_when_only_the_zone_cannot_be_read) {
    const scoped_time_zone zone(moscow);
    const date_parser date("2004-01-05T10:20:30+ab:00");
    EXPECT_FALSE(date.parsed());
    EXPECT_EQ(date.value(), *make_date_time(2004, 1, 5, 10, 20, 30));
    EXPECT_EQ(date.text(), "2004-01-05T10:20:30+ab:00");
}

TEST(date_parser, leaves_the_value_zero_when_nothing_is_read) {
    EXPECT_EQ(date_parser("Mon, 05 jan 2004 10:20:30 GMT").value(), 0);
    EXPECT_EQ(date_parser("short").value(), 0);
}

TEST(date_parser, standard_bias_follows_the_time_zone) {
    const struct {
        const char* zone;
        int hours;
    } cases[] = {{utc, 0}, {moscow, -3}, {new_york, 5}, {kolkata, -5}};
    for (const auto& c : cases) {
        const scoped_time_zone zone(c.zone);
        EXPECT_EQ(standard_bias_hours(), c.hours) << c.zone;
    }
}

TEST(date_parser, compares_with_date_texts_and_values) {
    const scoped_time_zone zone(utc);
    const date_parser date("Mon, 05 Jan 2004 10:20:30 GMT");
    EXPECT_TRUE(date.is_later_than("01.01.1950 00:00:00"));
    EXPECT_TRUE(date.is_later_than("05.01.2004"));
    EXPECT_FALSE(date.is_later_than("05.01.2004 10:20:30"));
    EXPECT_FALSE(date.is_later_than(""));
    EXPECT_FALSE(date.is_later_than("Mon, 05 Jan 2003 10:20:30 GMT"));
    EXPECT_FALSE(date_parser("").is_later_than(""));

    const date_parser earlier("Sun, 04 Jan 2004 10:20:30 GMT");
    EXPECT_TRUE(date.is_later_than(earlier));
    EXPECT_FALSE(earlier.is_later_than(date));
    EXPECT_TRUE(earlier.is_earlier_than(date.value()));
    EXPECT_FALSE(date.is_earlier_than(date.value()));
}

TEST(date_text, reads_back_exactly_what_it_writes) {
    for (const date_time value :
         {*make_date_time(2004, 1, 5, 10, 20, 30), *make_date_time(1950, 1, 1, 0, 0, 0),
          *make_date_time(1899, 12, 29, 23, 59, 59), *make_date_time(1, 1, 1, 0, 0, 1),
          *make_date_time(9999, 12, 31, 23, 59, 59)}) {
        const std::string text = format_date_text(value);
        const auto back = read_date_text(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(format_date_text(*back), text);
        EXPECT_NEAR(*back, value, 1e-9) << text;
    }
    EXPECT_EQ(format_date_text(*make_date_time(1950, 1, 1, 0, 0, 0)), "01.01.1950");
    EXPECT_EQ(format_date_text(0), "30.12.1899");
    EXPECT_EQ(format_date_text(*make_date_time(2004, 1, 5, 10, 20, 30) - 1e-9),
              "05.01.2004 10:20:30");
}

TEST(date_text, writes_every_field_with_its_leading_zeros) {
    const date_time first = *make_date_time(1, 1, 1, 0, 0, 0);
    const date_time last = *make_date_time(9999, 12, 31, 23, 59, 59);
    struct shown {
        date_time value;
        const char* text;
    };
    for (const shown& c : {
             shown{*make_date_time(7, 3, 9, 1, 2, 3), "09.03.0007 01:02:03"},
             shown{*make_date_time(987, 11, 30, 0, 0, 0), "30.11.0987"},
             shown{*make_date_time(2026, 12, 14, 0, 0, 1), "14.12.2026 00:00:01"},
             shown{*make_date_time(2026, 12, 14, 23, 0, 0), "14.12.2026 23:00:00"},
             shown{last + 1.0 / 86400, "01.01.10000"}, // past the years dates can take
             shown{first - 1, "31.12.0000"},
             shown{first - 367 + 0.5, "31.12.-001 12:00:00"},
         })
        EXPECT_EQ(format_date_text(c.value), c.text);
}

TEST(date_text, refuses_every_other_shape) {
    for (const char* text : {"", "5.01.2004", "05.01.04", "05.01.2004 10:20", "05.01.2004T10:20:30",
                             "05.01.2004 10:20:30 ", "05/01/2004", "32.01.2004",
                             "05.01.2004 1a:20:30", "00.01.2004", "05.01.0000"})
        EXPECT_FALSE(read_date_text(text)) << text;
    EXPECT_TRUE(read_date_text("05.01.2004 00:00:00"));
}

TEST(compare_date_texts, orders_readable_texts_and_gives_zero_otherwise) {
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"05.01.2004 10:20:30", "05.01.2004 10:20:30", 0},
        {"not a date", "not a date", 0},
        {"not a date", "nor this", 0},
        {"05.01.2004 10:20:30", "", 0},
        {"05.01.2004 10:20:30", "05.01.2004", 1},
        {"05.01.2004", "05.01.2004 10:20:30", -1},
        {"31.12.2003 23:59:59", "01.01.2004", -1},
        // Equal instants written differently are not "later".
        {"05.01.2004", "05.01.2004 00:00:00", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare_date_texts(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(item_is_newer, counts_unreadable_dates_as_the_oldest) {
    item_t newer, older, unreadable;
    newer.date = "Mon, 05 Jan 2004 10:20:30 GMT";
    older.date = "2004-01-04T10:20:30Z";
    unreadable.date = "someday";
    EXPECT_TRUE(item_is_newer(newer, older));
    EXPECT_FALSE(item_is_newer(older, newer));
    EXPECT_FALSE(item_is_newer(newer, newer));
    EXPECT_TRUE(item_is_newer(older, unreadable));
    EXPECT_FALSE(item_is_newer(unreadable, older));
}

TEST(placed_item_dates, an_unreadable_date_stands_beside_its_neighbours_in_the_document) {
    const auto value = [](const char* text) { return date_parser(text).value(); };
    const std::optional<date_time> none;
    const date_time first = value("Mon, 24 Sep 2018 10:00:00 GMT");
    const date_time last = value("Fri, 21 Sep 2018 08:00:00 GMT");
    struct placement {
        std::vector<const char*> dates;
        std::vector<std::optional<date_time>> placed;
    };
    for (const placement& c : {
             placement{{"Mon, 24 Sep 2018 10:00:00 GMT", "Dom, 23 Set 2018", "Sáb, 22 Set 2018",
                        "Fri, 21 Sep 2018 08:00:00 GMT"},
                       {first, first, first, last}},
             placement{{"Seg, 24 Set 2018", "Fri, 21 Sep 2018 08:00:00 GMT"}, {last, last}},
             placement{{"Seg, 24 Set 2018", "Dom, 23 Set 2018"}, {none, none}},
             placement{{"", "Fri, 21 Sep 2018 08:00:00 GMT", ""}, {none, last, none}},
             placement{{}, {}},
         }) {
        std::vector<item_t> items;
        for (const char* date : c.dates)
            items.push_back(item_t{date, "", "", "", "", "", "", {}, {}});
        EXPECT_EQ(placed_item_dates(items), c.placed) << c.dates.size();
    }
}

} // namespace
