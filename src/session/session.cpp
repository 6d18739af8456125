#include "session/session.h"

#include "core/files.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "items/kept_document.h"
#include "reading/reading_marks.h"
#include "view/page_generator.h"
#include "view/template_colors.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace orvik {

namespace {

// A document or page write takes a moment; a temporary this old was left by a run that was
// killed, or by another instance's that was.
constexpr std::chrono::hours stale_temporary_age{1};

} // namespace

session::session(const std::string& program_dir, const clock& time)
    : pool(3, core.app_settings, 60000, download_worker::factory(downloads)), log(time),
      time_(time) {
    set_program_dirs(core, program_dir);
    reading.set_path(core.program_dir + read_marks_file_name);
    reading.load();
    kept_items = std::make_unique<items::item_store>(core.program_dir + items::store_file_name);
    // read.dat's last save may be older than the last marks.
    items::take_back_marks_if_needed(*kept_items, reading, day_number(time_.now()));
    kept_marks = std::make_unique<items::store_marks>(*kept_items);
    reading.keep_marks_in(kept_marks.get());
    load_settings(core);
    const document_dirs documents = chosen_document_dirs(core);
    create_working_dirs(core, documents);
    paths_.change(documents.feeds, documents.pages);
    find_unwritable_dirs();
    {
        proxy_lock_ptr<thread_pool> locked(pool.pool_ref());
        locked->set_worker_count(values().download_threads);
        locked->time = values().download_time;
    }
    read_page_style(core);
    proxy_lock_ptr<settings> locked(core.app_settings);
    configure_page_generator(page_generator, *locked, core.program_dir);
    if (locked->templates_enabled)
        apply_template_colors(page_generator, *locked);
    feed_list.set_clock(time_);
    link_list.set_clock(time_);
    downloads->program_dir = core.program_dir;
    downloads->paths = paths();
    downloads->feed_list = &feed_list;
    downloads->time = &time_;
    downloads->reading = &reading;
    downloads->items = kept_items.get();
    log.set_sources([this] { return proxy_lock_ptr<thread_pool>(pool.pool_ref())->total_bytes; },
                    [this] { return known_secrets(*this); });
}

void session::find_unwritable_dirs() {
    const std::pair<const char*, std::string> dirs[] = {{"program", core.program_dir},
                                                        {"feeds", paths_.feeds_dir()},
                                                        {"pages", paths_.pages_dir()}};
    for (const auto& [role, dir] : dirs) {
        if (std::any_of(unwritable_dirs_.begin(), unwritable_dirs_.end(),
                        [&](const unwritable_dir& seen) { return seen.path == dir; }))
            continue;
        if (const int error = write_error_in(dir); error != 0)
            unwritable_dirs_.push_back({role, dir, error});
    }
}

void session::remove_stale_temporaries() {
    for (const std::string& dir : {paths_.feeds_dir(), paths_.pages_dir()})
        remove_stale_temporaries_in(dir, stale_temporary_age);
}

void session::change_directories(const std::string& feeds_dir, const std::string& pages_dir) {
    paths_.change(feeds_dir, pages_dir);
}

void session::connect_downloads(platform::main_thread_dispatcher& dispatcher,
                                download_events* events) {
    downloads->dispatcher = &dispatcher;
    downloads->events = events;
}

bool session::open_lists(platform::tree_view& tree, const std::vector<std::string>& arguments,
                         const std::function<void(int done, int total)>& progress) {
    adopt_sample_list(core.program_dir);
    const bool opened = open_feed_list_at_start(feed_list, tree, arguments, values(),
                                                core.feeds_file_name, core.program_dir);
    load_link_list(link_list, core.links_file_name, core.program_dir);
    take_in_stored_documents(tree, progress);
    drop_old_items(tree);
    show_unread_counts(tree, reading);
    return opened;
}

