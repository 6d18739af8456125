#include "net/refresh_control.h"

#include "content/ansi.h"
#include "content/file_names.h"
#include "content/texts.h"
#include "core/program.h"
#include "feeds/feed_health.h"
#include "feeds/feed_node.h"
#include "feeds/interval.h"
#include "view/page_generator.h"
#include "view/rss2html.h"

#include <ctime>
#include <filesystem>

namespace orvik {
namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A page is outdated when it is missing or older than its document.
bool page_outdated(const std::string& page_path, const std::string& document_path) {
    // The overloads taking an error code report a failure instead of throwing. A page whose time
    // cannot be read counts as outdated; a document whose time cannot be read does not make its
    // page outdated. Equal times count as up to date.
    std::error_code error;
    const auto page_time = fs::last_write_time(page_path, error);
    if (error)
        return true;
    const auto document_time = fs::last_write_time(document_path, error);
    return !error && page_time < document_time;
}

} // namespace

refresh_control::refresh_control(refresh_parts parts) : parts_(std::move(parts)) {}

void refresh_control::status(int panel, const std::string& text) {
    if (parts_.events)
        parts_.events->status_panel(panel, text);
}

date_time refresh_control::now() const {
    return local_date_time((parts_.time ? *parts_.time : system_time()).now());
}

void refresh_control::start_pool() {
    proxy_lock_ptr<thread_pool> locked(parts_.pool);
    locked->start();
}

void refresh_control::refresh_selected() {
    for (platform::tree_node* node : parts_.tree->selection()) {
        proxy_lock_ptr<thread_pool> locked(parts_.pool);
        if (is_folder_node(*node))
            locked->enqueue_tree(node);
        else
            locked->enqueue(node);
    }
    if (parts_.feed_list)
        parts_.feed_list->touch_head_date();
    start_pool();
    status(1, tr_text("net", "Загрузка."));
    if (parts_.events)
        parts_.events->reset_view_markers();
}

void refresh_control::queue_where(const std::function<bool(const feed_t& record)>& wanted) {
    parts_.tree->for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (!record || is_folder(*record) || shows_paused(*record) || !wanted(*record))
            return;
        proxy_lock_ptr<thread_pool> locked(parts_.pool);
        locked->enqueue(&node);
    });
    start_pool();
    status(1, tr_text("net", "Загрузка."));
}

void refresh_control::refresh_all() {
    queue_where([](const feed_t& record) {
        return record.download_state != feed_state::queued &&
               record.download_state != feed_state::downloading;
    });
    if (parts_.events)
        parts_.events->reset_view_markers();
    status(2, "");
}

void refresh_control::refresh_rest() {
    queue_where([](const feed_t& record) {
        return record.download_state == feed_state::failed ||
               record.download_state == feed_state::idle;
    });
    status(2, "");
}

void refresh_control::refresh_failed() {
    queue_where([](const feed_t& record) { return record.download_state == feed_state::failed; });
    status(2, "");
}

void refresh_control::ask_again(const std::vector<platform::tree_node*>& nodes) {
    bool any = false;
    for (platform::tree_node* node : nodes)
        if (feed_t* record = record_of(*node); record && !is_folder(*record)) {
            record->ask_again = true;
            proxy_lock_ptr<thread_pool> locked(parts_.pool);
            locked->enqueue(node);
            any = true;
        }
    if (!any)
        return;
    start_pool();
    status(1, tr_text("net", "Загрузка."));
}

void refresh_control::refresh_forced() {
    bool any = false;
    for (platform::tree_node* node : parts_.tree->selection())
        if (feed_t* record = record_of(*node)) {
            // Set before the node is queued: workers already running may take a node as soon as it
            // is in the queue.
            record->force = true;
            any = true;
        }
    if (any)
        refresh_selected();
}

void refresh_control::stop_all() {
    {
        // The queue goes first: a worker that finishes a feed between the two locks then finds
        // nothing more to take.
        proxy_lock_ptr<thread_pool> locked(parts_.pool);
        locked->clear_queue();
    }
    {
        proxy_lock_ptr<thread_pool> locked(parts_.pool);
        locked->stop(true);
    }
    // Clearing the queue leaves the nodes marked as queued, and the pool's enqueue() refuses a
    // node in that state, so without this reset they could not be refreshed again. Nodes being
    // downloaded keep their state.
    reset_queued_states(parts_.tree);
    reset_queued_states(parts_.links_tree);
}

void refresh_control::reset_queued_states(platform::tree_view* tree) {
    if (!tree)
        return;
    tree->for_each([](platform::tree_node& node) {
        if (feed_state_of(node) == feed_state::queued)
            set_feed_state(node, feed_state::idle);
    });
}

void refresh_control::stop_selected() {
    for (platform::tree_node* node : parts_.tree->selection()) {
        {
            proxy_lock_ptr<thread_pool> locked(parts_.pool);
            locked->remove_from_queue(node);
        }
        if (feed_state_of(*node) == feed_state::queued)
            set_feed_state(*node, feed_state::idle);
    }
}

void refresh_control::pause() {
    proxy_lock_ptr<thread_pool> locked(parts_.pool);
    locked->pause();
}

void refresh_control::resume() {
    start_pool();
}

