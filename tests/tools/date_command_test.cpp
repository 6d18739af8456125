/*
 * Runs the date command under a chosen time zone and checks the local text, the "parsed" or
 * "failed" line and the exit code.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using test_support::run;

namespace {

TEST(ToolDate, PrintsTheLocalTextAndWhetherItWasRead) {
    // 10:20:30+03:00 is 07:20:30 UTC, and New York is five hours behind in January, hence
    // 02:20:30. 21:00 GMT is midnight in Moscow, where the time is left out.
    const struct {
        const char* zone;
        const char* date;
        const char* out;
    } cases[] = {
        {"UTC", "Mon, 05 Jan 2004 10:20:30 GMT", "05.01.2004 10:20:30\nparsed\n"},
        {"Europe/Moscow", "Mon, 05 Jan 2004 10:20:30 GMT", "05.01.2004 13:20:30\nparsed\n"},
        {"America/New_York", "2004-01-05T10:20:30+03:00", "05.01.2004 02:20:30\nparsed\n"},
        {"Europe/Moscow", "Mon, 05 Jan 2004 21:00:00 GMT", "06.01.2004\nparsed\n"},
        {"UTC", "Mon, 05 jan 2004 10:20:30 GMT", "Mon, 05 jan 2004 10:20:30 GMT\nfailed\n"},
        {"UTC", "", "\nfailed\n"},
    };
    for (const auto& c : cases) {
        // The child inherits the zone; the test program's own TZ goes back afterwards.
        const std::string old = std::getenv("TZ") ? std::getenv("TZ") : "UTC";
        setenv("TZ", c.zone, 1);
        const auto result = run({ORVIK_TOOL_PATH, "date", c.date});
        setenv("TZ", old.c_str(), 1);
        // Text that can't be read as a date is echoed unchanged with "failed", and the exit code
        // is still 0.
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, c.out) << c.zone << " " << c.date;
    }
}

TEST(ToolDate, WithoutATextExitsWithOne) {
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "date"}).exit_code, 1);
}

} // namespace
