// The program's parts made in their order and wired once; the start of reading and the
// shutdown in theirs.

#include "workspace/workspace.h"

#include "browse/diagnostic_views.h"
#include "browse/feed_viewer.h"
#include "browse/news_list_columns.h"
#include "browse/page_tabs.h"
#include "browse/window_downloads.h"
#include "browse/window_layout.h"
#include "content/ansi.h"
#include "content/character_references.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/texts.h"
#include "core/program.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "links/saved_links.h"
#include "manage/attention_list.h"
#include "manage/feed_discovery.h"
#include "manage/feed_list_commands.h"
#include "manage/list_autosave.h"
#include "manage/move_node.h"
#include "net/refresh_control.h"
#include "options/options_command.h"
#include "platform/timer.h"
#include "reading/reading_marks.h"
#include "session/damage_notices.h"
#include "session/session.h"
#include "sync/sync_runner.h"
#include "sync/ttrss_client.h"
#include "view/highlight_feeds.h"
#include "view/news_search.h"
#include "view/page_generator.h"
#include "view/saved_search_finder.h"
#include "view/updated_feeds.h"
#include "workspace/workspace_window.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace orvik {

namespace {

// How long closing waits for downloads to notice that they must stop.
constexpr std::chrono::milliseconds worker_stop_limit{800};
// Ten seconds between scheduler ticks. start_reading makes one tick itself, so the first need not
// wait for the interval.
constexpr int scheduler_interval_ms = 10000;

// The searches make their pages with a generator of their own: the window processes
// messages while a page is made, and those may show a feed with the shared one.
rss2html search_page_generator(session& program) {
    rss2html generator;
    // The settings stay locked only while the generator is configured; the lock ends on return,
    // before any page is made with it.
    proxy_lock_ptr<settings> values(program.core.app_settings);
    configure_page_generator(generator, *values, program.core.program_dir);
    return generator;
}

} // namespace

workspace::workspace(session& program) : program_(program) {}

// disconnect may have run already; clearing an empty table and resetting empty pointers a second
// time does nothing.
workspace::~workspace() {
    disconnect();
}

void workspace::disconnect() {
    // The commands watch the trees and the list: they go first.
    commands_.clear();
    // The viewer and the diagnostic views were built on *tabs_ in connect, so the tabs go last.
    sync_.reset();
    refresh_.reset();
    counts_watch_.reset();
    list_saver_.reset();
    viewer_.reset();
    views_.reset();
    tabs_.reset();
}

