#include "browse/page_tabs.h"

#include "content/addresses.h"
#include "content/ansi.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "content/texts.h"
#include "feeds/feed_node.h"
#include "view/news_search.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace orvik {

// The three dots count towards the limit: with a limit of 10, "Hello world!" becomes "Hello w...".
// A limit of 3 or less leaves only the dots.
std::string ShortenCaption(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    return text.substr(0, limit > 3 ? limit - 3 : 0) + "...";
}

page_tabs::page_tabs(const browse_parts& parts) : parts_(parts) {
    // No node is shown yet: the first node, at position 0, must be shown too.
    tabs_.push_back({parts_.main_view, tab_state::loaded, -1});
    parts_.main_view->set_handler(this);
}

page_tabs::~page_tabs() {
    // The views are only pointed at from here, so each must drop its handler before this object is
    // gone.
    for (const tab_record& tab : tabs_)
        if (tab.view)
            tab.view->set_handler(nullptr);
}

platform::web_view* page_tabs::CurrentView() const {
    const std::size_t active = parts_.window->active_tab();
    return active < tabs_.size() ? tabs_[active].view : nullptr;
}

// Gives 0 both for the main view and for a view without a record, so the load handlers can treat 0
// as nothing to mark.
std::size_t page_tabs::tab_of(const platform::web_view& view) const {
    for (std::size_t i = 1; i < tabs_.size(); ++i)
        if (tabs_[i].view == &view)
            return i;
    return 0;
}

int page_tabs::view_tag(const platform::web_view& view) const {
    for (const tab_record& tab : tabs_)
        if (tab.view == &view)
            return tab.view_tag;
    return 0;
}

void page_tabs::set_view_tag(const platform::web_view& view, int tag) {
    for (tab_record& tab : tabs_)
        if (tab.view == &view)
            tab.view_tag = tag;
}

platform::web_view& page_tabs::create_tab(const std::string& caption, bool activate, bool silent,
                                          const std::function<void(platform::web_view&)>& fill) {
    reading_window& window = *parts_.window;
    platform::web_view& view = window.add_tab(silent);
    const std::size_t index = window.tab_count() - 1;
    tabs_.push_back({&view});
    window.set_tab_state(index, tab_state::loading);
    window.set_tab_caption(index, tr_text("browse", "Ссылка"));
    view.set_handler(this);
    fill(view);
    window.set_tab_caption(index, decode_entities(ShortenCaption(caption)));
    if (activate) {
        window.set_active_tab(index);
        window.set_navigation_bar_visible(index > 0);
        FocusPage(view);
        window.set_address_text(view.location());
    }
    return view;
}

platform::web_view& page_tabs::OpenUrlInTab(const std::string& address, const std::string& caption,
                                            bool activate) {
    return create_tab(caption, activate, true,
                      [&](platform::web_view& view) { view.navigate(address); });
}

platform::web_view& page_tabs::ShowHtmlInTab(const std::string& html, const std::string& caption,
                                             bool activate) {
    return create_tab(caption, activate, false,
                      [&](platform::web_view& view) { WriteHtmlToView(view, html); });
}

platform::web_view& page_tabs::show_search_page(const std::string& html,
                                                const std::string& caption) {
    const std::size_t index = search_view_ ? tab_of(*search_view_) : 0;
    if (index == 0) {
        search_view_ = &ShowHtmlInTab(html, caption, true);
        return *search_view_;
    }
    reading_window& window = *parts_.window;
    platform::web_view& view = *search_view_;
    tabs_[index].tab_tag = tab_state::loaded;
    window.set_tab_state(index, tab_state::loading);
    WriteHtmlToView(view, html);
    window.set_tab_caption(index, decode_entities(ShortenCaption(caption)));
    window.set_active_tab(index);
    window.set_navigation_bar_visible(true);
    FocusPage(view);
    window.set_address_text(view.location());
    return view;
}

void page_tabs::remove_tab_record(std::size_t index) {
    if (tabs_[index].view == search_view_)
        search_view_ = nullptr;
    tabs_[index].view->set_handler(nullptr);
    tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
    parts_.window->remove_tab(index);
}

void page_tabs::CloseTab(std::ptrdiff_t index) {
    reading_window& window = *parts_.window;
    if (index <= 0 || static_cast<std::size_t>(index) >= tabs_.size())
        return;
    const auto closing = static_cast<std::size_t>(index);
    std::size_t next = window.active_tab();
    // The right-hand neighbour takes over, or the left one when the last tab closes. Indexes count
    // with the closing tab still in place: closing active tab 1 of 4 picks 2, which becomes 1
    // after the removal.
    if (closing == next)
        next = closing + 1 == tabs_.size() ? closing - 1 : closing + 1;
    window.set_active_tab(next);
    remove_tab_record(closing);
    active_tab_changed();
}

