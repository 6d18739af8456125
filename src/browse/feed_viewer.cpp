#include "browse/feed_viewer.h"
#include "browse/news_row_look.h"

#include "browse/placeholder_pages.h"
#include "content/addresses.h"
#include "content/ansi.h"
#include "content/date_parser.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "content/plain_text.h"
#include "content/texts.h"
#include "core/program.h"
#include "feeds/feed_node.h"
#include "feeds/pause_toggle.h"
#include "items/item_store.h"
#include "items/kept_document.h"
#include "reading/reading_marks.h"
#include "view/page_generator.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace orvik {

namespace {

constexpr const char* product_name = "Orvik RSS Aggregator";

// Documents from this size on are read off the main thread: their lists take longer to
// read and fill than the window may stand still.
constexpr std::uintmax_t long_document_bytes = 512 * 1024;
// How long one slice of a long list's filling may hold the window, and the rows added
// between looks at the clock.
constexpr std::chrono::milliseconds fill_slice_time{8};
constexpr std::size_t fill_step_rows = 200;

// The position doubles as the marker kept in the view's and the list's tags, where -1 stands for
// no node.
int position_of(const platform::tree_node& node) {
    return static_cast<int>(node.absolute_index());
}

// Null gives false, so callers can pass the result of a record lookup without testing it first.
bool is_feed(const feed_t* record) {
    return record && !is_folder(*record);
}

// A failure gives the library's minimum time instead of an exception. The caller asks only after
// both files were found.
std::filesystem::file_time_type file_time(const std::string& path) {
    std::error_code error;
    return std::filesystem::last_write_time(path, error);
}

// Any error counts as absent, and so does a directory of that name.
bool file_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// An unreadable or missing document counts as 0 bytes, which sends it down the short path in
// fill_news_list_soon.
std::uintmax_t file_size(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Why the feed's last download failed; "" unless it did.
std::string failure_of(const feed_t& feed) {
    return feed.download_state == feed_state::failed ? feed.status : std::string();
}

} // namespace

// The list's tag starts at -1 so that the first node shown never matches it. Without a dispatcher
// no reader is made, and every list is then filled at once, whatever the document's size.
feed_viewer::feed_viewer(const browse_parts& parts, page_tabs& tabs) : parts_(parts), tabs_(tabs) {
    tree_watch_.viewer = this;
    list_watch_.viewer = this;
    parts_.tree->add_observer(&tree_watch_);
    parts_.list->add_observer(&list_watch_);
    parts_.list->set_tag(-1);
    tabs_.select_node = [this](platform::tree_node& node) { parts_.tree->select(&node); };
    if (parts_.dispatcher)
        reader_ = std::make_unique<news_list_reader>(*parts_.dispatcher);
}

// The reader goes first because its results call back into this object. The observers are members,
// so they must leave the tree and the list before they are destroyed.
feed_viewer::~feed_viewer() {
    reader_.reset();
    tabs_.select_node = nullptr;
    parts_.list->remove_observer(&list_watch_);
    parts_.tree->remove_observer(&tree_watch_);
}

// Removing a folder takes its whole branch along, so the hovered node is forgotten when it is the
// removed node or lies anywhere below it.
void feed_viewer::tree_watch::node_removing(platform::tree_node& node) {
    if (platform::tree_node* hovered = viewer->parts_.tree->find(viewer->hovered_node_))
        if (hovered == &node || hovered->is_below(&node))
            viewer->hovered_node_ = 0;
}

void feed_viewer::tree_selection_changed() {
    platform::tree_node* selected = parts_.tree->selected();
    if (!parts_.defer || showing_at_once_) {
        show_node(selected, true);
        return;
    }
    // The node may be gone by the time the selection has settled.
    const platform::node_handle handle = selected ? selected->handle() : 0;
    parts_.defer([this, handle] {
        platform::tree_node* node = parts_.tree->find(handle);
        if (node == parts_.tree->selected())
            show_node(node, true);
    });
}

// The markers are set as the last step, so a failure before that leaves them as they were and a
// later display of the node can try again.
void feed_viewer::show_node(platform::tree_node* node, bool record) {
    try {
        show_node_steps(node, record);
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: TV1C");
    }
}

void feed_viewer::show_node_steps(platform::tree_node* node, bool record) {
    {
        proxy_lock_ptr<thread_pool> pool(parts_.pool);
        pool->displayed_node = node;
    }
    reading_window& window = *parts_.window;
    if (!node || window.shift_held())
        return;
    feed_t* feed = record_of(*node);
    const std::string stored_title = feed ? *feed->title : node->text();
    if (feed_state_of(*node) == feed_state::downloading) {
        // A feed being updated is still the one shown: the window and tab 0 name it.
        const std::string title = decode_entities(stored_title);
        window.set_title(title + " - " + product_name);
        window.set_tab_caption(0, title);
        cancel_filling();
        parts_.list->clear();
        tabs_.WriteHtmlToView(*parts_.main_view,
                              placeholder_page(placeholder::updating, stored_title,
                                               *parts_.page_generator, *parts_.page_style));
        // The markers stay, yet neither the page nor the list shows any feed now.
        updating_shown_ = true;
        return;
    }
    const bool redraw = std::exchange(updating_shown_, false);
    if (window.active_tab() != 0) {
        window.set_active_tab(0);
        window.set_navigation_bar_visible(false);
    }
    const int position = position_of(*node);
    const bool list_shown = window.list_visible();
    if (list_shown && parts_.list->tag() != position)
        parts_.list->clear();
    if (!feed)
        return;
    if (is_folder(*feed)) {
        // Nothing of the feed shown before stays in the status bar.
        window.set_status_panel(1, "");
        window.set_status_panel(2, "");
        window.set_title(product_name);
        window.set_tab_caption(0, decode_entities(stored_title));
        if (redraw || view_marker() != position || (list_shown && parts_.list->tag() != position))
            show_folder(*node, *feed);
    } else {
        show_feed_page(*node, *feed, redraw);
        if (record)
            record_place(*node, -1);
    }
    set_view_marker(position);
    if (list_shown)
        parts_.list->set_tag(position);
}

void feed_viewer::show_feed_page(platform::tree_node& node, feed_t& feed, bool redraw) {
    reading_window& window = *parts_.window;
    feed.viewed = true;
    window.set_status_panel(2, feed.status);
    const std::string title = decode_entities(*feed.title);
    window.set_title(title + " - " + product_name);
    window.set_tab_caption(0, title);
    // Channels describe themselves in markup as often as not.
    window.set_status_panel(1, feed.description.has_content()
                                   ? plain_text(decode_entities(*feed.description))
                                   : std::string());
    show_feed_contents(node, feed, redraw);
}

// The reason names the time-out of the failed download; the setting may have changed since.
std::string feed_viewer::waiting_note() const {
    const int milliseconds = parts_.app_settings.get()->download_time;
    const int seconds = std::max(1, (milliseconds + 500) / 1000);
    return tr_text("browse", "Время ожидания ответа сервера сейчас: ") + std::to_string(seconds) +
           tr_text("browse", " с.");
}

void feed_viewer::show_feed_contents(platform::tree_node& node, feed_t& feed, bool redraw) {
    const std::string page = parts_.paths.page_path(feed);
    const std::string document = parts_.paths.document_path(feed);
    const bool have_document = file_exists(document);
    const bool have_page = file_exists(page);
    if (!have_page && !have_document) {
        tabs_.WriteHtmlToView(*parts_.main_view,
                              placeholder_page(placeholder::not_loaded, *feed.title,
                                               *parts_.page_generator, *parts_.page_style,
                                               failure_of(feed), waiting_note()));
        return;
    }
    const int position = position_of(node);
    if (redraw || view_marker() != position) {
        if (have_document && (!have_page || file_time(page) < file_time(document))) {
            rss2html generator;
            configure_page_generator(generator, *parts_.app_settings.get(), parts_.program_dir);
            if (parts_.items) {
                generator.generate_channel(
                    items::feed_channel(*parts_.items, reading_key(feed), document), *feed.xmlUrl);
                generator.write_page(page);
            } else {
                generator.generate_file(document, page, *feed.xmlUrl);
            }
        }
        if (!show_unread_page(feed)) {
            parts_.main_view->set_offline(offline_);
            parts_.main_view->navigate(page);
        }
    }
    if (parts_.window->list_visible() && (redraw || parts_.list->tag() != position)) {
        for (std::size_t i = 0; i < parts_.list->column_count(); ++i)
            parts_.list->set_column_tag(i, 0);
        fill_news_list_soon(node);
    }
}

void feed_viewer::fill_news_list(platform::tree_node& node, const channel_t* parsed) {
    cancel_filling();
    feed_t* feed = record_of(node);
    if (!feed)
        return;
    try {
        rss2list& filler = *parts_.news_list_filler;
        if (parsed)
            filler.load_channel(*feed, *parsed);
        else if (parts_.items)
            filler.load_channel(*feed, items::feed_channel(*parts_.items, reading_key(*feed),
                                                           parts_.paths.document_path(*feed)));
        else
            filler.load(*feed, parts_.paths.document_path(*feed));
        filler.fill(*parts_.list);
        filler.supply_description(*feed);
        correct_count(node, *feed, parts_.list->size());
        show_read_marks(node, *feed);
        if (only_unread_ && parts_.reading) {
            platform::list_view& list = *parts_.list;
            platform::list_update batch(list);
            for (std::size_t i = list.size(); i-- > 0;)
                if (row_mark(list[i], *feed) == item_mark::read)
                    list.remove(i);
        }
        sort_if_wanted();
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: UNL");
    }
}

// The count is stored as text and is replaced only when all of it is a number. With 10 rows, "12"
// becomes "10" and the caption follows, while "12 new" is left alone. No rows at all change
// nothing.
void feed_viewer::correct_count(platform::tree_node& node, feed_t& feed, std::size_t rows) {
    if (!feed.count.has_content() || rows == 0)
        return;
    int count = 0;
    const std::string& text = *feed.count;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error == std::errc() && end == text.data() + text.size() &&
        count != static_cast<int>(rows)) {
        feed.count = std::to_string(rows);
        node.set_text(node_caption(feed, feed.marked));
    }
}

