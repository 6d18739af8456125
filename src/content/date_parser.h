#pragma once
// Reading of the free-text dates that feeds and servers write (RFC 822, ISO 8601 and
// common near misses) into local date-time values.

#include "content/date_time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct item_t;

class date_parser {
public:
    // Reads the text at once; never throws. A text that cannot be read leaves parsed()
    // false and value() 0 (or the date without zone and local corrections when only the
    // zone could not be read).
    explicit date_parser(std::string source);

    // The value in the date text form when parsed, else the source text unchanged.
    std::string text() const;

    // Compared with a text in the date text form; false when that text cannot be read.
    bool is_later_than(std::string_view date_text) const;
    bool is_earlier_than(date_time other) const { return value_ < other; }
    bool is_later_than(const date_parser& other) const { return value_ > other.value_; }

    date_time value() const { return value_; }
    const std::string& source() const { return source_; }
    bool parsed() const { return parsed_; }

private:
    void read();

    date_time value_ = 0;
    std::string source_;
    bool parsed_ = true;
};

// The computer's standard offset (daylight saving not applied) as UTC minus local time,
// in whole hours truncated toward zero; follows TZ after each tzset().
int standard_bias_hours();

// 0 when the texts are byte-equal or either cannot be read as a date text; otherwise 1
// when a is later and -1 when it is not.
int compare_date_texts(std::string_view a, std::string_view b);

// Whether a's date reads later than b's; an unreadable date counts as the oldest.
bool item_is_newer(const item_t& a, const item_t& b);

// The date each item of a document stands at, in item order: its own when it can be read;
// for a date that cannot be read (in another language, say) the nearest readable date
// before it in the document, else after it, so that sorting by date keeps it beside its
// neighbours; nothing when no item has a readable date, or the item has no date at all.
std::vector<std::optional<date_time>> placed_item_dates(const std::vector<item_t>& items);
// The same for dates read already: `dates` holds the readable ones, and each of those marked
// in `unreadable` gets its neighbour's.
void place_unreadable_dates(std::vector<std::optional<date_time>>& dates,
                            const std::vector<bool>& unreadable);

} // namespace orvik
