#include "net/feed_finder.h"

#include "content/addresses.h"
#include "content/ansi.h"
#include "content/channel.h"
#include "content/character_references.h"
#include "content/json_feed.h"
#include "content/texts.h"
#include "net/orvikcurl.h"

#include <algorithm>

namespace orvik {

namespace {

// The usual places are only looked at: their documents are read no further than this.
constexpr std::size_t guess_body_bytes = 1u << 20;

void configure(orvikcurl& transfer, const finder_limits& limits) {
    transfer.set_connect_timeout(std::max<long>(1, limits.timeout_ms / 1000));
    transfer.set_transfer_timeout(limits.timeout_ms);
    transfer.max_body_bytes = limits.max_body_bytes;
    transfer.accept_compressed = true;
    transfer.proxy_host = limits.proxy_host;
    transfer.proxy_port = limits.proxy_port;
    transfer.proxy_user = limits.proxy_user;
    transfer.proxy_password = limits.proxy_password;
    transfer.header_callback = &orvikcurl::collect_header;
    transfer.header_context = &transfer;
}

// A document is a feed when it parses as one: a channel that is no web page and holds a
// title or an item.
bool read_feed(const std::string& body, std::string& title) {
    channel_t channel;
    channel.parse_text(body);
    if (channel.is_html || (channel.title.empty() && channel.empty()))
        return false;
    channel.convert_channel(channel.encoding, false);
    channel.decode_channel_entities();
    title = channel.title;
    return true;
}

} // namespace

finder_limits finder_limits_from(const settings& values) {
    finder_limits limits;
    limits.timeout_ms = values.download_time > 0 ? values.download_time : 60000;
    if (values.proxy_enabled) {
        limits.proxy_host = values.proxy_adress;
        limits.proxy_port = std::atoi(values.proxy_port.c_str());
    }
    limits.proxy_user = values.proxy_user;
    limits.proxy_password = values.proxy_password;
    return limits;
}

found_feeds find_feeds(const std::string& address, const finder_limits& limits) {
    found_feeds found;
    const std::string asked = request_address(text_to_utf8(address));
    orvikcurl transfer;
    configure(transfer, limits);
    std::string page, page_address;
    try {
        transfer.get(asked);
        if (const long status = transfer.status_code(); status >= 400) {
            found.outcome = found_feeds::kind::failed;
            found.message = tr_text("net", "Ошибка HTTP ") + std::to_string(status) + ".";
            return found;
        }
        page = transfer.take_body();
        page_address = transfer.effective_url();
        if (page_address.empty())
            page_address = asked;
    } catch (const orvikcurl_exception& failure) {
        found.outcome = found_feeds::kind::failed;
        found.message = failure.reason();
        return found;
    }
    if (std::string title; read_feed(page, title)) {
        found.outcome = found_feeds::kind::feed;
        found.links.push_back({title, address});
        return found;
    }
    found.links = find_feed_links_in_page(std::move(page), page_address);
    if (!found.links.empty()) {
        found.outcome = found_feeds::kind::links;
        return found;
    }
    transfer.max_body_bytes = guess_body_bytes;
    for (const char* place : usual_feed_places) {
        const std::string candidate = resolve_address(page_address, place);
        try {
            transfer.get(candidate);
        } catch (const orvikcurl_exception&) {
            // A document past the limit is looked at as far as it came: its start tells.
            if (transfer.body().empty())
                continue;
        }
        std::string title;
        if (transfer.status_code() < 400 && read_feed(transfer.body(), title))
            found.links.push_back({title, candidate});
    }
    found.outcome = found.links.empty() ? found_feeds::kind::none : found_feeds::kind::guessed;
    return found;
}

} // namespace orvik