// The last column is the one sorted: with three columns that is index 2. The test for zero columns
// keeps the subtraction from wrapping.
void feed_viewer::sort_if_wanted() {
    if (parts_.app_settings.get()->windows_news_list_sorted && parts_.list->column_count() > 0)
        sort_by_column(parts_.list->column_count() - 1);
}

void feed_viewer::fill_news_list_soon(platform::tree_node& node) {
    const feed_t* feed = record_of(node);
    const std::string document = feed ? parts_.paths.document_path(*feed) : std::string();
    // A feed with kept items has a long list too: its rows come in slices, after the page.
    const bool kept =
        feed && parts_.items && parts_.items->kept_count(reading_key(*feed)).total > 0;
    if (!reader_ || !feed || (file_size(document) < long_document_bytes && !kept)) {
        fill_news_list(node);
        return;
    }
    cancel_filling();
    // Whatever the list showed is gone now, as a filling at once would leave it.
    parts_.list->clear();
    const int generation = fill_generation_;
    pending_fill_ = pending_fill{generation, node.handle(), position_of(node), 0, 0, false, {}};
    news_list_reader::request wanted;
    wanted.document_path = document;
    wanted.document_address = feed->xmlUrl.is_set() ? feed->xmlUrl.value() : std::string();
    wanted.reference_date = feed->datePrevious.is_set() ? feed->datePrevious.value() : "";
    wanted.done = [this, generation](std::shared_ptr<rss2list> loaded) {
        list_loaded(generation, std::move(loaded));
    };
    if (kept) {
        // Read with the items: the rows' marks need no question to the store each.
        auto statuses = std::make_shared<std::unordered_map<std::uint64_t, items::item_status>>();
        pending_fill_->statuses = statuses;
        wanted.add_items = [store = parts_.items, key = reading_key(*feed),
                            statuses](channel_t& channel) {
            items::add_kept_items(channel, *store, key, statuses.get());
        };
    }
    reader_->read(std::move(wanted));
}

