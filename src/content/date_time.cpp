/*
 * Turns calendar fields into a day-count double and back into text. make_date_time checks the
 * fields; read_date_text and local_date_time both end in it, so they accept just the dates it
 * accepts. format_date_text goes the other way and splits the double into whole days and seconds
 * of the day. The clock functions first break a moment into local fields through local_tm. The
 * only state kept is the pair of bounds that is_showable computes on its first call.
 */
#include "content/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace orvik {

namespace {

using namespace std::chrono;

// Day 0 of the scale, so 1 January 1900 is 2.0 and earlier dates are negative.
constexpr sys_days epoch = sys_days(year(1899) / December / 30);
constexpr long long seconds_per_day = 86400;

// Does no bounds check, so the caller must have checked the size of the text. Blanks and signs are
// refused, and the four digits at most that are asked for here cannot overflow an int.
std::optional<int> digits(std::string_view text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// `value` (0 <= value < 10^count) as `count` decimal digits with leading zeros.
void put_digits(char* out, int value, int count) {
    // Fills from the right, so 7 with a count of 2 becomes "07".
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

std::optional<date_time> make_date_time(int y, int m, int d, int hour, int minute, int second) {
    // The ranges are checked before the casts below, because the chrono types hold narrow values
    // and do not keep an out-of-range int intact.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    const year_month_day date{year(y), month(static_cast<unsigned>(m)),
                              day(static_cast<unsigned>(d))};
    // Catches days that pass the range check but are missing from that month, such as 31 April or
    // 29 February 1900.
    if (!date.ok())
        return std::nullopt;
    const auto days_since_epoch = (sys_days(date) - epoch).count();
    const int seconds_of_day = hour * 3600 + minute * 60 + second;
    // The time is added even when the day count is negative: 29.12.1899 06:00 is -1 + 0.25 =
    // -0.75. Values therefore sort in time order on both sides of the epoch.
    return static_cast<date_time>(days_since_epoch) +
           static_cast<date_time>(seconds_of_day) / seconds_per_day;
}

bool is_showable(date_time value) {
    static const date_time first = *make_date_time(1, 1, 1, 0, 0, 0);
    static const date_time last = *make_date_time(9999, 12, 31, 23, 59, 59);
    // A NaN fails both comparisons and so is not showable.
    return value >= first && value <= last;
}

std::string format_date_text(date_time value) {
    // llround has no meaningful result for an infinity or a NaN, so these give an empty text.
    if (!std::isfinite(value))
        return {};
    // Whole seconds since the epoch, rounded so that 10:20:29.9999 shows as 10:20:30.
    const auto total = std::llround(value * seconds_per_day);
    auto days_since_epoch = total / seconds_per_day;
    auto seconds_of_day = total % seconds_per_day;
    // Division truncates toward zero, so moments before the epoch need a borrow: -0.75 gives
    // -64800 seconds, which becomes day -1 and 21600 seconds, that is 06:00.
    if (seconds_of_day < 0) {
        seconds_of_day += seconds_per_day;
        --days_since_epoch;
    }
    const year_month_day date{epoch + days{days_since_epoch}};
    const int hour = static_cast<int>(seconds_of_day / 3600);
    const int minute = static_cast<int>(seconds_of_day / 60 % 60);
    const int second = static_cast<int>(seconds_of_day % 60);
    const int y = static_cast<int>(date.year());
    const unsigned m = static_cast<unsigned>(date.month());
    const unsigned d = static_cast<unsigned>(date.day());
    // put_digits has room for exactly four year digits and no sign. Arithmetic on values can lead
    // to years that make_date_time would refuse.
    if (y < 0 || y > 9999) {
        char text[40];
        if (seconds_of_day == 0)
            std::snprintf(text, sizeof text, "%02u.%02u.%04d", d, m, y);
        else
            std::snprintf(text, sizeof text, "%02u.%02u.%04d %02d:%02d:%02d", d, m, y, hour, minute,
                          second);
        return text;
    }
    // Written by hand: pages and lists format a date for every item.
    char text[19] = {'0', '0', '.', '0', '0', '.', '0', '0', '0', '0',
                     ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
    put_digits(text, static_cast<int>(d), 2);
    put_digits(text + 3, static_cast<int>(m), 2);
    put_digits(text + 6, y, 4);
    // The seconds are already rounded here, so 23:59:59.7 has moved on to the next day and shows
    // as that date alone.
    if (seconds_of_day == 0)
        return std::string(text, 10);
    put_digits(text + 11, hour, 2);
    put_digits(text + 14, minute, 2);
    put_digits(text + 17, second, 2);
    return std::string(text, sizeof text);
}

std::optional<date_time> read_date_text(std::string_view text) {
    // This check must come first: the fixed indexes below rely on it.
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    if (text[2] != '.' || text[5] != '.')
        return std::nullopt;
    const auto d = digits(text, 0, 2), m = digits(text, 3, 2), y = digits(text, 6, 4);
    if (!d || !m || !y)
        return std::nullopt;
    if (text.size() == 10)
        return make_date_time(*y, *m, *d, 0, 0, 0);
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2),
               second = digits(text, 17, 2);
    if (!hour || !minute || !second)
        return std::nullopt;
    return make_date_time(*y, *m, *d, *hour, *minute, *second);
}

namespace {

// Uses localtime_r, which fills the caller's struct, rather than localtime, whose shared buffer
// another thread could overwrite.
std::tm local_tm(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

} // namespace

date_time local_date_time(std::chrono::system_clock::time_point moment) {
    const std::tm local = local_tm(moment);
    // tm_year counts from 1900 and tm_mon from 0. Fields that make_date_time refuses, such as a
    // leap second's 60, give 0.
    return make_date_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec)
        .value_or(0);
}

std::string local_time_of_day_text(std::chrono::system_clock::time_point moment) {
    const std::tm local = local_tm(moment);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
    return buffer;
}

} // namespace orvik
