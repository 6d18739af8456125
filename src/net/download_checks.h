#pragma once
// The pure pieces of a feed download: reading the server's hints that a feed did not
// change, and the statistics report of a transfer. Thread-safe.

#include "content/date_time.h"
#include "net/orvikcurl.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// An ETag header value without the double quotes, single quotes and spaces around it.
std::string etag_value(std::string_view header_value);

// The channel's own date in the first bytes of a document: the text of the first
// <lastBuildDate>, or without one of the first <updated>; "" when there is none. A missing
// closing tag gives "".
std::string channel_date_text(std::string_view first_bytes);

// A server or feed date read by date_parser; nothing when the text says no date at all.
std::optional<date_time> read_server_date(const std::string& text);

// A number in the general form: at most 15 significant digits, a decimal comma.
std::string general_number(double value);

// The multi-line report of the last transfer for the download log, each line ended by
// CR LF. `time_of_day` starts every line after the first.
struct report_facts {
    int index = 0;
    std::string caption;
    std::string url;
    std::string stored_date;
    std::string time_of_day;
};
std::string statistics_report(const report_facts& facts, const transfer_statistics& figures,
                              const std::map<std::string, std::string>& headers);

} // namespace orvik
