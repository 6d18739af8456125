#include "platform/desktop_notices.h"

#include <algorithm>

namespace platform {

std::string notice_markup(std::string_view text) {
    std::string markup;
    markup.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            markup += "&amp;";
            break;
        case '<':
            markup += "&lt;";
            break;
        case '>':
            markup += "&gt;";
            break;
        default:
            markup += c;
        }
    }
    return markup;
}

desktop_notices::desktop_notices(notice_service* service,
                                 std::function<void(const notice&)> fallback)
    : service_(service), fallback_(std::move(fallback)) {}

void desktop_notices::show(const notice& shown) {
    if (!service_) {
        fall_back(shown);
        return;
    }
    // Asked each time: the service may have been started, stopped or replaced meanwhile.
    service_->ask_capabilities(
        [this, shown](const notice_service::capabilities& can) { send(shown, can); });
}

void desktop_notices::send(const notice& shown, const notice_service::capabilities& can) {
    if (!can) {
        fall_back(shown);
        return;
    }
    // A service that reads markup would take a feed's "<b>" for bold, or fetch an image.
    const bool markup = std::find(can->begin(), can->end(), "body-markup") != can->end();
    service_->notify(shown.title, markup ? notice_markup(shown.body) : shown.body,
                     [this, shown](bool taken) {
                         if (!taken)
                             fall_back(shown);
                     });
}

void desktop_notices::fall_back(const notice& shown) {
    if (fallback_)
        fallback_(shown);
}

} // namespace platform
