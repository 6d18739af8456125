#include "manage/feed_form.h"

#include "content/addresses.h"
#include "feeds/interval.h"

#include <cmath>

namespace orvik {

void address_edited(feed_form& fields) {
    if (fields.title.empty())
        fields.title = site_name(fields.address);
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
