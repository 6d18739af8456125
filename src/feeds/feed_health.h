#pragma once
// How a feed's server has answered lately, kept in its record: when it last worked, how
// many answers failed since, whether the feed is gone (410) or moved (permanent redirects
// or the feed's own new address), and what follows from that for the schedule, the tool
// tip and the feeds that need attention. Dates are the list's date texts. Main thread.

#include "content/date_time.h"
#include "feeds/feed.h"

#include <optional>
#include <string>

namespace orvik {

// A move is taken after this many answers in a row pointed to one new address, the first
// and the last at least a day apart: a server's mistake of an afternoon moves nothing.
inline constexpr int moves_to_confirm = 3;
inline constexpr date_time move_confirm_span = 1.0;
// A failing feed waits at most this long between two scheduled tries.
inline constexpr date_time longest_backoff = 1.0;
// A feed with no new item for this long is silent.
inline constexpr date_time silent_span = 90.0;
// A feed that moved is pointed out for this long after.
inline constexpr date_time moved_notice_span = 30.0;

// An answer that worked (a document or unchanged): failures in a row end, a gone feed is
// back.
void note_success(feed_t& record, const std::string& now_text, bool new_items);
// An answer that failed; a 410 makes the feed gone, dated from the first such answer.
void note_failure(feed_t& record, long http_status, const std::string& now_text);

// After an answer that worked: where it says the feed now lives (the end of permanent
// redirects, or the feed's own new address), nothing when it lives where it is asked. An
// answer without a move, or pointing elsewhere, starts the count afresh. When the move is
// confirmed the record's address changes and the old one (as stored) is returned; the
// caller moves the feed's files after it.
std::optional<std::string> note_move(feed_t& record, const std::optional<std::string>& moved_to,
                                     const std::string& now_text);

bool is_gone(const feed_t& record);
int failures_in_a_row(const feed_t& record);

// Whether the schedule may ask a feed that failed N times in a row again at `moment`: once
// 2^N intervals (at most longest_backoff) have passed since the last failure. A gone feed
// waits for ask_again.
bool backoff_over(const feed_t& record, double interval_days, date_time moment);

// Why a feed needs the user's attention, "" when it does not: gone, failing, moved, or
// silent (no new item for silent_span, by the list's dates).
std::string attention_reason(const feed_t& record, date_time now);

// The lines the tool tip adds for the feed's health ("" when all is well), each after a
// line end: since when it is gone, when it last worked and how often it failed since, from
// where to where it moved.
std::string health_tip(const feed_t& record);

} // namespace orvik
