// orvik-tool sync [--server URL --user NAME]: one sync of the program's list (ORVIK_HOME) and
// read marks with a Tiny Tiny RSS account: the settings' account, or the server and user
// given, with the password from ORVIK_SYNC_PASSWORD (never from the command line, where
// other users could read it). Prints the feeds added, the marks sent and taken, and what
// failed of single feeds; exit 1 with the reason when the sync failed.

#include "content/character_references.h"
#include "content/texts.h"
#include "core/instance_lock.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"
#include "session/damage_notices.h"
#include "session/session.h"
#include "sync/sync.h"
#include "sync/ttrss_client.h"
#include "tools/command.h"
#include "tools/program_home.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace orvik {

namespace {

int run_sync(const orvik::tool::arguments& args) {
    std::string server, user;
    bool given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--server" && i + 1 < args.size())
            server = args[++i], given = true;
        else if (args[i] == "--user" && i + 1 < args.size())
            user = args[++i], given = true;
        else {
            std::fprintf(stderr, "usage: orvik-tool sync [--server URL --user NAME]\n");
            return 1;
        }
    }
    const std::string program_dir = find_program_dir();
    if (const auto missing = tool::missing_list(program_dir)) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    const instance_lock lock(program_dir);
    if (lock.status() == instance_lock::state::in_use) {
        std::fprintf(stderr,
                     "%s is in use by a running Orvik RSS Aggregator; sync from its window, "
                     "or close it first\n",
                     program_dir.c_str());
        return 1;
    }
    session program(program_dir);
    if (const auto notice = read_marks_notice(program))
        std::fprintf(stderr, "%s\n", text_to_utf8(*notice).c_str());
    settings& values = program.values();
    sync::account account;
    if (given) {
        if (server.empty() || user.empty()) {
            std::fprintf(stderr, "usage: orvik-tool sync [--server URL --user NAME]\n");
            return 1;
        }
        const char* password = std::getenv("ORVIK_SYNC_PASSWORD");
        if (!password) {
            std::fprintf(stderr, "ORVIK_SYNC_PASSWORD is not set: put the account's password "
                                 "there (never on the command line)\n");
            return 1;
        }
        account = {server, user, password};
    } else {
        if (values.sync_server.empty()) {
            std::fprintf(stderr, "no sync account in the settings; give --server and --user\n");
            return 1;
        }
        account = {text_to_utf8(values.sync_server), text_to_utf8(values.sync_user),
                   text_to_utf8(values.sync_password)};
    }
    platform::tree_view tree;
    const std::string path =
        feed_list_path({}, values, program.core.feeds_file_name, program.core.program_dir);
    std::error_code error;
    // A missing list is an empty one; the feeds the server adds make it.
    const bool list_exists = std::filesystem::exists(path, error);
    if (!open_feed_list(program.feed_list, tree, path) && list_exists) {
        std::fprintf(stderr, "cannot read %s whole; nothing was synchronized\n", path.c_str());
        return 1;
    }
    const std::int32_t today = day_number(std::chrono::system_clock::now());
    tree.for_each([&](platform::tree_node& node) {
        if (const feed_t* record = record_of(node); record && !is_folder(*record))
            adopt_stored_document(program.reading, *record, program.paths(), today);
    });
    sync::synchronizer sync(program.core.program_dir, program.reading);
    sync.items = program.kept_items.get();
    const sync::sync_result result = sync.run(account, sync::local_feeds(tree, program.paths()));
    // Every text that came from the server goes through printable: no terminal escapes.
    if (!result.warning.empty())
        std::fprintf(stderr, "%s\n", result.warning.c_str());
    for (const std::string& notice : result.notices)
        std::fprintf(stderr, "%s\n", sync::printable(notice).c_str());
    for (const std::string& failure : result.failures)
        std::fprintf(stderr, "failed: %s\n", sync::printable(failure).c_str());
    // Without anyone to ask, a feed the server dropped stays here and is said again next time.
    for (const std::string& address : result.dropped_on_server)
        std::fprintf(stderr, "dropped on the server, kept here (answer in the window): %s\n",
                     sync::printable(address).c_str());
    if (!result.feeds_to_add.empty()) {
        sync::add_feeds(tree, result.feeds_to_add);
        program.feed_list.set_modified();
        program.feed_list.save();
    }
    if (!program.reading.save()) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось записать файл ")).c_str(),
                     program.reading.path().c_str());
        return 1;
    }
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", sync::printable(result.reason).c_str());
        if (result.marks_waiting)
            std::fprintf(stderr, "marks waiting for the next sync: %d\n", result.marks_waiting);
        return 1;
    }
    std::printf("feeds added: %zu\nfeeds subscribed on the server: %d\n"
                "feeds unsubscribed on the server: %d\nmarks sent: %d\nmarks taken: %d\n"
                "items kept from the server: %d\n",
                result.feeds_to_add.size(), result.feeds_subscribed, result.feeds_unsubscribed,
                result.marks_sent, result.marks_taken, result.server_items);
    return 0;
}

const orvik::tool::registration sync_command("sync", "[--server URL --user NAME]", run_sync);

} // namespace

} // namespace orvik