void workspace::connect(const workspace_parts& parts) {
    parts_ = parts;
    workspace_window& window = *parts.window;
    set_news_list_columns(news_list_, program_.news_list_filler, program_.values());

    window_parts lent;
    lent.tree = &feed_tree_;
    lent.list = &news_list_;
    lent.main_view = parts.main_view;
    lent.window = &window;
    lent.desktop = parts.desktop;
    lent.defer = parts.defer;
    lent.dispatcher = parts.dispatcher;
    browse_parts browsing = program_.browse_context(lent);
    finder_ = saved_search_finder(*program_.kept_items);
    browsing.finder = &finder_;
    // The starred items' count at once; the searches' at the next tick, once for every mark
    // made meanwhile: on a large store each takes a while.
    browsing.item_views_changed = [this] {
        if (program_.kept_items && update_starred_node_made())
            viewer_->nodes_added_above(1);
        searches_stale_ = true;
    };
    tabs_ = std::make_unique<page_tabs>(browsing);
    viewer_ = std::make_unique<feed_viewer>(browsing, *tabs_);
    viewer_->set_only_unread(program_.values().windows_news_list_only_unread);
    layout_ = std::make_unique<window_layout>(browsing, *viewer_, *tabs_);
    layout_->set_search_stopper([this] { return stop_search(); });
    tabs_->show_next_results = [this] { show_next_results(); };
    views_ = std::make_unique<diagnostic_views>(browsing, *tabs_);
    downloads_ = std::make_unique<window_downloads>(
        window, *viewer_, [&window] { window.process_events(false); },
        [this] { return save_after_run(); });
    downloads_->set_log(&program_.log);
    downloads_->set_notices([this] { return program_.values().notifications_enabled; });
    // The server learns what a refresh brought and what was read meanwhile.
    downloads_->set_after_run([this] {
        update_item_views();
        synchronize();
    });
    if (parts.dispatcher)
        program_.connect_downloads(*parts.dispatcher, downloads_.get());

    refresh_parts refreshing = program_.refresh_context(feed_tree_, downloads_.get());
    refreshing.desktop = parts.desktop;
    refreshing.scheduler_timer = parts.scheduler_timer;
    refreshing.links_tree = &links_tree_;
    refreshing.show_options = [this] { options_->show(); };
    refresh_ = std::make_unique<refresh_control>(refreshing);
    if (parts.scheduler_timer) {
        parts.scheduler_timer->set_handler([this] { refresh_->scheduler_tick(); });
        parts.scheduler_timer->set_interval(scheduler_interval_ms);
        parts.scheduler_timer->set_enabled(program_.values().updating_schedule_enabled);
    }

    links_parts linking;
    linking.link_list = &program_.link_list;
    linking.tree = &links_tree_;
    linking.desktop = parts.desktop;
    linking.pool = program_.pool.pool_ref();
    linking.paths = program_.paths();
    linking.open = [this](const std::string& address, const std::string& caption) {
        tabs_->open_link(address, caption);
    };
    links_ = std::make_unique<saved_links>(linking);

    feed_list_parts managing =
        program_.feed_list_context(feed_tree_, *parts.desktop, *parts.feed_form);
    managing.status = [&window](int panel, const std::string& text) {
        window.set_status_panel(panel, text);
    };
    managing.delete_note = [this] {
        return program_.values().sync_enabled
                   ? tr_text("workspace",
                             "\nПодписка на сервере синхронизации тоже будет отменена.")
                   : std::string();
    };
    managing.feeds_deleted = [this](const std::vector<std::string>& addresses) {
        // Their starred items went, or stayed apart.
        update_item_views();
        if (!program_.values().sync_enabled)
            return;
        for (const std::string& address : addresses)
            sync::note_deleted_feed(program_.core.program_dir, text_to_utf8(address), true);
    };
    feed_commands_ = std::make_unique<feed_list_commands>(managing);
    if (parts.dispatcher)
        sync_ = std::make_unique<sync::sync_runner>(*parts.dispatcher, program_.core.program_dir,
                                                    feed_tree_, program_.reading, program_.paths(),
                                                    program_.kept_items.get());
    discovery_ =
        std::make_unique<feed_discovery>(*feed_commands_, *parts.desktop, *parts.link_form);
    if (parts.dispatcher)
        discovery_->enable_lookups(*parts.dispatcher, [this] {
            proxy_lock_ptr<settings> values(program_.core.app_settings);
            return finder_limits_from(*values);
        });
    tabs_->subscribe = [this](const std::string& address) { discovery_->from_address(address); };
    connect_options();
    commands_ = make_commands(*this);
}

bool workspace::look_up_feed(const std::string& address,
                             std::function<void(const looked_up_feed&)> done) {
    return discovery_->look_up(address, [this, done = std::move(done)](const found_feeds& found) {
        looked_up_feed result;
        switch (found.outcome) {
        case found_feeds::kind::feed:
            result.outcome = looked_up_feed::kind::feed;
            break;
        case found_feeds::kind::links:
        case found_feeds::kind::guessed: {
            std::optional<std::size_t> chosen;
            if (found.links.size() == 1)
                chosen = 0;
            else if (parts_.link_form)
                chosen = parts_.link_form->choose(found.links);
            if (chosen && *chosen < found.links.size()) {
                result.outcome = looked_up_feed::kind::chosen;
                result.title = found.links[*chosen].title;
                result.address = found.links[*chosen].address;
            } else {
                result.outcome = looked_up_feed::kind::cancelled;
            }
            break;
        }
        case found_feeds::kind::none:
            result.outcome = looked_up_feed::kind::none;
            break;
        case found_feeds::kind::failed:
            result.outcome = looked_up_feed::kind::failed;
            result.message = found.message;
            break;
        }
        done(result);
    });
}