void session::take_in_stored_documents(const platform::tree_view& tree,
                                       const std::function<void(int done, int total)>& progress) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(time_.now().time_since_epoch()).count();
    if (items::take_in_stored_documents(*kept_items, tree, paths(), reading, now, progress) > 0) {
        // The marks know the feeds the store took in from now on.
        reading.keep_marks_in(nullptr);
        items::take_back_marks(*kept_items, reading, day_number(time_.now()));
        reading.keep_marks_in(kept_marks.get());
    }
}

void session::drop_old_items(const platform::tree_view& tree) {
    const items::retention usual =
        items::read_retention(values().items_keep).value_or(items::retention());
    std::vector<std::pair<std::string, items::retention>> rules;
    tree.for_each([&](platform::tree_node& node) {
        if (const feed_t* record = record_of(node); record && !is_folder(*record))
            rules.emplace_back(reading_key(*record),
                               items::read_retention(record->keep.value()).value_or(usual));
    });
    if (dropping_.valid())
        dropping_.wait();
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(time_.now().time_since_epoch()).count();
    dropping_ = std::async(std::launch::async, [store = kept_items.get(), rules, now] {
        for (const auto& [feed, rule] : rules)
            store->apply_retention(feed, rule, now);
    });
}

refresh_parts session::refresh_context(platform::tree_view& tree, download_events* events) {
    refresh_parts parts;
    parts.tree = &tree;
    parts.pool = pool.pool_ref();
    parts.feed_list = &feed_list;
    parts.app_settings = core.app_settings;
    parts.events = events;
    parts.time = &time_;
    parts.program_dir = core.program_dir;
    parts.paths = paths();
    return parts;
}

browse_parts session::browse_context(const window_parts& window) {
    browse_parts parts;
    parts.tree = window.tree;
    parts.list = window.list;
    parts.main_view = window.main_view;
    parts.window = window.window;
    parts.desktop = window.desktop;
    parts.defer = window.defer;
    parts.dispatcher = window.dispatcher;
    parts.feed_list = &feed_list;
    parts.app_settings = core.app_settings;
    parts.news_list_filler = &news_list_filler;
    parts.page_generator = &page_generator;
    parts.reading = &reading;
    parts.items = kept_items.get();
    parts.pool = pool.pool_ref();
    parts.program_dir = core.program_dir;
    parts.paths = paths();
    parts.page_style = &core.page_style;
    parts.save_feed_list = [this] { return save_if_modified(feed_list); };
    return parts;
}

std::vector<std::string> known_secrets(session& program) {
    std::vector<std::string> secrets;
    {
        proxy_lock_ptr<settings> values(program.core.app_settings);
        secrets = {values->download_password, values->proxy_password};
    }
    for (const opml2tree* list : {&program.feed_list, &program.link_list})
        if (list->tree())
            list->tree()->for_each([&](platform::tree_node& node) {
                if (const feed_t* record = record_of(node);
                    record && record->password.has_content())
                    secrets.push_back(*record->password);
            });
    return secrets;
}

feed_list_parts session::feed_list_context(platform::tree_view& tree, platform::desktop& desktop,
                                           feed_dialog& dialog) {
    feed_list_parts parts;
    parts.tree = &tree;
    parts.feed_list = &feed_list;
    parts.link_list = &link_list;
    parts.desktop = &desktop;
    parts.dialog = &dialog;
    parts.pool = pool.pool_ref();
    parts.paths = paths();
    parts.reading = &reading;
    parts.items = kept_items.get();
    parts.list_chosen = [this](const std::string& path) {
        {
            proxy_lock_ptr<settings> values(core.app_settings);
            values->paths_opml_default = false;
            values->paths_opml_file = path;
        }
        core.feeds_file_name = path;
        return save_settings(core);
    };
    return parts;
}

bool save_lists(session& program) {
    const bool feeds_saved = save_if_modified(program.feed_list);
    const bool marks_saved = program.reading.save();
    return save_if_modified(program.link_list) && feeds_saved && marks_saved;
}

} // namespace orvik
