#pragma once
// The pure pieces of a feed download: reading the server's hints that a feed did not
// change, and the statistics report of a transfer. Thread-safe.

#include "content/date_time.h"
#include "net/orvikcurl.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// An ETag header value without the double quotes, single quotes and spaces around it.
std::string etag_value(std::string_view header_value);

// Real validators are a few dozen bytes: a longer ETag or Last-Modified is neither kept nor
// sent back, where a server could refuse the request for its size ever after.
inline constexpr std::size_t longest_validator = 256;

// The validators a GET sends so that an unchanged feed costs the server a 304: If-None-Match
// from the ETag as the list stores it (quotes trimmed, escaped) and If-Modified-Since from
// the Last-Modified the server sent, as stored. A value that is empty, longer than
// longest_validator or holds anything but printable ASCII is left out: the list may come from
// anywhere, and a line break would add headers of its own.
std::vector<std::string> conditional_headers(std::string_view stored_etag,
                                             std::string_view stored_last_modified);

// How long the server asks to be left alone, from a 429 or 503 answer's Retry-After (seconds
// or an HTTP date): the moment before which the feed is not asked again, at most
// `longest_retry_wait` after `now`; nothing when the value is missing, unreadable or past.
inline constexpr std::chrono::hours longest_retry_wait{24};
std::optional<std::chrono::system_clock::time_point>
retry_after_moment(long status, std::string_view header_value,
                   std::chrono::system_clock::time_point now);

// Where the answers of one request moved the feed for good: the address reached from
// `address` when every redirect among them was permanent (301 or 308) to a web address;
// nothing when there was no redirect, or any was temporary (302, 303, 307) or led nowhere,
// or when it would take an https feed to plain http.
std::optional<std::string> permanent_move(std::string_view address,
                                          const std::vector<orvikcurl::answer_step>& answers);

// A new address as the feed list keeps addresses (escaped); nothing for one that is no
// http or https address of printable ASCII, which a feed may not move to.
std::optional<std::string> listed_address(std::string_view address);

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