// Hands the options command raw pointers to the viewer, the tabs and the feed commands, so it must
// run after connect has made those, and they must live as long as options_ is used. The callbacks
// look up layout_ and the window only when they are called.
void workspace::connect_options() {
    workspace_window& window = *parts_.window;
    options_parts parts;
    parts.program = &program_;
    parts.tree = &feed_tree_;
    parts.list = &news_list_;
    parts.viewer = viewer_.get();
    parts.tabs = tabs_.get();
    parts.feed_commands = feed_commands_.get();
    parts.desktop = parts_.desktop;
    parts.dialog = parts_.options_form;
    parts.scale_windows = [&window](int percent) { window.scale_windows(percent); };
    // The menu's tick follows the settings by itself.
    parts.show_proxy_choice = [](bool) {};
    parts.apply_view_settings = [&window] { window.apply_view_settings(); };
    parts.apply_schedule = [this] { apply_schedule(); };
    parts.list_shown = [&window] { return window.list_visible(); };
    parts.toggle_list = [this] { layout_->toggle_list(); };
    parts.process_messages = [&window] { window.process_events(false); };
    options_ = std::make_unique<options_command>(parts);
}

void workspace::open_lists(const std::vector<std::string>& arguments) {
    // A first start on a long list takes its documents into the item store: the status bar
    // follows it.
    constexpr int worth_showing = 100;
    program_.open_lists(feed_tree_, arguments, [this](int done, int total) {
        if (total < worth_showing || (done % 25 != 0 && done != total))
            return;
        parts_.window->set_status_panel(0, ansi("Новости каналов переносятся в хранилище: ") +
                                               std::to_string(done) + ansi(" из ") +
                                               std::to_string(total));
        parts_.window->process_events(false);
        if (done == total)
            parts_.window->set_status_panel(0, "");
    });
    counts_watch_ = std::make_unique<unread_counts_watch>(feed_tree_, program_.reading);
    update_item_views();
    list_saver_ = std::make_unique<list_autosave>(program_.feed_list);
    list_saver_->keep_place_in(program_.core.program_dir + tree_place_file_name);
    for (const std::string& notice : damage_notices(program_))
        parts_.desktop->message_box(notice, tr_text("workspace", "Сообщение"),
                                    platform::message_buttons::ok, platform::message_icon::warning);
    if (program_.values().updating_start_enabled)
        refresh_->refresh_all();
}

void workspace::show_attention() {
    if (!parts_.attention_form)
        return;
    attention_actions actions;
    actions.remove = [this](const std::vector<platform::tree_node*>& nodes) {
        feed_tree_.set_selection(nodes, nodes.empty() ? nullptr : nodes.front());
        feed_commands_->delete_selected();
    };
    actions.ask_again = [this](const std::vector<platform::tree_node*>& nodes) {
        refresh_->ask_again(nodes);
    };
    actions.open_properties = [this](platform::tree_node& node) {
        feed_tree_.select(&node);
        feed_commands_->show_properties();
    };
    parts_.attention_form->show(
        [this] {
            return feeds_needing_attention(feed_tree_, local_date_time(program_.time().now()));
        },
        actions);
}

// Zero or a negative number of days removes the marking instead of setting it.
void workspace::highlight_updated(int days) {
    if (days > 0)
        highlight_updated_feeds(feed_tree_, days, program_.time());
    else
        feed_commands_->clear_marking();
}

void workspace::drop_selection_on(platform::tree_node* target) {
    orvik::drop_selection_on(feed_tree_, target, program_.feed_list);
}

void workspace::address_dropped(const std::string& address, bool on_tree) {
    if (on_tree)
        discovery_->from_address(address);
    else
        tabs_->OpenUrlInTab(address, address, false);
}

std::string workspace::help_dir() const {
    return find_help_dir(program_.core.program_dir);
}