bool refresh_control::is_due(const feed_t& record, date_time moment) const {
    const std::string& interval_text = record.interval.value();
    if (interval_text.empty() || interval_text == "0")
        return false;
    const auto days = read_interval(interval_text);
    // An unreadable interval (or one that is not positive) schedules nothing; it must not
    // keep the other feeds of the tick from their turn either.
    if (!days || *days <= 0)
        return false;
    // A failing feed backs off, a gone one waits to be asked again.
    if (failures_in_a_row(record) > 0 || is_gone(record))
        return backoff_over(record, *days, moment);
    const std::string& date_text = record.dateModified.value();
    if (date_text.empty())
        return true; // never downloaded: due at once
    const auto last = read_date_text(date_text);
    if (!last)
        return false;
    return moment >= *last + *days || record.download_state == feed_state::failed;
}

size_t refresh_control::scheduler_tick() {
    if (parts_.connection && !parts_.connection->connected())
        return 0;
    const date_time moment = now();
    // Held from the check that the workers are finished until they are started, so no other holder
    // of the lock can begin a run in between. Before the first start there are no workers, which
    // also counts as finished.
    proxy_lock_ptr<thread_pool> locked(parts_.pool);
    if (!locked->all_finished())
        return 0;
    const size_t before = locked->queue_size();
    parts_.tree->for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (record && is_idle_feed_node(node) && is_due(*record, moment))
            locked->enqueue(&node);
    });
    // Tests the whole queue, not just this tick's additions: nodes left waiting from before get
    // the pool started even when no feed is due.
    if (locked->queue_empty())
        return 0;
    locked->start();
    status(2, "");
    return locked->queue_size() - before;
}

// Two settings flags encode the three modes: scheduled stores true and false, at_start false and
// true, never false and false. The tick at the end runs after the settings lock is released and
// does not wait for the timer.
void refresh_control::choose_update_mode(update_mode mode) {
    const bool scheduled = mode == update_mode::scheduled;
    if (parts_.scheduler_timer)
        parts_.scheduler_timer->set_enabled(scheduled);
    {
        proxy_lock_ptr<settings> values(parts_.app_settings);
        values->updating_schedule_enabled = scheduled;
    }
    {
        proxy_lock_ptr<settings> values(parts_.app_settings);
        values->updating_start_enabled = mode == update_mode::at_start;
    }
    if (scheduled)
        scheduler_tick();
}

void refresh_control::set_proxy_enabled(bool enabled) {
    bool incomplete = false;
    {
        proxy_lock_ptr<settings> values(parts_.app_settings);
        values->proxy_enabled = enabled;
        incomplete = values->proxy_adress.empty() || values->proxy_port.empty();
    }
    if (!incomplete)
        return;
    if (parts_.desktop)
        parts_.desktop->message_box(
            tr_text("net", "Задайте параметры сервера в настройках прокси."),
            tr_text("net", "Сообщение"), platform::message_buttons::ok,
            platform::message_icon::warning);
    if (parts_.show_options)
        parts_.show_options();
}

void regenerate_feed_pages(const platform::tree_view& tree, const feed_paths& paths,
                           rss2html& shared, bool outdated_only,
                           const std::function<void(const std::string& title)>& each) {
    tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (!record || !is_idle_feed_node(node))
            return;
        const std::string document_path = paths.document_path(*record);
        if (!exists(document_path))
            return;
        if (outdated_only && !page_outdated(paths.page_path(*record), document_path))
            return;
        shared.generate_file(document_path, paths.page_path(*record), record->xmlUrl.value());
        // Comes after the generation, so feeds skipped above report no progress.
        if (each)
            each(record->title.value());
    });
}

void refresh_control::regenerate_pages(rss2html& shared, bool outdated_only) {
    status(1, tr_text("net", "Чтение файлов RSS с диска"));
    regenerate_feed_pages(*parts_.tree, parts_.paths, shared, outdated_only,
                          [this](const std::string& title) {
                              status(1, title);
                              if (parts_.events)
                                  parts_.events->process_pending_messages();
                          });
    status(1, tr_text("net", "Готово"));
}

bool refresh_control::reread_selected(const rss2html& shared) {
    rss2html fresh;
    bool templates = false, html_colors = false;
    {
        proxy_lock_ptr<settings> values(parts_.app_settings);
        configure_page_generator(fresh, *values, parts_.program_dir);
        templates = values->templates_enabled &&
                    exists(program_path(parts_.program_dir, values->templates_file));
        html_colors = values->windows_news_list_htmlcolors;
    }
    // Needs templates switched on with their file present, the colour option, and a background
    // colour that is not negative. The colours are stored before the selection is looked at, so a
    // return of false can still leave the settings changed.
    if (templates && html_colors && shared.background_color() >= 0) {
        proxy_lock_ptr<settings> values(parts_.app_settings);
        values->windows_news_list_color_light = shared.background_color();
        values->windows_news_list_color_dark = shared.dark_background_color();
        values->windows_news_list_font_color = shared.text_color();
        values->windows_channels_tree_font_color = shared.text_color();
    }
    platform::tree_node* node = parts_.tree->selected();
    feed_t* record = node ? record_of(*node) : nullptr;
    if (!record || !record->xmlUrl.has_content())
        return false;
    const std::string& address = *record->xmlUrl;
    const std::string document_path = parts_.paths.document_path(*record);
    if (!exists(document_path))
        return false;
    fresh.set_reference_date(record->dateModified.value());
    fresh.generate_file(document_path, parts_.paths.page_path(*record), address);
    node->set_text(node_caption(*record, record->marked));
    return true;
}

} // namespace orvik
