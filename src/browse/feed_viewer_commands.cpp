// The commands of the news list and the tree: opening and copying links, walking from
// item to item and feed to feed, going back, sorting, colours, and the mouse and keys.

#include "browse/feed_viewer.h"
#include "browse/news_row_look.h"
#include "content/addresses.h"
#include "content/ansi.h"
#include "content/date_parser.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/plain_text.h"
#include "content/texts.h"
#include "core/program.h"
#include "feeds/feed_node.h"
#include "feeds/pause_toggle.h"
#include "view/rss2list.h"

namespace orvik {

namespace {

int position_of(const platform::tree_node& node) {
    return static_cast<int>(node.absolute_index());
}

// A null record counts as no feed, so callers can pass the result for a missing selection without
// a check of their own.
bool is_feed(const feed_t* record) {
    return record && !is_folder(*record);
}

// Takes both texts by value because lower_case changes its argument in place. The result is -1, 0
// or 1, so that it can be multiplied by the sort direction.
int compare_ignoring_case(std::string a, std::string b) {
    lower_case(a);
    lower_case(b);
    return a < b ? -1 : a == b ? 0 : 1;
}

} // namespace

// A row's data is its item's number counted from 1, not its place in the list, so it still finds
// the link after a sort: data 3 reads links[2]. Zero, a number past the end, or a negative one,
// which the cast makes huge, gives an empty string.
std::string feed_viewer::row_link(const platform::list_item& row) const {
    const auto& links = parts_.news_list_filler->links();
    const auto number = static_cast<std::size_t>(row.data());
    return number == 0 || number > links.size() ? std::string() : links[number - 1].first;
}

// The result tells view_links whether to go on, so a row without a link gives true and is passed
// over.
bool feed_viewer::open_row_link(const platform::list_item& row) {
    const auto& links = parts_.news_list_filler->links();
    const auto number = static_cast<std::size_t>(row.data());
    if (number == 0 || number > links.size())
        return true;
    std::string link = links[number - 1].first;
    if (parts_.app_settings.get()->url_conversion_enabled)
        link = convert_blog_url(link);
    return tabs_.open_link(link, links[number - 1].second);
}

// A browser that could not be started for one link will not start for the next: one
// message is enough.
void feed_viewer::view_links(bool all) {
    const platform::list_view& list = *parts_.list;
    if (all) {
        // Rows may still be on their way into the list; without this the loop would miss their
        // links.
        finish_filling();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!open_row_link(list[i]))
                return;
        return;
    }
    for (const platform::list_item* row : list.selection())
        if (!open_row_link(*row))
            return;
}

void feed_viewer::view_link_in_browser() {
    for (const platform::list_item* row : parts_.list->selection())
        if (const std::string link = row_link(*row); !link.empty() && !tabs_.open_in_browser(link))
            return;
}

void feed_viewer::copy_link() {
    if (const platform::list_item* row = parts_.list->selected(); row && parts_.desktop)
        parts_.desktop->set_clipboard_text(row_link(*row));
}

void feed_viewer::copy_feed_address() {
    const platform::tree_node* node = parts_.tree->selected();
    const feed_t* feed = node ? record_of(*node) : nullptr;
    if (is_feed(feed) && parts_.desktop)
        parts_.desktop->set_clipboard_text(*feed->xmlUrl);
}

// Selection and focus move together, because next_item and previous_item count from the focused
// row, not the selected one.
void feed_viewer::select_row(platform::list_item& row) {
    platform::list_view& list = *parts_.list;
    list.select(&row);
    list.set_focused(&row);
    row.make_visible();
}

void feed_viewer::next_item() {
    platform::list_view& list = *parts_.list;
    if (list.empty())
        return;
    const platform::list_item* focused = list.focused();
    // Without a focused row the walk starts at the top, and at the end it stays put: in a list of
    // 5, index 3 gives 4 and index 4 gives 4 again.
    const std::size_t next = !focused                             ? 0
                             : focused->index() + 1 < list.size() ? focused->index() + 1
                                                                  : focused->index();
    select_row(list[next]);
}

void feed_viewer::previous_item() {
    platform::list_view& list = *parts_.list;
    if (list.empty())
        return;
    const platform::list_item* focused = list.focused();
    const std::size_t previous = !focused               ? list.size() - 1
                                 : focused->index() > 0 ? focused->index() - 1
                                                        : 0;
    select_row(list[previous]);
}