void feed_viewer::cancel_filling() {
    ++fill_generation_;
    pending_fill_.reset();
    // Whatever the list shows next, it is no folder's until show_folder says so.
    folder_feed_nodes_.clear();
    folder_keys_.clear();
}

// The row count reveals that something else changed the list between slices. If the last slice
// left 400 rows and the list was cleared since, 0 differs from 400 and the fill ends. The position
// test does the same for a node that moved in the tree.
bool feed_viewer::fill_wanted(int generation) const {
    if (!pending_fill_ || pending_fill_->generation != generation)
        return false;
    const platform::tree_node* node = parts_.tree->find(pending_fill_->node);
    return node && record_of(*node) && parts_.list->tag() == pending_fill_->position &&
           position_of(*node) == pending_fill_->position &&
           parts_.list->size() == pending_fill_->rows;
}

// An unwanted result clears the pending fill only when it is its own; a newer fill under another
// number must survive.
void feed_viewer::list_loaded(int generation, std::shared_ptr<rss2list> loaded) {
    if (!fill_wanted(generation)) {
        if (pending_fill_ && pending_fill_->generation == generation)
            pending_fill_.reset();
        return;
    }
    // fill_wanted has just found both the node and its record, so neither can be null here.
    platform::tree_node& node = *parts_.tree->find(pending_fill_->node);
    feed_t& feed = *record_of(node);
    try {
        // A null result means the read failed; throwing sends it to the same handler as errors
        // from the steps below.
        if (!loaded)
            throw std::runtime_error("the document could not be read");
        rss2list& filler = *parts_.news_list_filler;
        filler.take_loaded(std::move(*loaded));
        // Set only once the filler holds the document, because finish_filling then adds rows from
        // the filler instead of reading the file again.
        pending_fill_->taken = true;
        filler.supply_description(feed);
        // The list has no rows yet, so the count is checked against the rows prepared. In
        // unread-only mode the list's own size would also be too small.
        correct_count(node, feed, filler.prepared_rows());
        if (parts_.reading) {
            read_state& store = *parts_.reading;
            const std::string key = reading_key(feed);
            // A document stored before the marks were kept: what it holds is the feed's last.
            if (!store.knows(key))
                store.adopt_document(key, identity_keys(filler.channel()),
                                     day_number(std::chrono::system_clock::now()));
            show_unread_count(node, store);
        }
    } catch (const std::exception&) {
        pending_fill_.reset();
        parts_.window->set_status_panel(2, "Error: UNL");
        return;
    }
    add_list_slice(generation, false);
}

