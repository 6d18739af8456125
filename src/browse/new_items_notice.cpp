#include "browse/new_items_notice.h"

#include "content/ansi.h"
#include "content/texts.h"

#include <algorithm>

namespace orvik {

namespace {

// "в 1 канале", "в 21 канале", "в 11 каналах", "в 2 каналах".
std::string in_feeds(std::size_t count) {
    const bool one = count % 10 == 1 && count % 100 != 11;
    return tr_text("browse", "в ") + std::to_string(count) +
           (one ? tr_text("browse", " канале") : tr_text("browse", " каналах"));
}

} // namespace

void new_items_notice::add(const std::string& title, int count, std::size_t place) {
    if (count <= 0)
        return;
    // A feed downloaded twice in one run is named once.
    for (feed& named : feeds_)
        if (named.title == title) {
            named.count += count;
            return;
        }
    // upper_bound puts a feed after those of equal place, so ties keep the order they were added
    // in.
    const auto after = std::upper_bound(
        feeds_.begin(), feeds_.end(), place,
        [](std::size_t wanted, const feed& named) { return wanted < named.place; });
    feeds_.insert(after, {title, count, place});
}

new_items_notice::text new_items_notice::take() {
    text made;
    long total = 0;
    for (const feed& named : feeds_)
        total += named.count;
    made.title = tr_text("browse", "Новые записи: ") + std::to_string(total);
    made.body = in_feeds(feeds_.size()) + ": ";
    for (std::size_t i = 0; i < feeds_.size() && i < named_feeds; ++i) {
        if (i > 0)
            made.body += ", ";
        made.body += feeds_[i].title + " (" + std::to_string(feeds_[i].count) + ")";
    }
    if (feeds_.size() > named_feeds)
        made.body += tr_text("browse", " и ещё ") + std::to_string(feeds_.size() - named_feeds);
    feeds_.clear();
    return made;
}

} // namespace orvik