std::string workspace::help_index() const {
    return views_->help_index();
}

bool workspace::enlarged() const {
    return layout_->enlarged();
}

void workspace::apply_colors() {
    viewer_->apply_colors();
}

std::string workspace::tray_hint() const {
    return orvik::tray_hint(unread_total(feed_tree_));
}

void workspace::start_reading() {
    // The node selected when the program last ran, else (like the Home key in the tree)
    // the first.
    viewer_->set_showing_at_once(true);
    if (auto* kept = stored_place(feed_tree_, program_.core.program_dir + tree_place_file_name))
        feed_tree_.select(kept);
    else if (auto* first = feed_tree_.first())
        feed_tree_.select(first);
    viewer_->set_showing_at_once(false);
    if (parts_.scheduler_timer && parts_.scheduler_timer->enabled())
        refresh_->scheduler_tick();
    synchronize();
}

// list_saver_ exists only after open_lists, so earlier ticks do nothing.
void workspace::tick_list() {
    if (list_saver_)
        list_saver_->tick();
}

void workspace::tick_reading() {
    program_.reading.save_in_background(std::chrono::steady_clock::now());
    if (downloads_)
        downloads_->tick(std::chrono::steady_clock::now());
    if (sync_again_ && !sync_->running())
        synchronize();
    // Feeds came, went or a list was opened: the starred node may be missing, and the
    // searches find others.
    if (counts_watch_ && counts_watch_->settle())
        update_item_views();
    else if (std::exchange(searches_stale_, false))
        searches_stale_ = !update_search_nodes(feed_tree_, finder_);
}

bool workspace::update_starred_node_made() {
    bool made = false;
    update_starred_node(feed_tree_, *program_.kept_items, &made);
    return made;
}

platform::tree_node* workspace::save_search(const std::string& query) {
    const auto fields = parts_.window->ask_saved_search({query, query});
    if (!fields || fields->name.empty())
        return nullptr;
    platform::tree_node& node = add_search_node(feed_tree_, nullptr, feed_tree_.top_count(),
                                                fields->name, fields->query, finder_);
    // Counted again at the next tick should the index not answer now.
    searches_stale_ = true;
    proxy_lock_ptr<opml2tree>(program_.feed_list)->set_modified();
    save_if_modified(program_.feed_list);
    feed_tree_.select(&node);
    return &node;
}

bool workspace::edit_saved_search() {
    platform::tree_node* node = feed_tree_.selected();
    feed_t* record = node ? record_of(*node) : nullptr;
    if (!record || !is_saved_search(*record))
        return false;
    const saved_search_fields before{decode_entities(record->title.value()),
                                     decode_entities(record->orvikSearch.value())};
    const auto fields = parts_.window->ask_saved_search(before);
    if (!fields || fields->name.empty() ||
        (fields->name == before.name && fields->query == before.query))
        return false;
    record->title = escape_xml(fields->name);
    record->orvikSearch = escape_xml(fields->query);
    searches_stale_ = !update_search_node(*node, finder_) || searches_stale_;
    proxy_lock_ptr<opml2tree>(program_.feed_list)->set_modified();
    save_if_modified(program_.feed_list);
    // Shown anew with what the query finds now.
    viewer_->reset_view_markers();
    return true;
}

void workspace::update_item_views() {
    if (!program_.kept_items)
        return;
    if (update_starred_node_made() && viewer_)
        viewer_->nodes_added_above(1);
    // A search the index cannot answer yet is counted again at the next tick.
    searches_stale_ = !update_search_nodes(feed_tree_, finder_);
}

// Marks the pool as exiting before the tabs close. The inner block releases the pool for the time
// the tabs take, and it is locked again only to stop what has not finished. Waiting for the
// workers is left to shut_down.
void workspace::prepare_exit() {
    {
        proxy_lock_ptr<thread_pool> pool(program_.pool.pool_ref());
        pool->exiting = true;
    }
    tabs_->close_all_tabs();
    proxy_lock_ptr<thread_pool> pool(program_.pool.pool_ref());
    if (!pool->all_finished())
        pool->stop(false);
}

