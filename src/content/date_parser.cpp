#include "content/date_parser.h"

#include "content/channel.h"

#include <array>
#include <ctime>
#include <optional>

namespace orvik {

namespace {

// A field of the source text: 1-based position and length; length 0 means absent.
struct field {
    unsigned char position = 0;
    unsigned char length = 0;
};

struct separator {
    unsigned char position;
    char byte;
};

struct pattern {
    size_t longer_than;
    std::array<separator, 6> separators; // unused slots have position 0
    field day, month, year, hour, minute, second;
    bool month_by_name;
    int year_base;
};

// Tried in order; the first whose length and separators match decides the reading.
constexpr std::array<pattern, 9> patterns{{
    // dd.mm.yyyy hh:mm:ss
    {18,
     {{{3, '.'}, {6, '.'}, {11, ' '}, {14, ':'}, {17, ':'}}},
     {1, 2},
     {4, 2},
     {7, 4},
     {12, 2},
     {15, 2},
     {18, 2},
     false,
     0},
    // yyyy-mm-ddThh:mm:ss, any byte between date and time
    {18,
     {{{5, '-'}, {8, '-'}, {14, ':'}, {17, ':'}}},
     {9, 2},
     {6, 2},
     {1, 4},
     {12, 2},
     {15, 2},
     {18, 2},
     false,
     0},
    // yyyy-mm-ddThh:mm+zone
    {15,
     {{{5, '-'}, {8, '-'}, {14, ':'}, {17, '+'}}},
     {9, 2},
     {6, 2},
     {1, 4},
     {12, 2},
     {15, 2},
     {},
     false,
     0},
    // Www, dd Mmm yyyy hh:mm:ss
    {24,
     {{{4, ','}, {8, ' '}, {12, ' '}, {17, ' '}, {20, ':'}, {23, ':'}}},
     {6, 2},
     {9, 3},
     {13, 4},
     {18, 2},
     {21, 2},
     {24, 2},
     true,
     0},
    // Www, d Mmm yyyy hh:mm:ss
    {23,
     {{{4, ','}, {7, ' '}, {11, ' '}, {16, ' '}, {19, ':'}, {22, ':'}}},
     {6, 1},
     {8, 3},
     {12, 4},
     {17, 2},
     {20, 2},
     {23, 2},
     true,
     0},
    // Www, dd Mmm yy hh:mm:ss followed by more (a zone)
    {28,
     {{{4, ','}, {8, ' '}, {12, ' '}, {15, ' '}, {18, ':'}, {21, ':'}}},
     {6, 2},
     {9, 3},
     {13, 2},
     {16, 2},
     {19, 2},
     {22, 2},
     true,
     2000},
    // Www, then day, month name, year and hour run together, then :mm:ss
    {21,
     {{{4, ','}, {17, ':'}, {20, ':'}}},
     {6, 2},
     {8, 3},
     {11, 4},
     {15, 2},
     {18, 2},
     {21, 2},
     true,
     0},
    // yyyy.mm.dd hh:mm:ss
    {18,
     {{{5, '.'}, {8, '.'}, {11, ' '}, {14, ':'}, {17, ':'}}},
     {9, 2},
     {6, 2},
     {1, 4},
     {12, 2},
     {15, 2},
     {18, 2},
     false,
     0},
    // dd Mmm yyyy hh:mm:ss
    {19,
     {{{3, ' '}, {7, ' '}, {12, ' '}, {15, ':'}, {18, ':'}}},
     {1, 2},
     {4, 3},
     {8, 4},
     {13, 2},
     {16, 2},
     {19, 2},
     true,
     0},
}};

constexpr std::array<std::string_view, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool matches(const pattern& p, std::string_view s) {
    if (s.size() <= p.longer_than)
        return false;
    for (const separator& sep : p.separators)
        if (sep.position != 0 && s[sep.position - 1] != sep.byte)
            return false;
    return true;
}

// A signed decimal integer filling the whole field; leading blanks are allowed.
std::optional<int> read_number(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i == s.size())
        return std::nullopt;
    int value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<int> read_field(std::string_view s, field f) {
    if (f.length == 0)
        return 0;
    return read_number(s.substr(f.position - 1, f.length));
}

std::optional<int> read_month_name(std::string_view s, field f) {
    const auto name = s.substr(f.position - 1, f.length);
    // The first byte rules out most names without a comparison call.
    for (size_t i = 0; i < month_names.size(); ++i)
        if (name.size() == 3 && name[0] == month_names[i][0] && name == month_names[i])
            return static_cast<int>(i + 1);
    return std::nullopt;
}

std::optional<date_time> read_pattern(const pattern& p, std::string_view s) {
    const auto month = p.month_by_name ? read_month_name(s, p.month) : read_field(s, p.month);
    const auto day = read_field(s, p.day), year = read_field(s, p.year);
    const auto hour = read_field(s, p.hour), minute = read_field(s, p.minute),
               second = read_field(s, p.second);
    if (!month || !day || !year || !hour || !minute || !second)
        return std::nullopt;
    return make_date_time(p.year_base + *year, *month, *day, *hour, *minute, *second);
}

std::optional<date_time> read_any(std::string_view s) {
    for (const pattern& p : patterns)
        if (matches(p, s))
            return read_pattern(p, s);
    if (s.size() > 7)
        return read_date_text(s);
    return std::nullopt;
}

// The hours a trailing zone such as "+0300" or "-05:00" puts the text ahead of UTC:
// 0 for "GMT" or no zone, nullopt when the zone's hours are not a number.
std::optional<int> zone_hours(std::string_view s) {
    const size_t length = s.size();
    if (length <= 6 || s.ends_with("GMT"))
        return 0;
    std::string_view zone;
    if (s[length - 5] == '+' || s[length - 5] == '-')
        zone = s.substr(length - 5);
    else if (s[length - 6] == '+' || s[length - 6] == '-')
        zone = s.substr(length - 6);
    else
        return 0;
    const auto hours = read_number(zone.substr(1, 2));
    if (!hours)
        return std::nullopt;
    return zone[0] == '+' ? *hours : -*hours;
}

} // namespace

int standard_bias_hours() {
    static const bool initialised = (tzset(), true);
    (void)initialised;
    const long bias_minutes = timezone / 60;
    return static_cast<int>(bias_minutes / 60);
}

date_parser::date_parser(std::string source) : source_(std::move(source)) {
    read();
}

void date_parser::read() {
    const std::string_view s = source_;
    const auto read_value = read_any(s);
    if (!read_value) {
        parsed_ = false;
        return;
    }
    value_ = *read_value;
    const auto zone = zone_hours(s);
    if (!zone) {
        parsed_ = false;
        return;
    }
    // Texts without a zone count as UTC; the result is in local standard time.
    value_ -= *zone * one_hour;
    value_ -= standard_bias_hours() * one_hour;
    // A zone far off can push a date out of the years that can be written.
    if (!is_showable(value_))
        parsed_ = false;
}

std::string date_parser::text() const {
    return parsed_ ? format_date_text(value_) : source_;
}

bool date_parser::is_later_than(std::string_view date_text) const {
    const auto other = read_date_text(date_text);
    return other && value_ > *other;
}

int compare_date_texts(std::string_view a, std::string_view b) {
    if (a == b)
        return 0;
    const auto value_a = read_date_text(a), value_b = read_date_text(b);
    if (!value_a || !value_b)
        return 0;
    return *value_a > *value_b ? 1 : -1;
}

bool item_is_newer(const item_t& a, const item_t& b) {
    const date_parser date_a(a.date), date_b(b.date);
    const date_time value_a = date_a.parsed() ? date_a.value() : 0;
    const date_time value_b = date_b.parsed() ? date_b.value() : 0;
    return value_a > value_b;
}

std::vector<std::optional<date_time>> placed_item_dates(const std::vector<item_t>& items) {
    std::vector<std::optional<date_time>> dates(items.size());
    std::vector<bool> unreadable(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].date.empty())
            continue;
        const date_parser date(items[i].date);
        if (date.parsed())
            dates[i] = date.value();
        else
            unreadable[i] = true;
    }
    place_unreadable_dates(dates, unreadable);
    return dates;
}

void place_unreadable_dates(std::vector<std::optional<date_time>>& dates,
                            const std::vector<bool>& unreadable) {
    const auto is_unreadable = [&](size_t i) { return i < unreadable.size() && unreadable[i]; };
    std::optional<date_time> before;
    for (size_t i = 0; i < dates.size(); ++i) {
        if (is_unreadable(i))
            dates[i] = before;
        else if (dates[i])
            before = dates[i];
    }
    std::optional<date_time> after;
    for (size_t i = dates.size(); i-- > 0;) {
        if (!is_unreadable(i))
            after = dates[i] ? dates[i] : after;
        else if (!dates[i])
            dates[i] = after;
    }
}

} // namespace orvik
