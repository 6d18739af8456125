// orvik-tool update [OPML] [--threads N]: the program's download of every feed, without a
// window. Settings and directories come from the program directory (ORVIK_HOME), the feed
// list from the argument or the program's own list; documents and pages are stored as the
// program stores them, and the list and the read marks are saved when they changed. One
// line per feed (title, outcome, status text) and a summary. Exit 0 when no feed failed, 2
// when some failed, 1 on a usage or file error, including a list or settings file that was
// not read whole (what could be read is updated, and standard error says where the file's
// copy is), and when a running program holds the program directory.

#include "content/ansi.h"
#include "content/character_references.h"
#include "content/texts.h"
#include "core/instance_lock.h"
#include "core/setting_table.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "feeds/feed_status.h"
#include "feeds/opml2tree.h"
#include "net/refresh_control.h"
#include "net/thread_pool.h"
#include "platform/manual_dispatcher.h"
#include "platform/tree_view.h"
#include "session/damage_notices.h"
#include "session/session.h"
#include "tools/command.h"
#include "tools/program_home.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace orvik {

namespace {

struct update_options {
    std::optional<std::string> list_path;
    std::optional<int> threads;
};

std::optional<update_options> read_options(const orvik::tool::arguments& args) {
    update_options options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--threads") {
            if (++i == args.size())
                return std::nullopt;
            int count = 0;
            const auto& text = args[i];
            const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
                count < bounds_of(&settings::download_threads).lowest ||
                count > bounds_of(&settings::download_threads).highest)
                return std::nullopt;
            options.threads = count;
        } else if (!options.list_path && args[i].rfind("--", 0) != 0) {
            options.list_path = args[i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::string list_file(const orvik::program_objects& objects, const update_options& options) {
    std::vector<std::string> arguments;
    if (options.list_path)
        arguments.push_back(*options.list_path);
    std::string feeds_file_name = objects.feeds_file_name;
    return orvik::feed_list_path(arguments, *objects.app_settings.get(), feeds_file_name,
                                 objects.program_dir);
}

enum class outcome { updated, unchanged, failed };

outcome outcome_of(const platform::tree_node& node) {
    const feed_state state = feed_state_of(node);
    if (state != feed_state::new_items && state != feed_state::nothing_new)
        return outcome::failed;
    const orvik::feed_t* record = orvik::record_of(node);
    return record && status_code_name(record->status_code) == status_codes::unchanged
               ? outcome::unchanged
               : outcome::updated;
}

const char* outcome_name(outcome result) {
    switch (result) {
    case outcome::updated:
        return "updated";
    case outcome::unchanged:
        return "unchanged";
    default:
        return "failed";
    }
}

// Serves the workers' calls into the main thread until every worker has ended. Nothing
// here is tied to the main thread's own thread: each call runs on the worker that makes it,
// sparing a wake-up of the main thread per feed.
void wait_for_workers(platform::manual_dispatcher& dispatcher, orvik::thread_pool& pool) {
    dispatcher.lend_until(
        [&] {
            orvik::proxy_lock_ptr<orvik::thread_pool> locked(pool.pool_ref());
            const auto& workers = locked->workers();
            return std::all_of(workers.begin(), workers.end(), [](const auto& worker) {
                return !worker || !worker->started() || worker->ended();
            });
        },
        std::chrono::hours(24 * 365));
}

int update_feeds(const orvik::tool::arguments& args) {
    const auto options = read_options(args);
    if (!options) {
        std::fprintf(stderr, "usage: orvik-tool update [OPML] [--threads N], N from %ld to %ld\n",
                     bounds_of(&settings::download_threads).lowest,
                     bounds_of(&settings::download_threads).highest);
        return 1;
    }
    const std::string program_dir = find_program_dir();
    if (const auto missing = tool::missing_list(program_dir, options->list_path)) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    // The window or another update may be writing the same list and documents.
    const instance_lock lock(program_dir);
    if (lock.status() == instance_lock::state::in_use) {
        std::fprintf(stderr,
                     "%s is in use by another running Orvik RSS Aggregator; nothing was "
                     "updated\n",
                     program_dir.c_str());
        return 1;
    }
    session program(program_dir);
    program.remove_stale_temporaries();
    const std::string path = list_file(program.core, *options);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     path.c_str());
        return 1;
    }
    opml2tree& list = program.feed_list;
    platform::tree_view tree;
    open_feed_list(list, tree, path);
    program.take_in_stored_documents(tree);
    // The feeds still readable are updated; the exit code tells a script to look.
    const std::vector<std::string> notices = damage_notices(program);
    for (const std::string& notice : notices)
        std::fprintf(stderr, "%s\n", text_to_utf8(notice).c_str());

    platform::manual_dispatcher dispatcher;
    program.connect_downloads(dispatcher, nullptr);
    thread_pool& pool = program.pool;
    if (options->threads) {
        proxy_lock_ptr<thread_pool> locked(pool.pool_ref());
        locked->set_worker_count(*options->threads);
    }
    refresh_control control(program.refresh_context(tree, nullptr));

    const auto began = std::chrono::steady_clock::now();
    control.refresh_all();
    // Workers change states only through the dispatcher, so the queued nodes still show it.
    std::vector<platform::tree_node*> queued;
    tree.for_each([&](platform::tree_node& node) {
        if (feed_state_of(node) == feed_state::queued)
            queued.push_back(&node);
    });
    wait_for_workers(dispatcher, pool);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    int counts[3] = {0, 0, 0};
    for (platform::tree_node* node : queued) {
        const orvik::feed_t* record = orvik::record_of(*node);
        if (!record || !record->xmlUrl.has_content())
            continue;
        const outcome result = outcome_of(*node);
        ++counts[static_cast<int>(result)];
        std::printf("%s\t%s\t%s\n", markup_to_utf8(record->title.value()).c_str(),
                    outcome_name(result), text_to_utf8(record->status).c_str());
    }
    std::int64_t bytes = 0;
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(pool.pool_ref());
        bytes = locked->total_bytes;
    }
    std::printf("updated %d, unchanged %d, failed %d, %lld bytes, %.2f seconds\n", counts[0],
                counts[1], counts[2], static_cast<long long>(bytes), seconds);
    if (!orvik::save_if_modified(list)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось записать файл ")).c_str(), path.c_str());
        return 1;
    }
    // The new items this run noted: left to the session's end, a failure would go unsaid.
    if (!program.reading.save()) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось записать файл ")).c_str(),
                     program.reading.path().c_str());
        return 1;
    }
    if (!notices.empty())
        return 1;
    return counts[2] > 0 ? 2 : 0;
}

const orvik::tool::registration update_command("update", "[OPML] [--threads N]", update_feeds);

} // namespace

} // namespace orvik