// What a run changed (counts, dates, read marks) goes to disk at once, written off the
// event loop: with thousands of feeds the lists take longer to write than a frame.
bool workspace::save_after_run() {
    bool saved = list_saver_ ? list_saver_->save_soon() : save_if_modified(program_.feed_list);
    // The save stands before "&& saved" on purpose: the other way round, a failed feed list would
    // skip saving the read marks. If the list fails and the marks succeed, the result is still
    // false. The link list below follows the same rule.
    saved = program_.reading.save_in_background(std::nullopt) && saved;
    return save_if_modified(program_.link_list) && saved;
}

bool workspace::save_lists_or_warn() {
    if (save_lists(program_))
        return true;
    parts_.desktop->message_box(tr_text("workspace",
                                        "Не удалось сохранить список каналов или избранное. "
                                        "Изменения будут потеряны."),
                                tr_text("workspace", "Ошибка"), platform::message_buttons::ok,
                                platform::message_icon::error);
    return false;
}

// The order matters: workers end, then the lists and settings are written, then the lists let go
// of the trees. An empty height or width leaves the stored value as it was.
void workspace::shut_down(const std::function<void()>& serve, std::optional<int> list_height,
                          std::optional<int> tree_width) {
    // Workers hold nodes of the tree, which goes with the workspace: they end first. A
    // worker may be waiting in a call into this thread; serve it.
    if (sync_)
        sync_->shut_down(worker_stop_limit, serve);
    program_.pool.shut_down(worker_stop_limit, serve);
    // From here on the session's downloads hold no pointer to an event receiver, which must not be
    // called once the workspace is gone.
    program_.downloads->events = nullptr;
    if (list_saver_)
        list_saver_->save_now();
    // Covers a workspace whose list_saver_ was never made, and writes only if changes remain after
    // save_now.
    save_if_modified(program_.feed_list);
    {
        // The block ends the lock before save_settings is given the same core.
        proxy_lock_ptr<settings> locked(program_.core.app_settings);
        settings& values = *locked;
        if (list_height)
            values.windows_news_list_height = *list_height;
        if (tree_width)
            values.windows_channels_tree_width = *tree_width;
        // One width for each column, in column order, so widths[i] belongs to column i.
        std::vector<int> widths;
        for (std::size_t i = 0; i < news_list_.column_count(); ++i)
            widths.push_back(news_list_.column(i).width);
        store_column_widths(values, widths);
    }
    save_settings(program_.core);
    // The trees go with the workspace; the lists outlive it.
    if (links_ && links_->attached())
        links_->save();
    program_.feed_list.attach(nullptr);
    program_.link_list.attach(nullptr);
}

// Compares names exactly, case included. The pointer leads into commands_ and is good only until
// that table is cleared or rebuilt.
const command* workspace::find(const std::string& name) const {
    const auto found = std::find_if(commands_.begin(), commands_.end(),
                                    [&name](const command& row) { return row.name == name; });
    return found == commands_.end() ? nullptr : &*found;
}

// An unknown name does nothing. A row must have its run set, since calling an empty std::function
// throws.
void workspace::run(const std::string& name) {
    if (const command* row = find(name))
        row->run();
}

// With auto_expand_ on, keeps only the path to the selected node open. Take top folders A and B,
// both open, B holding B1 and an open B2: selecting B1 closes B2 on the first round and A on the
// second, then opens B1 if it has children. Without a selection the tree stays as it is.
void workspace::selection_changed() {
    platform::tree_node* node = feed_tree_.selected();
    if (!node || !auto_expand_)
        return;
    for (platform::tree_node* level = node; level; level = level->parent()) {
        // A top node has no parent to ask for its first child, so its siblings are counted from
        // the tree's first node.
        platform::tree_node* first =
            level->parent() ? level->parent()->first_child() : feed_tree_.first();
        for (platform::tree_node* other = first; other; other = other->next_sibling())
            if (other != level && other->expanded())
                set_node_open(*other, false);
    }
    if (node->has_children())
        set_node_open(*node, true);
}