void page_tabs::close_all_tabs() {
    // The main tab is made active before the removals, so the active tab is never among those
    // being removed.
    parts_.window->set_active_tab(0);
    active_tab_changed();
    try {
        // Taking tabs from the end leaves the indexes of the remaining ones unchanged.
        while (tabs_.size() > 1)
            remove_tab_record(tabs_.size() - 1);
    } catch (const std::exception&) {
        // The tabs not yet closed stay.
    }
}

void page_tabs::refresh_tabs() {
    for (std::size_t i = 1; i < tabs_.size(); ++i) {
        parts_.window->set_tab_state(i, tab_state::loading);
        // Forgets an earlier failure; otherwise navigate_complete would show the tab as failed
        // even after a good reload.
        tabs_[i].tab_tag = tab_state::loaded;
        tabs_[i].view->reload();
    }
}

void page_tabs::new_tab() {
    OpenUrlInTab("about:blank", tr_text("browse", "  (Без имени)  "), false);
}

void page_tabs::active_tab_changed() {
    reading_window& window = *parts_.window;
    window.set_title("Orvik RSS Aggregator");
    window.set_navigation_bar_visible(window.active_tab() > 0);
    if (platform::web_view* view = CurrentView()) {
        FocusPage(*view);
        window.set_status_panel(0, view->location());
        window.set_address_text(view->location());
    }
}

void page_tabs::tab_strip_pressed(std::ptrdiff_t index, bool middle_button) {
    // With only the main tab open, a press on the strip switches full screen. Once there are more
    // tabs, a plain press does nothing here, and the middle button closes any tab but the main
    // one.
    if (!middle_button && tabs_.size() == 1)
        parts_.window->toggle_full_screen();
    else if (middle_button && index > 0 && tabs_.size() > 1)
        CloseTab(index);
}

void page_tabs::address_entered() {
    platform::web_view* view = CurrentView();
    if (!view)
        return;
    const std::string text = parts_.window->address_text();
    view->navigate(text);
    parts_.window->set_tab_caption(parts_.window->active_tab(), ShortenCaption(text));
}

void page_tabs::go_back() {
    if (auto* view = CurrentView())
        view->go_back();
}

void page_tabs::go_forward() {
    if (auto* view = CurrentView())
        view->go_forward();
}

void page_tabs::stop() {
    if (auto* view = CurrentView()) {
        view->stop();
        parts_.window->set_address_text(view->location());
    }
}

void page_tabs::refresh() {
    if (auto* view = CurrentView()) {
        const std::size_t active = parts_.window->active_tab();
        if (active > 0)
            parts_.window->set_tab_state(active, tab_state::loading);
        view->reload();
    }
}

void page_tabs::go_home() {
    if (auto* view = CurrentView())
        view->go_home();
}

void page_tabs::zoom(int step) {
    auto* view = CurrentView();
    if (!view)
        return;
    const int level = view->zoom_level() + step;
    // A step that would leave the range is dropped, not cut to fit: at level 0, a step of -1
    // changes nothing.
    if (level >= 0 && level < platform::web_view::zoom_levels)
        view->set_zoom_level(level);
}

void page_tabs::print() {
    if (auto* view = CurrentView())
        view->print();
}

void page_tabs::print_preview() {
    if (auto* view = CurrentView())
        view->print_preview();
}

void page_tabs::save_as() {
    if (auto* view = CurrentView())
        view->save_as();
}

void page_tabs::copy_selection(bool as_html) {
    auto* view = CurrentView();
    if (!view || !parts_.desktop)
        return;
    // Copied into a local so that the callback holds the desktop pointer and does not depend on
    // this object.
    platform::desktop* desktop = parts_.desktop;
    view->selection(as_html, [desktop](const std::string& text) {
        std::string_view trimmed = text;
        // For a selection of blanks alone the search gives npos, which min turns into the full
        // length, leaving nothing. The trimming serves only this test: the clipboard gets the text
        // with its blanks.
        trimmed.remove_prefix(std::min(trimmed.find_first_not_of(" \t\r\n"), trimmed.size()));
        if (!trimmed.empty())
            desktop->set_clipboard_text(text);
    });
}

namespace {

const feed_t* selected_feed(const platform::tree_view& tree) {
    const platform::tree_node* node = tree.selected();
    const feed_t* record = node ? record_of(*node) : nullptr;
    return record && !is_folder(*record) ? record : nullptr;
}

} // namespace

void page_tabs::open_page_in_browser() {
    if (const feed_t* record = selected_feed(*parts_.tree))
        open_in_browser(parts_.paths.page_path(*record));
}

bool page_tabs::open_in_browser(const std::string& address) {
    if (!parts_.desktop)
        return false;
    if (parts_.desktop->shell_open(address))
        return true;
    parts_.desktop->message_box(tr_text("browse", "Не удалось открыть в браузере:\n") + address,
                                tr_text("browse", "Сообщение"), platform::message_buttons::ok,
                                platform::message_icon::error);
    return false;
}

