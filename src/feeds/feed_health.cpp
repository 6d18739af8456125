#include "feeds/feed_health.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "content/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvik {

namespace {

int number_of(const nullable_string& text) {
    return text.has_content() ? std::max(0, std::atoi(text.value().c_str())) : 0;
}

void forget_move(feed_t& record) {
    record.movedTo.reset();
    record.movedSeen.reset();
    record.movedFirst.reset();
}

} // namespace

void note_success(feed_t& record, const std::string& now_text, bool new_items) {
    record.lastSuccess = now_text;
    record.failures.reset();
    record.failedAt.reset();
    record.goneSince.reset();
    record.ask_again = false;
    if (new_items || !record.lastNewItem.has_content())
        record.lastNewItem = now_text;
}

void note_failure(feed_t& record, long http_status, const std::string& now_text) {
    record.failures = std::to_string(failures_in_a_row(record) + 1);
    record.failedAt = now_text;
    record.ask_again = false;
    if (http_status == 410) {
        if (!record.goneSince.has_content())
            record.goneSince = now_text;
    } else {
        record.goneSince.reset();
    }
}

std::optional<std::string> note_move(feed_t& record, const std::optional<std::string>& moved_to,
                                     const std::string& now_text) {
    if (!moved_to || moved_to->empty() || *moved_to == record.xmlUrl.value()) {
        forget_move(record);
        return std::nullopt;
    }
    if (record.movedTo.value() != *moved_to || !read_date_text(record.movedFirst.value())) {
        record.movedTo = *moved_to;
        record.movedSeen = "1";
        record.movedFirst = now_text;
    } else {
        record.movedSeen = std::to_string(number_of(record.movedSeen) + 1);
    }
    const auto first = read_date_text(record.movedFirst.value());
    const auto now = read_date_text(now_text);
    if (number_of(record.movedSeen) < moves_to_confirm || !first || !now ||
        *now - *first < move_confirm_span)
        return std::nullopt;
    std::string old_address = record.xmlUrl.value();
    record.movedFrom = old_address;
    record.movedOn = now_text;
    record.xmlUrl = *moved_to;
    forget_move(record);
    return old_address;
}

bool is_gone(const feed_t& record) {
    return record.goneSince.has_content();
}

int failures_in_a_row(const feed_t& record) {
    return number_of(record.failures);
}

bool backoff_over(const feed_t& record, double interval_days, date_time moment) {
    if (is_gone(record))
        return record.ask_again;
    const int failures = failures_in_a_row(record);
    const auto last = read_date_text(record.failedAt.value());
    if (failures == 0 || !last)
        return true;
    const double wait =
        std::min(longest_backoff, interval_days * std::ldexp(1.0, std::min(failures, 30)));
    return moment >= *last + wait;
}

std::string attention_reason(const feed_t& record, date_time now) {
    if (is_folder(record))
        return {};
    if (is_gone(record))
        return tr_text("feeds", "Канала больше нет (410) с ") + record.goneSince.value();
    if (const int failures = failures_in_a_row(record); failures > 0)
        return tr_text("feeds", "Ошибки загрузки подряд: ") + std::to_string(failures) +
               (record.lastFailure.has_content()
                    ? " (" + decode_entities(record.lastFailure.value()) + ")"
                    : std::string());
    if (record.movedTo.has_content())
        return tr_text("feeds", "Переезжает на ") + decode_entities(record.movedTo.value());
    if (const auto on = read_date_text(record.movedOn.value());
        record.movedFrom.has_content() && on && now - *on < moved_notice_span)
        return tr_text("feeds", "Переехал с ") + decode_entities(record.movedFrom.value()) +
               tr_text("feeds", " на ") + decode_entities(record.xmlUrl.value());
    if (const auto last = read_date_text(record.lastNewItem.value());
        last && now - *last >= silent_span)
        return tr_text("feeds", "Нет новых сообщений с ") + record.lastNewItem.value();
    return {};
}

std::string health_tip(const feed_t& record) {
    std::string tip;
    if (is_gone(record))
        tip +=
            tr_text("feeds", "\nКанала больше нет (410 Gone) с ") + record.goneSince.value() + ".";
    if (const int failures = failures_in_a_row(record); failures > 0) {
        tip += tr_text("feeds", "\nПоследняя удачная загрузка: ") +
               (record.lastSuccess.has_content() ? record.lastSuccess.value()
                                                 : tr_text("feeds", "не было")) +
               tr_text("feeds", ", ошибок с тех пор: ") + std::to_string(failures) + ".";
    }
    if (record.movedFrom.has_content())
        tip += tr_text("feeds", "\nАдрес изменён ") + record.movedOn.value() +
               tr_text("feeds", ": с ") + decode_entities(record.movedFrom.value()) +
               tr_text("feeds", " на ") + decode_entities(record.xmlUrl.value()) + ".";
    else if (record.movedTo.has_content())
        tip += tr_text("feeds", "\nСервер переадресует на ") +
               decode_entities(record.movedTo.value()) + " (" + record.movedSeen.value() + ").";
    return tip;
}

} // namespace orvik