// The column must not be negative: the cast would turn -1 into the largest size_t.
void workspace::list_column_clicked(int column) {
    viewer_->sort_by_column(static_cast<std::size_t>(column));
}

void workspace::list_activated() {
    viewer_->view_links(false);
}

void workspace::list_hovered(platform::list_item* row) {
    viewer_->list_hovered(row);
}

void workspace::list_image_clicked(platform::list_item& row) {
    viewer_->toggle_stars(row);
}

void workspace::list_middle_button(platform::list_item* row, bool pressed) {
    viewer_->list_middle_button(row, pressed);
    // The viewer hears of both press and release, but only a press on a row saves a link, so one
    // click saves once.
    if (row && pressed)
        save_news_item_link();
}

// Enter wins over Ctrl, which it passes on to the viewer. Ctrl without Enter copies the link, and
// neither does nothing.
void workspace::list_key(bool enter, bool ctrl) {
    if (enter)
        viewer_->list_enter(ctrl);
    else if (ctrl)
        viewer_->copy_link();
}

void workspace::tree_hovered(platform::tree_node* node) {
    viewer_->tree_hovered(node);
}

void workspace::tree_middle_clicked(platform::tree_node& node) {
    viewer_->tree_middle_clicked(node);
}

void workspace::tree_alt_clicked(platform::tree_node& node) {
    // open_feed_in_tab takes no node, so the clicked one is selected first.
    feed_tree_.select(&node);
    tabs_->open_feed_in_tab();
}

void workspace::tab_strip_pressed(int index, bool middle_button) {
    tabs_->tab_strip_pressed(index, middle_button);
}

void workspace::active_tab_changed() {
    tabs_->active_tab_changed();
}

void workspace::address_entered() {
    tabs_->address_entered();
}

void workspace::main_view_entered(bool entered) {
    if (entered)
        tabs_->FocusPage(*parts_.main_view);
    else
        tabs_->set_view_tag(*parts_.main_view, page_tabs::page_left);
}

void workspace::reading_key(char key) {
    layout_->reading_key(key, false);
}

void workspace::focus_current_page() {
    if (platform::web_view* view = tabs_->CurrentView())
        tabs_->FocusPage(*view);
}

bool workspace::feed_selected() const {
    const platform::tree_node* node = feed_tree_.selected();
    return node && !is_folder_node(*node);
}

// The node only rules out folders and empty space; what is refreshed is the tree's selection.
void workspace::node_double_clicked(platform::tree_node* node) {
    if (node && !is_folder_node(*node))
        refresh_->refresh_selected();
}

void workspace::save_news_item_link() {
    links_->save_news_item(news_list_, program_.news_list_filler.links());
}

void workspace::synchronize() {
    if (!sync_)
        return;
    // The one running may have read the marks and the list before what is asked for now.
    sync_again_ = sync_->running();
    if (sync_again_)
        return;
    sync::account user;
    {
        proxy_lock_ptr<settings> values(program_.core.app_settings);
        if (!values->sync_enabled)
            return;
        user = {text_to_utf8(values->sync_server), text_to_utf8(values->sync_user),
                text_to_utf8(values->sync_password)};
    }
    workspace_window& window = *parts_.window;
    sync::sync_runner::events on;
    on.progress = [&window](const std::string& text) {
        window.set_status_panel(1, utf8_to_ansi(text));
    };
    on.finished = [this, &window](const sync::sync_result& result,
                                  const std::vector<platform::tree_node*>& added) {
        if (!added.empty()) {
            proxy_lock_ptr<opml2tree>(program_.feed_list)->set_modified();
            save_lists(program_);
        }
        // The marks taken show in the list on display and in the counts at once.
        viewer_->marks_changed(static_cast<long>(result.taken.size() + result.stars_taken.size()));
        std::string outcome =
            result.ok ? tr_text(text_id("workspace", "Синхронизация: добавлено каналов %1, "
                                                     "отправлено отметок %2, получено %3."),
                                {std::to_string(added.size()), std::to_string(result.marks_sent),
                                 std::to_string(result.marks_taken)})
                      : tr_text(text_id("workspace", "Синхронизация не удалась: %1"),
                                {utf8_to_ansi(result.reason)});
        if (!result.warning.empty())
            outcome += " " + utf8_to_ansi(result.warning);
        if (!result.failures.empty())
            outcome += tr_text("workspace", " Не удалось (") +
                       std::to_string(result.failures.size()) +
                       "): " + utf8_to_ansi(sync::printable(result.failures.front())) +
                       (result.failures.size() > 1 ? "..." : "");
        for (const std::string& notice : result.notices)
            outcome += " " + utf8_to_ansi(sync::printable(notice));
        // A failed sync's last step would say it still runs; a failure mended by this sync
        // would say the server is still out of reach.
        if (!result.ok)
            window.set_status_panel(1, "");
        else if (!sync_failure_shown_.empty() && window.status_panel(2) == sync_failure_shown_)
            window.set_status_panel(2, "");
        window.set_status_panel(result.ok ? 1 : 2, outcome);
        sync_failure_shown_ = result.ok ? std::string() : outcome;
        ask_about_dropped_feeds(result.dropped_on_server);
    };
    if (sync_->start(user, on))
        window.set_status_panel(1, tr_text("workspace", "Синхронизация..."));
}

