// A folder shown as one news list and one page of its feeds' items, and a page of only the
// unread items of a feed.

#include "browse/feed_viewer.h"
#include "browse/placeholder_pages.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"
#include "view/folder_items.h"
#include "view/item_views.h"
#include "view/page_generator.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>

namespace orvik {

namespace {

bool in_range(std::intptr_t number, std::size_t size) {
    return number >= 1 && static_cast<std::size_t>(number) <= size;
}

} // namespace

std::string feed_viewer::item_key(const feed_t& shown, std::intptr_t number) const {
    if (showing_folder())
        return in_range(number, folder_keys_.size())
                   ? folder_keys_[static_cast<std::size_t>(number) - 1]
                   : std::string();
    return reading_key(shown);
}

platform::tree_node* feed_viewer::item_feed_node(platform::tree_node& shown,
                                                 std::intptr_t number) const {
    if (!showing_folder())
        return &shown;
    if (!in_range(number, folder_feed_nodes_.size()))
        return nullptr;
    return parts_.tree->find(folder_feed_nodes_[static_cast<std::size_t>(number) - 1]);
}

std::string feed_viewer::item_address(const feed_t& shown, std::intptr_t number) const {
    // A folder's page was written into the view: only its anchor names the item.
    const std::string page = showing_folder() ? std::string() : parts_.paths.page_path(shown);
    return page + "#item" + std::to_string(number);
}

void feed_viewer::write_items_page(channel_t channel, std::vector<std::size_t> numbers) {
    rss2html generator;
    configure_page_generator(generator, *parts_.app_settings.get(), parts_.program_dir);
    generator.item_numbers = std::move(numbers);
    generator.render_channel(channel);
    parts_.main_view->set_offline(offline_);
    // Its links resolve as those of the stored pages, beside which its style sheet lies.
    try {
        parts_.main_view->write_html(generator.output(), parts_.paths.pages_dir());
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: SiB");
    }
}

bool feed_viewer::show_unread_page(const feed_t& feed) {
    if (!only_unread_ || !parts_.reading)
        return false;
    channel_t channel = stored_feed_items(feed, parts_.paths);
    if (channel.empty())
        return false;
    read_state& store = *parts_.reading;
    const std::string key = reading_key(feed);
    if (!store.knows(key))
        store.adopt_document(key, identity_keys(channel),
                             day_number(std::chrono::system_clock::now()));
    std::vector<item_t> unread;
    std::vector<std::size_t> numbers;
    for (std::size_t i = 0; i < channel.items.size(); ++i) {
        if (store.mark(key, identity_key(channel.items[i].id)) == item_mark::read)
            continue;
        unread.push_back(std::move(channel.items[i]));
        numbers.push_back(i + 1);
    }
    channel.items = std::move(unread);
    write_items_page(std::move(channel), std::move(numbers));
    return true;
}

void feed_viewer::show_folder(platform::tree_node& node, const feed_t& folder) {
    cancel_filling();
    parts_.list->clear();
    folder_items items;
    const bool view = is_item_view(folder);
    try {
        if (!view)
            items = collect_folder_items(node, parts_.paths);
        else if (parts_.items)
            items = collect_view_items(*parts_.tree, folder, *parts_.items,
                                       parts_.finder ? *parts_.finder : item_finder{});
    } catch (const std::exception&) {
        items = {};
    }
    if (items.channel.empty()) {
        // No folder_keys_: the list shows no folder's items now.
        folder_feed_nodes_.clear();
        folder_keys_.clear();
        tabs_.WriteHtmlToView(*parts_.main_view,
                              placeholder_page(placeholder::folder, *folder.title,
                                               *parts_.page_generator, *parts_.page_style));
        return;
    }
    // A view's items come from the store, which has the marks of every one of them.
    if (parts_.reading && !view) {
        // Documents stored before the marks were kept: what each holds is its feed's last.
        read_state& store = *parts_.reading;
        std::set<std::string> adopted;
        for (const std::string& key : items.reading_keys)
            if (!store.knows(key) && adopted.insert(key).second) {
                std::vector<std::uint64_t> identities;
                for (std::size_t i = 0; i < items.channel.items.size(); ++i)
                    if (items.reading_keys[i] == key)
                        identities.push_back(identity_key(items.channel.items[i].id));
                store.adopt_document(key, identities, day_number(std::chrono::system_clock::now()));
            }
    }
    // The page: every item, or with only the unread shown those not read, each anchored by
    // its number in the list.
    channel_t page = items.channel;
    std::vector<std::size_t> numbers;
    std::vector<item_t> shown;
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        if (only_unread_ && parts_.reading &&
            parts_.reading->mark(items.reading_keys[i], identity_key(page.items[i].id)) ==
                item_mark::read)
            continue;
        shown.push_back(std::move(page.items[i]));
        numbers.push_back(i + 1);
    }
    page.items = std::move(shown);
    write_items_page(std::move(page), std::move(numbers));
    if (!parts_.window->list_visible())
        return;
    try {
        rss2list& filler = *parts_.news_list_filler;
        // No reference date: what is new in each feed the read marks know.
        feed_t dateless;
        filler.load_channel(dateless, std::move(items.channel));
        filler.fill(*parts_.list);
        folder_feed_nodes_ = std::move(items.feed_nodes);
        folder_keys_ = std::move(items.reading_keys);
        show_read_marks(node, folder);
        if (only_unread_ && parts_.reading) {
            platform::list_view& list = *parts_.list;
            platform::list_update batch(list);
            for (std::size_t i = list.size(); i-- > 0;)
                if (row_mark(list[i], folder) == item_mark::read)
                    list.remove(i);
        }
        sort_if_wanted();
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: UNL");
    }
}

void feed_viewer::show_folder_again() {
    platform::tree_node* node = parts_.tree->selected();
    const feed_t* folder = node ? record_of(*node) : nullptr;
    if (!folder || !is_folder(*folder) ||
        view_marker() != static_cast<int>(node->absolute_index()) ||
        parts_.list->selected_count() > 0 || parts_.window->active_tab() != 0)
        return;
    show_again(*node);
}

void feed_viewer::show_unread_counts_of_list(platform::tree_node& shown) {
    if (!parts_.reading)
        return;
    if (!showing_folder()) {
        show_unread_count(shown, *parts_.reading);
        return;
    }
    std::set<platform::node_handle> feeds(folder_feed_nodes_.begin(), folder_feed_nodes_.end());
    for (const platform::node_handle handle : feeds)
        if (platform::tree_node* feed = parts_.tree->find(handle))
            show_unread_count(*feed, *parts_.reading);
}

} // namespace orvik
