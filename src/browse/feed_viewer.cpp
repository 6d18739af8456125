#include "browse/feed_viewer.h"

#include "app/program.h"
#include "browse/placeholder_pages.h"
#include "content/addresses.h"
#include "content/date_parser.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "feeds/pause_toggle.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <charconv>
#include <exception>
#include <filesystem>

namespace orvik {

namespace {

constexpr const char* product_name = "Orvik RSS Aggregator";
constexpr int tray_idle = 12;

int position_of(const platform::tree_node& node) {
    return static_cast<int>(node.absolute_index());
}

bool is_feed(const feed_t* record) {
    return record && !is_folder(*record);
}

std::filesystem::file_time_type file_time(const std::string& path) {
    std::error_code error;
    return std::filesystem::last_write_time(path, error);
}

bool file_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

int compare_ignoring_case(std::string a, std::string b) {
    lower_case(a);
    lower_case(b);
    return a < b ? -1 : a == b ? 0 : 1;
}

} // namespace

feed_viewer::feed_viewer(const browse_parts& parts, page_tabs& tabs) : parts_(parts), tabs_(tabs) {
    tree_watch_.viewer = this;
    list_watch_.viewer = this;
    parts_.tree->add_observer(&tree_watch_);
    parts_.list->add_observer(&list_watch_);
    parts_.list->set_tag(-1);
    tabs_.select_node = [this](platform::tree_node& node) { parts_.tree->select(&node); };
}

feed_viewer::~feed_viewer() {
    tabs_.select_node = nullptr;
    parts_.list->remove_observer(&list_watch_);
    parts_.tree->remove_observer(&tree_watch_);
}

void feed_viewer::tree_watch::node_removing(platform::tree_node& node) {
    if (platform::tree_node* hovered = viewer->parts_.tree->find(viewer->hovered_node_))
        if (hovered == &node || hovered->is_below(&node))
            viewer->hovered_node_ = 0;
}

void feed_viewer::tree_selection_changed() {
    platform::tree_node* selected = parts_.tree->selected();
    if (!parts_.defer) {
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
    if (node->image() == tree_image::downloading) {
        parts_.list->clear();
        tabs_.WriteHtmlToView(*parts_.main_view,
                              placeholder_page(placeholder::updating, stored_title,
                                               *parts_.page_generator, *parts_.page_style));
        return;
    }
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
        window.set_title(product_name);
        parts_.list->clear();
        tabs_.WriteHtmlToView(*parts_.main_view,
                              placeholder_page(placeholder::folder, stored_title,
                                               *parts_.page_generator, *parts_.page_style));
    } else {
        show_feed_page(*node, *feed);
        if (record)
            record_place(*node, -1);
    }
    set_view_marker(position);
    if (list_shown)
        parts_.list->set_tag(position);
}

void feed_viewer::show_feed_page(platform::tree_node& node, feed_t& feed) {
    reading_window& window = *parts_.window;
    feed.viewed = true;
    window.set_status_panel(2, feed.status);
    const std::string title = decode_entities(*feed.title);
    window.set_title(title + " - " + product_name);
    window.set_tab_caption(0, title);
    window.set_status_panel(1, feed.description.has_content() ? decode_entities(*feed.description)
                                                              : std::string());

    const std::string page = parts_.pages_dir + page_file_name(*feed.xmlUrl);
    const std::string document = parts_.feeds_dir + document_file_name(*feed.xmlUrl);
    const bool have_document = file_exists(document);
    const bool have_page = file_exists(page);
    if (!have_page && !have_document) {
        tabs_.WriteHtmlToView(*parts_.main_view,
                              placeholder_page(placeholder::not_loaded, *feed.title,
                                               *parts_.page_generator, *parts_.page_style));
        return;
    }
    const int position = position_of(node);
    if (view_marker() != position) {
        if (have_document && (!have_page || file_time(page) < file_time(document))) {
            const settings& options = *parts_.app_settings.get();
            rss2html generator;
            generator.set_program_dir(parts_.program_dir);
            if (options.styles_enabled)
                generator.load_styles(options.styles_file);
            if (options.templates_enabled && file_exists(options.templates_file))
                generator.load_template(options.templates_file);
            generator.generate_file(document, page, *feed.xmlUrl);
        }
        parts_.main_view->set_offline(offline_);
        parts_.main_view->navigate(page);
    }
    if (parts_.window->list_visible() && parts_.list->tag() != position) {
        for (std::size_t i = 0; i < parts_.list->column_count(); ++i)
            parts_.list->set_column_tag(i, 0);
        fill_news_list(node);
    }
}

void feed_viewer::fill_news_list(platform::tree_node& node) {
    feed_t* feed = record_of(node);
    if (!feed)
        return;
    try {
        rss2list& filler = *parts_.news_list_filler;
        filler.load(*feed, parts_.feeds_dir + document_file_name(*feed->xmlUrl));
        filler.fill(*parts_.list);
        filler.supply_description(*feed);
        const std::size_t rows = parts_.list->size();
        if (feed->count.has_content() && rows > 0) {
            int count = 0;
            const std::string& text = *feed->count;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), count);
            if (error == std::errc() && end == text.data() + text.size() &&
                count != static_cast<int>(rows)) {
                feed->count = std::to_string(rows);
                node.set_text(node_caption(*feed, feed->marked));
            }
        }
        if (parts_.app_settings.get()->windows_news_list_sorted && parts_.list->column_count() > 0)
            sort_by_column(parts_.list->column_count() - 1);
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: UNL");
    }
}