void workspace::ask_about_dropped_feeds(const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
        const std::string key = sync::comparable_address(address);
        platform::tree_node* found = nullptr;
        feed_tree_.for_each([&](platform::tree_node& node) {
            const feed_t* record = record_of(node);
            if (!found && record && !is_folder(*record) &&
                sync::comparable_address(text_to_utf8(decode_entities(record->xmlUrl.value()))) ==
                    key)
                found = &node;
        });
        if (!found)
            continue;
        const platform::message_result answer = parts_.desktop->message_box(
            tr_text("workspace", "Канал «") + utf8_to_ansi(sync::printable(address)) +
                tr_text("workspace",
                        "» удалён на сервере синхронизации, возможно, с другого устройства.\n\n"
                        "«Да» — удалить его и здесь;\n«Нет» — подписаться на него на сервере "
                        "снова;\n«Отмена» — оставить его только здесь."),
            tr_text("workspace", "Синхронизация"), platform::message_buttons::yes_no_cancel,
            platform::message_icon::question);
        if (answer == platform::message_result::yes) {
            feed_tree_.select(found);
            feed_commands_->delete_selected();
        } else {
            sync::answer_dropped_feed(program_.core.program_dir, address,
                                      answer == platform::message_result::no
                                          ? sync::dropped_answer::subscribe_again
                                          : sync::dropped_answer::keep_here_only);
        }
    }
}

// Lowers the flag and tells whether it was up: the first call during a marked search returns true,
// a second one false, as does a call with no such search running.
bool workspace::stop_search() {
    return std::exchange(search_running_, false);
}

// Takes a pointer to the member, so one function serves every on/off setting. The lock ends before
// the window is told to apply the change.
void workspace::toggle_setting(bool settings::*flag) {
    {
        proxy_lock_ptr<settings> locked(program_.core.app_settings);
        settings& values = *locked;
        values.*flag = !(values.*flag);
    }
    parts_.window->apply_shell_settings();
}

// Changes nothing when no font is chosen. `tree` picks the feed tree's three settings, otherwise
// the news list's are written. A pixel height of 16 is stored as -16, and 0 is raised to 1 and
// stored as -1, so the stored height stays negative.
void workspace::choose_font(bool tree) {
    const auto font = parts_.window->choose_font(tree);
    if (!font)
        return;
    {
        proxy_lock_ptr<settings> locked(program_.core.app_settings);
        settings& values = *locked;
        // Stored as a character height, negative, as the settings keep it.
        const int height = -std::max(font->pixel_height, 1);
        (tree ? values.windows_channels_tree_font_name : values.windows_news_list_font_name) =
            font->family;
        (tree ? values.windows_channels_tree_font_height : values.windows_news_list_font_height) =
            height;
        (tree ? values.windows_channels_tree_font_color : values.windows_news_list_font_color) =
            font->color;
    }
    parts_.window->apply_view_settings();
}