bool feed_viewer::mark_new_row(const std::string& key, std::intptr_t number, int& image) const {
    if (!parts_.reading)
        return true;
    const auto& items = parts_.news_list_filler->channel().items;
    const std::uint64_t identity = identity_key(items[static_cast<std::size_t>(number) - 1].id);
    if (pending_fill_ && pending_fill_->statuses) {
        // The store's word: new is what the feed never brought before.
        const auto found = pending_fill_->statuses->find(identity);
        if (found != pending_fill_->statuses->end()) {
            const items::item_status& status = found->second;
            const item_mark mark = status.read    ? item_mark::read
                                   : status.fresh ? item_mark::fresh
                                                  : item_mark::unread;
            image = news_row_images(mark, status.starred).image;
            return mark != item_mark::read || !only_unread_;
        }
    }
    item_mark mark = parts_.reading->mark(key, identity);
    if (mark == item_mark::unknown)
        mark = image_mark(image);
    image = news_row_images(mark, parts_.items && parts_.items->starred(key, identity)).image;
    return mark != item_mark::read || !only_unread_;
}

// Runs at least one step of rows per call, so each slice makes progress even when the clock is
// already past its limit. With `all` set the clock is ignored and the fill ends in this call.
void feed_viewer::add_list_slice(int generation, bool all) {
    if (!fill_wanted(generation)) {
        if (pending_fill_ && pending_fill_->generation == generation)
            pending_fill_.reset();
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    rss2list& filler = *parts_.news_list_filler;
    const feed_t& feed = *record_of(*parts_.tree->find(pending_fill_->node));
    const std::string key = reading_key(feed);
    const auto keep = [&](std::intptr_t number, int& image) {
        return mark_new_row(key, number, image);
    };
    pending_fill& fill = *pending_fill_;
    const std::size_t total = filler.prepared_rows();
    while (fill.next < total) {
        // Two counters are needed because rows can be left out: if 150 of the first 200 prepared
        // rows are read and hidden, next becomes 200 but rows only 50, which is what fill_wanted
        // expects in the list.
        fill.rows += filler.add_rows(*parts_.list, fill.next, fill_step_rows, keep);
        // This may pass the end: 450 prepared rows take next to 600, which ends the loop as well
        // as an exact hit would.
        fill.next += fill_step_rows;
        if (!all && std::chrono::steady_clock::now() - started >= fill_slice_time)
            break;
    }
    if (fill.next < total) {
        // Posting the rest lets the window handle its input between slices. The weak pointer
        // expires with the viewer, so a slice that runs afterwards never touches it.
        parts_.dispatcher->post([this, alive = std::weak_ptr<char>(alive_), generation] {
            if (alive.lock())
                add_list_slice(generation, false);
        });
        return;
    }
    // Dropped before sorting, so filling() is already false and later changes to the list aren't
    // measured against this fill.
    pending_fill_.reset();
    try {
        sort_if_wanted();
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: UNL");
    }
}

// A stale fill is only discarded. A fill whose document is in the filler adds its remaining rows
// now.
void feed_viewer::finish_filling() {
    if (!pending_fill_)
        return;
    const int generation = pending_fill_->generation;
    if (!fill_wanted(generation)) {
        pending_fill_.reset();
        return;
    }
    if (pending_fill_->taken) {
        add_list_slice(generation, true);
        return;
    }
    // Still being read: read again here rather than wait for the reader.
    platform::tree_node* node = parts_.tree->find(pending_fill_->node);
    // This call cancels the pending fill first, so the reader's late result is refused and the
    // rows aren't added twice.
    fill_news_list(*node);
}

void feed_viewer::show_updated_page(platform::tree_node& node, const std::string& page_path,
                                    const channel_t* parsed) {
    updating_shown_ = false;
    // The download may have named the feed after its channel.
    const feed_t* feed = record_of(node);
    if (feed) {
        const std::string title = decode_entities(*feed->title);
        parts_.window->set_title(title + " - " + product_name);
        parts_.window->set_tab_caption(0, title);
    }
    fill_news_list(node, parsed);
    if (feed && show_unread_page(*feed))
        return;
    parts_.main_view->set_offline(offline_);
    parts_.main_view->navigate(page_path);
}

void feed_viewer::show_stored_page(platform::tree_node& node) {
    feed_t* feed = record_of(node);
    if (!is_feed(feed))
        return;
    const int position = position_of(node);
    const bool never_stored = !file_exists(parts_.paths.page_path(*feed)) &&
                              !file_exists(parts_.paths.document_path(*feed));
    // Whatever else the view shows now (the feed's own page, a page the user went to) stays.
    if (!updating_shown_ && !(never_stored && view_marker() == position))
        return;
    updating_shown_ = false;
    parts_.window->set_status_panel(2, feed->status);
    // Redraw is forced because the view's marker can already name this node while showing a
    // placeholder.
    show_feed_contents(node, *feed, true);
    set_view_marker(position);
    if (parts_.window->list_visible())
        parts_.list->set_tag(position);
}

void feed_viewer::reset_view_markers() {
    set_view_marker(-1);
    parts_.list->set_tag(-1);
}

void feed_viewer::nodes_added_above(int count) {
    if (view_marker() >= 0)
        set_view_marker(view_marker() + count);
    if (parts_.list->tag() >= 0)
        parts_.list->set_tag(parts_.list->tag() + count);
}

void feed_viewer::show_remade_page() {
    platform::tree_node* node = parts_.tree->selected();
    feed_t* feed = node ? record_of(*node) : nullptr;
    const bool page_shown = is_feed(feed) && view_marker() == position_of(*node) &&
                            !updating_shown_ && file_exists(parts_.paths.page_path(*feed));
    if (!page_shown) {
        set_view_marker(-1);
        return;
    }
    if (show_unread_page(*feed))
        return;
    parts_.main_view->set_offline(offline_);
    parts_.main_view->navigate(parts_.paths.page_path(*feed));
}

void feed_viewer::record_place(const platform::tree_node& node, int row) {
    history_.record({node.handle(), row});
}

void feed_viewer::show_item(bool record) {
    platform::list_view& list = *parts_.list;
    platform::tree_node* node = parts_.tree->selected();
    if (list.selected_count() != 1 || !node)
        return;
    if (parts_.app_settings.get()->windows_channels_tree_selected_visible)
        parts_.window->make_tree_selection_visible();
    const feed_t* feed = record_of(*node);
    if (!feed)
        return;
    platform::list_item& row = *list.selected();
    if (record)
        record_place(*node, static_cast<int>(row.index()));
    if (is_feed(feed) || showing_folder()) {
        parts_.main_view->set_offline(offline_);
        tabs_.SetDocumentUrl(*parts_.main_view, item_address(*feed, row.data()));
    }
    mark_read(row, *node);
}

void feed_viewer::show_read_marks(platform::tree_node& node, const feed_t& feed) {
    if (!parts_.reading)
        return;
    read_state& store = *parts_.reading;
    const auto& items = parts_.news_list_filler->channel().items;
    // A document stored before the marks were kept: what it holds is the feed's last.
    if (!showing_folder() && !store.knows(reading_key(feed)))
        store.adopt_document(reading_key(feed), identity_keys(parts_.news_list_filler->channel()),
                             day_number(std::chrono::system_clock::now()));
    platform::list_view& list = *parts_.list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::intptr_t number = list[i].data();
        if (number < 1 || static_cast<std::size_t>(number) > items.size())
            continue;
        const std::string key = item_key(feed, number);
        const std::uint64_t identity = identity_key(items[static_cast<std::size_t>(number) - 1].id);
        item_mark mark = store.mark(key, identity);
        if (mark == item_mark::unknown)
            mark = image_mark(list[i].image());
        list[i].set_image(
            news_row_images(mark, parts_.items && parts_.items->starred(key, identity)).image);
    }
    show_unread_counts_of_list(node);
}