void feed_viewer::show_updated_page(platform::tree_node& node, const std::string& page_path) {
    fill_news_list(node);
    parts_.main_view->set_offline(offline_);
    parts_.main_view->navigate(page_path);
}

void feed_viewer::reset_view_markers() {
    set_view_marker(-1);
    parts_.list->set_tag(-1);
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
    if (is_feed(feed)) {
        parts_.main_view->set_offline(offline_);
        tabs_.SetDocumentUrl(*parts_.main_view, parts_.pages_dir + page_file_name(*feed->xmlUrl) +
                                                    "#item" + std::to_string(row.data()));
    }
    mark_read(row, *node);
}

void feed_viewer::mark_read(platform::list_item& row, platform::tree_node& node) {
    row.set_image(1);
    if (node.image() != tree_image::new_items)
        return;
    const platform::list_view& list = *parts_.list;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].image() == 2)
            return;
    node.set_image(tree_image::nothing_new);
    bool news_left = false;
    parts_.tree->for_each([&](platform::tree_node& other) {
        news_left = news_left || other.image() == tree_image::new_items;
    });
    if (!news_left)
        parts_.window->set_tray_icon(tray_idle);
}

std::string feed_viewer::row_link(const platform::list_item& row) const {
    const auto& links = parts_.news_list_filler->links();
    const auto number = static_cast<std::size_t>(row.data());
    return number == 0 || number > links.size() ? std::string() : links[number - 1].first;
}

void feed_viewer::open_row_link(const platform::list_item& row) {
    const auto& links = parts_.news_list_filler->links();
    const auto number = static_cast<std::size_t>(row.data());
    if (number == 0 || number > links.size())
        return;
    std::string link = links[number - 1].first;
    if (parts_.app_settings.get()->url_conversion_enabled)
        link = convert_blog_url(link);
    tabs_.open_link(link, links[number - 1].second);
}

void feed_viewer::view_links(bool all) {
    const platform::list_view& list = *parts_.list;
    if (all) {
        for (std::size_t i = 0; i < list.size(); ++i)
            open_row_link(list[i]);
        return;
    }
    for (const platform::list_item* row : list.selection())
        open_row_link(*row);
}