// Steps through the tree's absolute positions and selects the first feed that is not paused,
// passing over folders. There is no wrapping: if no such feed lies that way, the selection stays.
void feed_viewer::walk_feeds(bool forward) {
    platform::tree_view& tree = *parts_.tree;
    platform::tree_node* selected = tree.selected();
    if (!selected)
        return;
    const std::size_t start = selected->absolute_index();
    const std::size_t count = tree.size();
    for (std::size_t step = 1; step <= count; ++step) {
        // Both numbers are unsigned, so start - step would wrap below zero. From position 2 the
        // backward walk looks at 1 and 0 and leaves here at step 3.
        if (!forward && step > start)
            return;
        const std::size_t at = forward ? start + step : start - step;
        platform::tree_node* node = tree.node_at(at);
        if (!node)
            return;
        const feed_t* record = record_of(*node);
        if (record && !is_folder(*record) && !shows_paused(*record)) {
            tree.select(node);
            return;
        }
    }
}

void feed_viewer::next_feed() {
    walk_feeds(true);
}

void feed_viewer::previous_feed() {
    walk_feeds(false);
}

// Each call goes one place further back. The stored handle is looked up in the tree again; when no
// node has it, the tab, tree and list stay as they are and only the status text is cleared.
void feed_viewer::go_back() {
    const history_entry entry = history_.step_back();
    std::string text;
    platform::tree_node* node = entry.node ? parts_.tree->find(entry.node) : nullptr;
    // The history is tab 0's: a step back from another tab is shown there.
    reading_window& window = *parts_.window;
    if (node && window.active_tab() != 0) {
        window.set_active_tab(0);
        window.set_navigation_bar_visible(false);
    }
    if (node && node != parts_.tree->selected()) {
        // The step itself must not be recorded: a new record would become the read position, and
        // the next step back would return to the place this one started from.
        show_node(node, false);
        // entry.row can only be checked against the list's size once all the rows are in.
        finish_filling();
        text = node->text();
    }
    platform::list_view& list = *parts_.list;
    if (node && entry.row >= 0 && static_cast<std::size_t>(entry.row) < list.size()) {
        platform::list_item& row = list[static_cast<std::size_t>(entry.row)];
        recording_rows_ = false;
        select_row(row);
        recording_rows_ = true;
        text += " >>> " + row.caption();
    }
    parts_.window->set_status_panel(1, text);
}

int feed_viewer::compare_rows(const platform::list_item& a, const platform::list_item& b) const {
    // Column 0 is the row's caption and the sub-items start at column 1, hence the - 1 below:
    // column 2 reads sub_item(1).
    if (sort_column_ == 0)
        return compare_ignoring_case(a.caption(), b.caption()) * sort_direction_;
    const std::string& text_a = a.sub_item(sort_column_ - 1);
    const std::string& text_b = b.sub_item(sort_column_ - 1);
    if (sorting_by_date())
        return compare_item_dates(a, b);
    return compare_ignoring_case(text_a, text_b) * sort_direction_;
}

// The date column is known by its place alone: set_news_list_columns adds it last, so with four
// columns it is column 3. Adding another column after it would break this test.
bool feed_viewer::sorting_by_date() const {
    return sort_column_ > 0 && parts_.news_list_filler->show_date &&
           sort_column_ + 1 == parts_.list->column_count();
}

// By the dates the items stand at in their document (placed_item_dates): one whose date
// cannot be read, written in another language say, stays beside the item before it, and
// items of one date keep their document order.
int feed_viewer::compare_item_dates(const platform::list_item& a,
                                    const platform::list_item& b) const {
    const auto date_of = [this](const platform::list_item& row) -> date_time {
        const std::intptr_t number = row.data();
        if (number < 1 || static_cast<std::size_t>(number) > item_dates_.size())
            return 0;
        return item_dates_[static_cast<std::size_t>(number) - 1].value_or(0);
    };
    const date_time date_a = date_of(a), date_b = date_of(b);
    // With direction 1 the later date comes first, so the first sort by date puts the newest items
    // on top.
    if (date_a != date_b)
        return (date_a > date_b ? -1 : 1) * sort_direction_;
    // Not multiplied by sort_direction_: reversing the sort moves the dates, but items 4 and 5 of
    // one date stay in that order.
    return a.data() < b.data() ? -1 : a.data() > b.data() ? 1 : 0;
}

void feed_viewer::sort_by_column(std::size_t column) {
    // Rows still to come would stand outside the order.
    finish_filling();
    platform::list_view& list = *parts_.list;
    if (column >= list.column_count())
        return;
    sort_column_ = column;
    // Clearing the other tags makes each of those columns start again with direction 1 when it is
    // next sorted.
    for (std::size_t i = 0; i < list.column_count(); ++i)
        if (i != column)
            list.set_column_tag(i, 0);
    // The old tag decides the direction and is then turned: 0 sorts with 1 and stores 1, so the
    // next sort by this column uses -1 and stores 0.
    const bool sorted_up = list.column(column).tag != 0;
    sort_direction_ = sorted_up ? -1 : 1;
    list.set_column_tag(column, sorted_up ? 0 : 1);
    item_dates_.clear();
    // sorting_by_date reads sort_column_, which must therefore be set already. The dates are
    // worked out once here and only looked up by the comparisons.
    if (sorting_by_date())
        item_dates_ = placed_item_dates(parts_.news_list_filler->channel().items);
    list.sort([this](const platform::list_item& a, const platform::list_item& b) {
        return compare_rows(a, b);
    });
    parts_.news_list_filler->refresh_positions(list);
}