void feed_viewer::mark_read(platform::list_item& row, platform::tree_node& shown) {
    row.set_image(with_mark(row.image(), item_mark::read));
    const std::intptr_t number = row.data();
    const auto& items = parts_.news_list_filler->channel().items;
    const bool in_list = number >= 1 && static_cast<std::size_t>(number) <= items.size();
    platform::tree_node* feed_node = item_feed_node(shown, number);
    if (!feed_node) {
        // A starred item whose feed left the list: only the store has it.
        if (parts_.items && in_list &&
            parts_.items->set_read(item_key(*record_of(shown), number),
                                   identity_key(items[static_cast<std::size_t>(number) - 1].id)))
            item_views_changed();
        return;
    }
    platform::tree_node& node = *feed_node;
    if (parts_.reading) {
        const feed_t* feed = record_of(node);
        if (feed && in_list &&
            parts_.reading->set_read(
                item_key(*record_of(shown), number),
                identity_key(items[static_cast<std::size_t>(number) - 1].id))) {
            show_unread_count(node, *parts_.reading);
            item_views_changed();
        }
    }
    if (feed_state_of(node) != feed_state::new_items)
        return;
    if (&node != &shown) {
        // A folder's list holds other feeds' rows too: the feed's count tells.
        const feed_t* record = record_of(node);
        if (record && record->unread == 0)
            set_feed_state(node, feed_state::nothing_new);
        return;
    }
    const platform::list_view& list = *parts_.list;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (image_mark(list[i].image()) == item_mark::fresh)
            return;
    set_feed_state(node, feed_state::nothing_new);
    bool news_left = false;
    parts_.tree->for_each([&](platform::tree_node& other) {
        news_left = news_left || feed_state_of(other) == feed_state::new_items;
    });
    if (!news_left)
        parts_.window->set_tray_state(tray_state::idle);
}