void feed_viewer::view_link_in_browser() {
    if (!parts_.desktop)
        return;
    for (const platform::list_item* row : parts_.list->selection())
        if (const std::string link = row_link(*row); !link.empty())
            parts_.desktop->shell_open(link);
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

void feed_viewer::walk_feeds(bool forward) {
    platform::tree_view& tree = *parts_.tree;
    platform::tree_node* selected = tree.selected();
    if (!selected)
        return;
    const std::size_t start = selected->absolute_index();
    const std::size_t count = tree.size();
    for (std::size_t step = 1; step <= count; ++step) {
        if (!forward && step > start)
            return;
        const std::size_t at = forward ? start + step : start - step;
        platform::tree_node* node = tree.node_at(at);
        if (!node)
            return;
        if (!is_folder_node(*node) && node->image() != tree_image::paused) {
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

void feed_viewer::go_back() {
    const history_entry entry = history_.step_back();
    std::string text;
    platform::tree_node* node = entry.node ? parts_.tree->find(entry.node) : nullptr;
    if (node && node != parts_.tree->selected()) {
        show_node(node, false);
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
    if (sort_column_ == 0)
        return compare_ignoring_case(a.caption(), b.caption()) * sort_direction_;
    const std::string& text_a = a.sub_item(sort_column_ - 1);
    const std::string& text_b = b.sub_item(sort_column_ - 1);
    const bool date_column =
        parts_.news_list_filler->show_date && sort_column_ + 1 == parts_.list->column_count();
    if (date_column)
        return -compare_date_texts(text_a, text_b) * sort_direction_;
    return compare_ignoring_case(text_a, text_b) * sort_direction_;
}

void feed_viewer::sort_by_column(std::size_t column) {
    platform::list_view& list = *parts_.list;
    if (column >= list.column_count())
        return;
    sort_column_ = column;
    for (std::size_t i = 0; i < list.column_count(); ++i)
        if (i != column)
            list.set_column_tag(i, 0);
    const bool sorted_up = list.column(column).tag != 0;
    sort_direction_ = sorted_up ? -1 : 1;
    list.set_column_tag(column, sorted_up ? 0 : 1);
    list.sort([this](const platform::list_item& a, const platform::list_item& b) {
        return compare_rows(a, b);
    });
    parts_.news_list_filler->refresh_positions(list);
}

void feed_viewer::apply_colors() {
    apply_default_list_colors(*parts_.app_settings.get());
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
        options->windows_news_list_enabled = !options->windows_news_list_enabled;
        visible = options->windows_news_list_enabled;
    }
    parts_.window->set_list_visible(visible);
    platform::tree_node* node = parts_.tree->selected();
    if (visible && node && position_of(*node) != parts_.list->tag())
        show_node(node, true);
    return visible;
}

void feed_viewer::tree_hovered(platform::tree_node* node) {
    const platform::node_handle handle = node ? node->handle() : 0;
    if (!node || handle == hovered_node_)
        return;
    hovered_node_ = handle;
    const feed_t* feed = record_of(*node);
    parts_.window->set_status_panel(0, is_feed(feed) ? *feed->xmlUrl : std::string());
}

void feed_viewer::tree_middle_clicked(platform::tree_node& node) {
    if (parts_.feed_list)
        toggle_pause(node, *parts_.feed_list);
}

void feed_viewer::list_hovered(platform::list_item* row) {
    if (!row || row == hovered_row_)
        return;
    hovered_row_ = row;
    if (const std::string link = row_link(*row); !link.empty())
        parts_.window->set_status_panel(0, escape_xml(link));
}

void feed_viewer::list_middle_button(platform::list_item* row, bool pressed) {
    if (!row)
        return;
    if (pressed) {
        row->set_image(0);
        parts_.list->select(row);
    } else {
        row->set_image(1);
    }
}

void feed_viewer::list_enter(bool ctrl_held) {
    if (ctrl_held || parts_.app_settings.get()->external_open_enabled)
        view_link_in_browser();
    else
        view_links(false);
}

void feed_viewer::set_offline_mode(bool offline) {
    offline_ = offline;
    parts_.main_view->set_offline(offline);
}

} // namespace orvik