void page_tabs::open_feed_in_tab() {
    const platform::tree_node* node = parts_.tree->selected();
    if (const feed_t* record = selected_feed(*parts_.tree))
        OpenUrlInTab(parts_.paths.page_path(*record), node->text(), false);
}

// Builds a temporary channel with the shown channel's heading and only the selected items, renders
// it as a page and opens that in a new active tab.
void page_tabs::show_items_in_tab() {
    const channel_t& shown = parts_.news_list_filler->channel();
    channel_t channel;
    channel.title = shown.title;
    channel.link = shown.link;
    channel.description = shown.description;
    channel.encoding = shown.encoding;
    for (const platform::list_item* row : parts_.list->selection()) {
        const auto number = static_cast<std::size_t>(row->data());
        if (number == 0 || number > shown.size())
            continue;
        // A copy, because its description is converted in place and the list's own item must stay
        // unconverted. The conversion needs the document's encoding, so channel.encoding may
        // change only after the loop.
        item_t item = shown.item(number - 1);
        convert_to_ansi(item.description, channel.encoding);
        channel.add_item(item);
    }
    // The news list holds its texts converted already; the page must say what they are now.
    channel.encoding = "windows-1251";
    const std::string title = channel.title;
    const std::string& html = parts_.page_generator->render_channel(channel);
    ShowHtmlInTab(html, title, true);
}

void page_tabs::WriteHtmlToView(platform::web_view& view, const std::string& html) {
    try {
        // A failed write is reported in the status panel and goes no further, so create_tab still
        // finishes setting up its tab.
        view.write_html(html, parts_.program_dir);
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: SiB");
    }
}

void page_tabs::SetDocumentUrl(platform::web_view& view, const std::string& address) {
    view.set_document_url(address);
}

void page_tabs::FocusPage(platform::web_view& view) {
    view.focus_page();
    // The mark is what links_leave_main_view later looks for on the main view.
    set_view_tag(view, page_focused);
}

bool page_tabs::open_link(const std::string& address, const std::string& caption) {
    if (parts_.app_settings.get()->external_open_enabled)
        return open_in_browser(address);
    OpenUrlInTab(address, caption, false);
    return true;
}

// Links leave the main view only while the list is visible and has rows, the page has been marked
// as focused and the navigation bar is hidden. If one of these fails, the main view follows the
// link itself.
bool page_tabs::links_leave_main_view() const {
    return parts_.window->list_visible() && !parts_.list->empty() &&
           tabs_[0].view_tag == page_focused && !parts_.window->navigation_bar_visible();
}

bool page_tabs::before_navigate(platform::web_view& view, const std::string& address) {
    const std::string_view prefix = std::string_view(address).substr(0, 7);
    if (prefix == "http://" || prefix == "https:/") {
        std::string target = address;
        if (parts_.app_settings.get()->url_conversion_enabled)
            target = convert_blog_url(target);
        const bool divert = &view == parts_.main_view && links_leave_main_view();
        if (divert)
            open_link(target, target);
        parts_.window->set_address_text(target);
        return !divert;
    }
    if (address == next_results_address) {
        // The search runs the window's messages: not inside the view's own call.
        if (show_next_results && parts_.defer)
            parts_.defer(show_next_results);
        else if (show_next_results)
            show_next_results();
        return false;
    }
    if (prefix == "feed://") {
        std::string_view rest = std::string_view(address).substr(7);
        const auto keep = rest.find_first_not_of(" /");
        rest.remove_prefix(std::min(keep, rest.size()));
        rest = rest.substr(0, rest.find_last_not_of(" /") + 1);
        platform::node_handle handle = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), handle);
        if (error == std::errc() && end == rest.data() + rest.size()) {
            if (platform::tree_node* node = parts_.tree->find(handle); node && select_node)
                select_node(*node);
        } else if (!rest.empty() && subscribe) {
            subscribe(address);
        }
        return false;
    }
    return true;
}

void page_tabs::navigate_complete(platform::web_view& view, const std::string& /*address*/) {
    // Shows the stored state instead of assuming success, so a completion that follows
    // navigate_error leaves the tab marked as failed.
    if (const std::size_t tab = tab_of(view))
        parts_.window->set_tab_state(tab, tabs_[tab].tab_tag);
}

void page_tabs::navigate_error(platform::web_view& view, const std::string& /*address*/) {
    if (const std::size_t tab = tab_of(view)) {
        tabs_[tab].tab_tag = tab_state::failed;
        parts_.window->set_tab_state(tab, tab_state::failed);
    }
}

void page_tabs::status_text(platform::web_view& /*view*/, const std::string& text) {
    parts_.window->set_status_panel(0, text);
}

} // namespace orvik
