#include "manage/feed_form.h"

#include "content/addresses.h"
#include "content/ansi.h"
#include "content/texts.h"
#include "feeds/interval.h"

#include <cctype>
#include <cmath>
#include <string_view>

namespace orvik {

void address_edited(feed_form& fields) {
    if (!fields.title_typed)
        fields.title = site_name(fields.address);
}

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool has_blank(std::string_view text) {
    return text.find_first_of(" \t\r\n") != std::string_view::npos;
}

} // namespace

std::optional<std::string> feed_address_of(const std::string& typed, std::string* problem) {
    const auto first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    std::string address = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
    const auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // feed://host/path and feed:https://host/path name the web address of a feed.
    if (starts_with_ignoring_case(address, "feed://"))
        address = "http://" + address.substr(7);
    else if (starts_with_ignoring_case(address, "feed:"))
        address.erase(0, 5);
    const auto scheme_end = address.find("://");
    std::string_view rest = address;
    if (scheme_end != std::string::npos) {
        if (!starts_with_ignoring_case(address, "http://") &&
            !starts_with_ignoring_case(address, "https://"))
            return refuse(
                tr_text("manage", "Адрес канала должен начинаться с http:// или https://."));
        rest.remove_prefix(scheme_end + 3);
    }
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    const bool named = !host.empty() && !has_blank(host) &&
                       (scheme_end != std::string::npos || host.find('.') != std::string::npos ||
                        host.starts_with("localhost"));
    if (!named)
        return refuse(
            ansi("\"") + address +
            tr_text("manage", "\" - не адрес канала. Введите адрес вида https://example.com/rss."));
    if (scheme_end == std::string::npos)
        address = "https://" + address;
    return address;
}

std::optional<std::string> interval_of(const feed_form& fields, std::string* bad) {
    if (!fields.auto_update)
        return std::string("0");
    double parts[3] = {};
    const std::string* texts[3] = {&fields.days, &fields.hours, &fields.minutes};
    for (int i = 0; i < 3; ++i) {
        const auto value = read_interval(*texts[i]);
        if (!value) {
            if (bad)
                *bad = *texts[i];
            return std::nullopt;
        }
        parts[i] = *value;
    }
    return format_interval(parts[2] / 1440 + parts[1] / 24 + parts[0]);
}

void show_interval(feed_form& fields, const std::string& interval) {
    const auto value = interval.empty() ? std::nullopt : read_interval(interval);
    if (!value || *value == 0) {
        fields.auto_update = false;
        return;
    }
    const double days = std::trunc(*value);
    const double hours = std::trunc((*value - days) * 24);
    // Rounded: the stored fraction is cut to 15 digits.
    const double minutes = std::trunc(((*value - days) * 24 - hours) * 60 + 0.5);
    fields.auto_update = true;
    fields.days = std::to_string(static_cast<long long>(days));
    fields.hours = std::to_string(static_cast<long long>(hours));
    fields.minutes = std::to_string(static_cast<long long>(minutes));
}

} // namespace orvik