// Kept in a member too, because every page load here sets the view's mode from it just before
// navigating.
void feed_viewer::set_offline_mode(bool offline) {
    offline_ = offline;
    parts_.main_view->set_offline(offline);
}

} // namespace orvik

namespace orvik {

item_mark feed_viewer::row_mark(const platform::list_item& row, const feed_t& feed) const {
    const auto& items = parts_.news_list_filler->channel().items;
    const std::intptr_t number = row.data();
    if (!parts_.reading || number < 1 || static_cast<std::size_t>(number) > items.size())
        return item_mark::unknown;
    return parts_.reading->mark(item_key(feed, number),
                                identity_key(items[static_cast<std::size_t>(number) - 1].id));
}

bool feed_viewer::list_shows(const platform::tree_node& node) const {
    return parts_.list->tag() == position_of(node);
}

void feed_viewer::mark_selected_items(bool read) {
    platform::tree_node* node = parts_.tree->selected();
    const feed_t* feed = node ? record_of(*node) : nullptr;
    if (!parts_.reading || !feed || !(is_feed(feed) || showing_folder()) || !list_shows(*node))
        return;
    const auto& items = parts_.news_list_filler->channel().items;
    bool changed = false;
    for (platform::list_item* row : parts_.list->selection()) {
        const std::intptr_t number = row->data();
        if (number < 1 || static_cast<std::size_t>(number) > items.size())
            continue;
        changed |= parts_.reading->set_read(
            item_key(*feed, number), identity_key(items[static_cast<std::size_t>(number) - 1].id),
            read);
        row->set_image(with_mark(row->image(), read ? item_mark::read : item_mark::unread));
    }
    if (changed)
        after_marking(1, false);
}

void feed_viewer::toggle_selected_stars() {
    toggle_stars(parts_.list->selection());
}

void feed_viewer::toggle_stars(platform::list_item& row) {
    if (row.selected())
        toggle_selected_stars();
    else
        toggle_stars(std::vector<platform::list_item*>{&row});
}

void feed_viewer::toggle_stars(const std::vector<platform::list_item*>& chosen) {
    platform::tree_node* node = parts_.tree->selected();
    const feed_t* feed = node ? record_of(*node) : nullptr;
    if (!parts_.items || !feed || !(is_feed(feed) || showing_folder()) || !list_shows(*node))
        return;
    const auto& items = parts_.news_list_filler->channel().items;
    std::vector<std::pair<platform::list_item*, std::uint64_t>> rows;
    bool all_starred = true;
    for (platform::list_item* row : chosen) {
        const std::intptr_t number = row->data();
        if (number < 1 || static_cast<std::size_t>(number) > items.size())
            continue;
        rows.emplace_back(row, identity_key(items[static_cast<std::size_t>(number) - 1].id));
        all_starred = all_starred && image_starred(row->image());
    }
    // All of them starred already: the stars go; otherwise every one gets one.
    std::map<std::string, std::vector<std::uint64_t>> by_feed;
    for (const auto& [row, identity] : rows)
        by_feed[item_key(*feed, row->data())].push_back(identity);
    for (const auto& [key, identities] : by_feed) {
        parts_.items->set_starred_items(key, identities, !all_starred);
        // Kept only for their stars: their feed left the list.
        if (all_starred && items::is_departed(key))
            parts_.items->forget_unstarred_departed(key);
    }
    for (const auto& [row, identity] : rows)
        row->set_image(
            news_row_images(image_mark(row->image()),
                            parts_.items->starred(item_key(*feed, row->data()), identity))
                .image);
    if (!rows.empty())
        item_views_changed();
}

void feed_viewer::item_views_changed() {
    if (parts_.item_views_changed)
        parts_.item_views_changed();
}

void feed_viewer::mark_selected_feed_read() {
    if (!parts_.reading)
        return;
    const std::int32_t today = day_number(std::chrono::system_clock::now());
    long marked = 0;
    for (platform::tree_node* node : parts_.tree->selection_roots())
        if (record_of(*node))
            marked += mark_node_read(*node, *parts_.reading, parts_.paths, today);
    after_marking(marked, true);
}

void feed_viewer::mark_selected_folder_read() {
    if (!parts_.reading)
        return;
    std::vector<platform::tree_node*> folders;
    for (platform::tree_node* node : parts_.tree->selection()) {
        if (!record_of(*node))
            continue;
        if (!is_folder(*record_of(*node)) && node->parent() && record_of(*node->parent()))
            node = node->parent();
        if (std::find(folders.begin(), folders.end(), node) == folders.end())
            folders.push_back(node);
    }
    const std::int32_t today = day_number(std::chrono::system_clock::now());
    long marked = 0;
    // A folder inside another one marked here has nothing unread left by then.
    for (platform::tree_node* folder : folders)
        marked += mark_node_read(*folder, *parts_.reading, parts_.paths, today);
    after_marking(marked, true);
}

void feed_viewer::mark_all_read() {
    if (!parts_.reading)
        return;
    after_marking(mark_tree_read(*parts_.tree, *parts_.reading, parts_.paths,
                                 day_number(std::chrono::system_clock::now())),
                  true);
}

void feed_viewer::marks_changed(long changed) {
    if (!parts_.reading || changed <= 0)
        return;
    show_unread_counts(*parts_.tree, *parts_.reading);
    after_marking(changed, true);
}

void feed_viewer::after_marking(long marked, bool refill) {
    if (marked <= 0)
        return;
    item_views_changed();
    platform::tree_node* node = parts_.tree->selected();
    if (const feed_t* feed = node ? record_of(*node) : nullptr;
        feed && (is_feed(feed) || showing_folder()) && list_shows(*node)) {
        // Only the unread shown: what was marked read leaves the list and the page.
        if (refill && only_unread_)
            show_again(*node);
        else
            show_read_marks(*node, *feed);
    }
    bool news_left = false;
    parts_.tree->for_each([&](platform::tree_node& each) {
        if (feed_state_of(each) != feed_state::new_items)
            return;
        const feed_t* record = record_of(each);
        if (record && record->unread == 0)
            set_feed_state(each, feed_state::nothing_new);
        else
            news_left = true;
    });
    if (!news_left)
        parts_.window->set_tray_state(tray_state::idle);
}

bool feed_viewer::next_unread_item() {
    if (!parts_.reading)
        return false;
    finish_filling();
    platform::tree_view& tree = *parts_.tree;
    platform::list_view& list = *parts_.list;
    platform::tree_node* node = tree.selected();
    const auto first_unread = [&](const feed_t& feed, std::size_t from) -> platform::list_item* {
        for (std::size_t i = from; i < list.size(); ++i)
            if (const item_mark mark = row_mark(list[i], feed);
                mark == item_mark::unread || mark == item_mark::fresh)
                return &list[i];
        return nullptr;
    };
    const feed_t* feed = node ? record_of(*node) : nullptr;
    if (feed && (is_feed(feed) || showing_folder()) && list_shows(*node)) {
        const platform::list_item* focused = list.focused();
        if (platform::list_item* row = first_unread(*feed, focused ? focused->index() + 1 : 0)) {
            select_row(*row);
            return true;
        }
    }
    // A feed whose count promised more than its list holds is passed over.
    platform::tree_node* after = node;
    for (std::size_t tries = 0; tries < tree.size(); ++tries) {
        platform::tree_node* next = next_unread_feed(tree, after);
        if (!next)
            return false;
        if (next != tree.selected()) {
            tree.select(next);
            // The list is wanted now, not when the selection has settled; that later
            // showing finds the node shown already.
            show_node(next, true);
            finish_filling();
        }
        // Without the list the feed's page is as far as it goes.
        if (!parts_.window->list_visible())
            return true;
        const feed_t* next_feed = record_of(*next);
        if (next_feed && list_shows(*next))
            if (platform::list_item* row = first_unread(*next_feed, 0)) {
                select_row(*row);
                return true;
            }
        if (next == after)
            return false;
        after = next;
    }
    return false;
}

void feed_viewer::set_only_unread(bool only) {
    if (only == only_unread_)
        return;
    only_unread_ = only;
    platform::tree_node* node = parts_.tree->selected();
    if (node && record_of(*node) && (list_shows(*node) || view_marker() == position_of(*node)))
        show_again(*node);
}

void feed_viewer::show_again(platform::tree_node& node) {
    reset_view_markers();
    show_node(&node, false);
    finish_filling();
}

} // namespace orvik