// Only switches the timer on or off; its interval stays as connect set it.
void workspace::apply_schedule() {
    if (parts_.scheduler_timer)
        parts_.scheduler_timer->set_enabled(program_.values().updating_schedule_enabled);
}

void workspace::show_updated_feeds() {
    updated_feeds_hooks hooks;
    hooks.show_title = [this](const std::string& title) {
        parts_.window->set_status_panel(0, title);
    };
    hooks.process_messages = [this] { parts_.window->process_events(false); };
    hooks.reading = &program_.reading;
    const std::string& page = render_updated_feeds(program_.page_generator, feed_tree_,
                                                   program_.paths().feeds_dir(), hooks);
    tabs_->ShowHtmlInTab(page, tr_text("workspace", "Обновленные каналы"), true);
}

// The marked search shows its page in a tab and can be stopped; the numbered one writes
// its page to the pages directory and cannot.
void workspace::search(bool numbered) {
    if (searching_)
        return;
    workspace_window& window = *parts_.window;
    std::optional<bool> selection;
    if (const platform::tree_node* node = feed_tree_.selected())
        selection = feed_tree_.selection().size() > 1 || is_folder_node(*node);
    const auto query = window.ask_search(selection);
    if (!query)
        return;
    if (query->save_as_folder) {
        save_search(query->text);
        return;
    }
    if (!numbered) {
        last_search_ = query;
        show_search_results(*query);
        return;
    }
    searching_ = true;
    search_hooks hooks;
    hooks.show_status = [&window](int panel, const std::string& status) {
        window.set_status_panel(panel, status);
    };
    hooks.process_messages = [&window] { window.process_events(true); };
    hooks.reading = &program_.reading;
    hooks.items = program_.kept_items.get();
    try {
        // This search has no stop; the flag stays down, so Escape changes nothing.
        bool stop_ignored = true;
        window.run_with_input_held(stop_ignored, [&] {
            rss2html generator = search_page_generator(program_);
            const numbered_search_result result =
                search_news_numbered(generator, feed_tree_, program_.paths().feeds_dir(),
                                     program_.paths().pages_dir(), *query, hooks);
            if (result.written)
                tabs_->OpenUrlInTab(result.page_path, tr_text("workspace", "Поиск: ") + query->text,
                                    true);
            else
                window.set_status_panel(2, tr_text("workspace", "Не удалось записать ") +
                                               result.page_path);
        });
    } catch (const std::exception&) {
        window.set_status_panel(2, "Error: SA2");
    }
    searching_ = false;
}

void workspace::show_search_results(const search_query& query) {
    if (searching_)
        return;
    workspace_window& window = *parts_.window;
    searching_ = true;
    search_running_ = true;
    search_hooks hooks;
    hooks.show_status = [&window](int panel, const std::string& status) {
        window.set_status_panel(panel, status);
    };
    hooks.process_messages = [&window] { window.process_events(true); };
    hooks.reading = &program_.reading;
    hooks.items = program_.kept_items.get();
    try {
        window.run_with_input_held(search_running_, [&] {
            hooks.keep_going = [this] { return search_running_; };
            rss2html generator = search_page_generator(program_);
            const std::string& page = render_news_search(
                generator, feed_tree_, program_.paths().feeds_dir(), query, hooks);
            std::string shown_query = query.text;
            if (!query.match_case)
                lower_case(shown_query);
            tabs_->show_search_page(page, tr_text("workspace", "Поиск: ") + shown_query);
        });
    } catch (const std::exception&) {
        window.set_status_panel(2, "Error: SA");
    }
    searching_ = search_running_ = false;
}

void workspace::show_next_results() {
    if (searching_ || !last_search_ || last_search_->page_size == 0)
        return;
    search_query next = *last_search_;
    next.skip += next.page_size;
    last_search_ = next;
    show_search_results(next);
}

} // namespace orvik