void feed_viewer::apply_colors() {
    apply_default_list_colors(*proxy_lock_ptr<settings>(parts_.app_settings));
    paint_list();
}

void feed_viewer::paint_list() {
    const settings& options = *parts_.app_settings.get();
    parts_.window->set_list_colors(options.windows_news_list_color_light,
                                   options.windows_news_list_color_dark,
                                   options.windows_news_list_font_color);
}

void feed_viewer::choose_light_color() {
    settings& options = *parts_.app_settings.get();
    if (auto chosen = parts_.window->choose_color(options.windows_news_list_color_light)) {
        // The lock is a temporary taken after the choice is made, so it is not held while the user
        // is choosing, and it ends with this statement, before the repaint.
        proxy_lock_ptr<settings>(parts_.app_settings)->windows_news_list_color_light = *chosen;
        paint_list();
    }
}

void feed_viewer::choose_dark_color() {
    settings& options = *parts_.app_settings.get();
    if (auto chosen = parts_.window->choose_color(options.windows_news_list_color_dark)) {
        proxy_lock_ptr<settings>(parts_.app_settings)->windows_news_list_color_dark = *chosen;
        paint_list();
    }
}

void feed_viewer::default_colors() {
    {
        proxy_lock_ptr<settings> options(parts_.app_settings);
        options->windows_news_list_color_dark = default_dark_row_color;
        options->windows_news_list_color_light = system_window_color;
        options->windows_news_list_font_color = system_window_text_color;
        options->windows_channels_tree_font_color = system_window_text_color;
    }
    paint_list();
}

bool feed_viewer::toggle_list() {
    bool visible = false;
    {
        proxy_lock_ptr<settings> options(parts_.app_settings);
        // The enlarged and the normal window have a setting each, so hiding the list in one leaves
        // the other alone.
        bool& shown =
            enlarged_ ? options->windows_news_list_full_screen : options->windows_news_list_enabled;
        shown = !shown;
        visible = shown;
    }
    parts_.window->set_list_visible(visible);
    fill_list_if_behind(true);
    return visible;
}

// The list's tag is compared with the selected node's position, so a list that already matches is
// not filled again and a hidden one is left until it is shown.
void feed_viewer::fill_list_if_behind(bool record) {
    platform::tree_node* node = parts_.tree->selected();
    if (parts_.window->list_visible() && node && position_of(*node) != parts_.list->tag())
        show_node(node, record);
}

void feed_viewer::keep_item_in_sight() {
    platform::tree_node* node = parts_.tree->selected();
    const feed_t* feed = node ? record_of(*node) : nullptr;
    platform::list_item* row = parts_.list->selected();
    if (!row || !feed || !(is_feed(feed) || showing_folder()) || parts_.window->active_tab() != 0)
        return;
    tabs_.SetDocumentUrl(*parts_.main_view, item_address(*feed, row->data()));
}

void feed_viewer::tree_hovered(platform::tree_node* node) {
    const platform::node_handle handle = node ? node->handle() : 0;
    if (!node || handle == hovered_node_)
        return;
    hovered_node_ = handle;
    const feed_t* feed = record_of(*node);
    parts_.window->set_status_panel(0,
                                    is_feed(feed) ? shown_address(*feed->xmlUrl) : std::string());
}

void feed_viewer::tree_middle_clicked(platform::tree_node& node) {
    if (!parts_.feed_list)
        return;
    toggle_pause(node, *parts_.feed_list);
    if (parts_.save_feed_list && !parts_.save_feed_list())
        parts_.window->set_status_panel(2,
                                        tr_text("browse", "Не удалось сохранить список каналов."));
}

void feed_viewer::list_hovered(platform::list_item* row) {
    if (!row || row == hovered_row_)
        return;
    hovered_row_ = row;
    if (const std::string link = row_link(*row); !link.empty())
        parts_.window->set_status_panel(0,
                                        shown_address(link, parts_.news_list_filler->encoding()));
}

void feed_viewer::list_middle_button(platform::list_item* row, bool pressed) {
    if (!row)
        return;
    if (pressed) {
        row->set_image(with_mark(row->image(), item_mark::unread));
        parts_.list->select(row);
    } else {
        row->set_image(with_mark(row->image(), item_mark::read));
    }
}

// Ctrl asks for the external browser whatever the setting says; without either, view_links opens
// the selected links in tabs.
void feed_viewer::list_enter(bool ctrl_held) {
    if (ctrl_held || parts_.app_settings.get()->external_open_enabled)
        view_link_in_browser();
    else
        view_links(false);
}

} // namespace orvik
