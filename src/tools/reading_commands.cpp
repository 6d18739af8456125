// orvik-tool unread: the unread count of every feed of the program's list (ORVIK_HOME), one
// line per feed: unread, TAB, total, TAB, title in UTF-8; the total counts the items kept after
// they left the feed. It only reads (but for taking a feed the item store does not know yet
// into it), so it also runs beside the window.
//
// orvik-tool items ADDRESS: every item the store keeps of the feeds of that address, those
// that left the feed included, in the order the window lists them: identity, TAB, status
// (read, unread or new, then "kept" for one that left the feed, then "starred"), TAB, date as
// written, TAB, title; UTF-8.
//
// orvik-tool items --starred: every starred item of every feed, the list's address of its
// feed first ("" for a feed no longer in the list), then as above.
//
// orvik-tool star ADDRESS IDENTITY, orvik-tool unstar ADDRESS IDENTITY: stars or unstars the
// item of that identity of the feeds of that address. Exit 1, with nothing changed, for an
// address or an item the store does not hold, and when a running program holds the program
// directory.
//
// orvik-tool mark-read --all | --feed ADDRESS: marks every item of the list's feeds, or of
// the feeds of that address, read in the store the window keeps. Exit 1, with nothing
// changed, for an address not in the list, a list that cannot be read, and when a running
// program holds the program directory.

#include "content/character_references.h"
#include "content/entities.h"
#include "content/texts.h"
#include "core/instance_lock.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "platform/tree_view.h"
#include "reading/reading_marks.h"
#include "session/damage_notices.h"
#include "session/session.h"
#include "tools/command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <unordered_map>

namespace orvik {

namespace {

// The program's directory and its feed list, opened without the window.
struct opened_list {
    std::string program_dir = find_program_dir();
    std::optional<session> program;
    platform::tree_view tree;
    std::string path;

    // False, with the reason on standard error, when there is no list to read.
    bool open() {
        std::error_code error;
        bool found = false;
        for (const char* name : {"settings.xml", "feeds.opml"})
            found = found || std::filesystem::exists(program_dir + name, error);
        if (!found) {
            std::fprintf(stderr, "no feed list in %s (ORVIK_HOME names the program's directory)\n",
                         program_dir.c_str());
            return false;
        }
        program.emplace(program_dir);
        if (const auto notice = read_marks_notice(*program))
            std::fprintf(stderr, "%s\n", text_to_utf8(*notice).c_str());
        std::string feeds_file_name = program->core.feeds_file_name;
        path = feed_list_path({}, program->values(), feeds_file_name, program->core.program_dir);
        if (!std::filesystem::is_regular_file(path, error)) {
            std::fprintf(stderr, "%s%s.\n",
                         tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                         path.c_str());
            return false;
        }
        if (!open_feed_list(program->feed_list, tree, path))
            std::fprintf(stderr, "%s was not read whole; the feeds read are shown\n", path.c_str());
        program->take_in_stored_documents(tree);
        return true;
    }
};

std::string one_line(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

int print_unread(const orvik::tool::arguments& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: orvik-tool unread\n");
        return 1;
    }
    opened_list list;
    if (!list.open())
        return 1;
    read_state& store = list.program->reading;
    list.tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (!record || is_folder(*record))
            return;
        long total =
            record->count.is_set() ? std::max(0L, std::atol(record->count.value().c_str())) : 0;
        // The items kept after they left the feed count too.
        if (const auto counted = store.count(reading_key(*record)))
            total = std::max(total, static_cast<long>(counted->total));
        const long unread = std::min(unread_of(store, *record), total);
        std::printf("%ld\t%ld\t%s\n", unread, total,
                    one_line(text_to_utf8(decode_entities(record->title.value()))).c_str());
    });
    // Reading leaves the directory as it was, a damaged store included: that is the
    // window's to write.
    store.set_path("");
    return 0;
}

int mark_read(const orvik::tool::arguments& args) {
    std::optional<std::string> address;
    const bool all = args.size() == 1 && args[0] == "--all";
    if (args.size() == 2 && args[0] == "--feed")
        address = args[1];
    if (!all && !address) {
        std::fprintf(stderr, "usage: orvik-tool mark-read --all | --feed ADDRESS\n");
        return 1;
    }
    opened_list list;
    const instance_lock lock(list.program_dir);
    if (lock.status() == instance_lock::state::in_use) {
        std::fprintf(stderr,
                     "%s is in use by a running Orvik RSS Aggregator; mark the items read in its "
                     "window, or close it first. Nothing was marked.\n",
                     list.program_dir.c_str());
        return 1;
    }
    if (!list.open())
        return 1;
    read_state& store = list.program->reading;
    const feed_paths paths = list.program->paths();
    const std::int32_t today = day_number(std::chrono::system_clock::now());
    long marked = 0;
    if (all) {
        marked = mark_tree_read(list.tree, store, paths, today);
    } else {
        std::vector<platform::tree_node*> feeds;
        list.tree.for_each([&](platform::tree_node& node) {
            const feed_t* record = record_of(node);
            if (record && !is_folder(*record) &&
                text_to_utf8(decode_entities(record->xmlUrl.value())) == *address)
                feeds.push_back(&node);
        });
        if (feeds.empty()) {
            std::fprintf(stderr, "no feed of %s has the address %s; nothing was marked\n",
                         list.path.c_str(), address->c_str());
            store.set_path("");
            return 1;
        }
        for (platform::tree_node* feed : feeds)
            marked += mark_node_read(*feed, store, paths, today);
    }
    if (!store.save()) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось записать файл ")).c_str(),
                     store.path().c_str());
        return 1;
    }
    std::printf("marked %ld items read\n", marked);
    return 0;
}

// The feeds of the list at `address` (as the user types it).
std::vector<const feed_t*> feeds_at(const platform::tree_view& tree, const std::string& address) {
    std::vector<const feed_t*> feeds;
    tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (record && !is_folder(*record) &&
            text_to_utf8(decode_entities(record->xmlUrl.value())) == address)
            feeds.push_back(record);
    });
    return feeds;
}

// An item's status as the tool prints it.
std::string status_of(const items::stored_item& item) {
    std::string status = item.read ? "read" : item.fresh ? "new" : "unread";
    if (!item.in_document)
        status += " kept";
    if (item.starred)
        status += " starred";
    return status;
}

void print_item(const items::stored_item& item) {
    std::printf("%s\t%s\t%s\t%s\n", one_line(item.fields.id).c_str(), status_of(item).c_str(),
                one_line(text_to_utf8(item.fields.date)).c_str(),
                one_line(text_to_utf8(decode_entities(item.fields.title))).c_str());
}

int print_starred(opened_list& list) {
    std::unordered_map<std::string, std::string> addresses;
    list.tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (record && !is_folder(*record))
            addresses.emplace(reading_key(*record),
                              text_to_utf8(decode_entities(record->xmlUrl.value())));
    });
    for (const items::starred_item& starred : list.program->kept_items->starred_items()) {
        const auto address = addresses.find(starred.feed);
        std::printf("%s\t", address == addresses.end() ? "" : one_line(address->second).c_str());
        print_item(starred.item);
    }
    return 0;
}

int print_items(const orvik::tool::arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvik-tool items ADDRESS | --starred\n");
        return 1;
    }
    opened_list list;
    if (!list.open())
        return 1;
    list.program->reading.set_path("");
    if (args[0] == "--starred")
        return print_starred(list);
    const std::vector<const feed_t*> feeds = feeds_at(list.tree, args[0]);
    if (feeds.empty()) {
        std::fprintf(stderr, "no feed of %s has the address %s\n", list.path.c_str(),
                     args[0].c_str());
        return 1;
    }
    for (const feed_t* feed : feeds)
        for (const items::stored_item& item :
             list.program->kept_items->feed_items(reading_key(*feed)))
            print_item(item);
    return 0;
}

int set_star(const orvik::tool::arguments& args, bool starred) {
    const char* command = starred ? "star" : "unstar";
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: orvik-tool %s ADDRESS IDENTITY\n", command);
        return 1;
    }
    opened_list list;
    const instance_lock lock(list.program_dir);
    if (lock.status() == instance_lock::state::in_use) {
        std::fprintf(stderr,
                     "%s is in use by a running Orvik RSS Aggregator; %s the item in its window, "
                     "or close it first. Nothing was changed.\n",
                     list.program_dir.c_str(), command);
        return 1;
    }
    if (!list.open())
        return 1;
    list.program->reading.set_path("");
    items::item_store& store = *list.program->kept_items;
    // A store kept in memory this run would take the star and lose it on exit.
    if (!store.on_disk()) {
        std::fprintf(stderr, "cannot write %s; nothing was changed\n", store.path().c_str());
        return 1;
    }
    const std::uint64_t key = identity_key(args[1]);
    bool found = false;
    int changed = 0;
    for (const feed_t* feed : feeds_at(list.tree, args[0])) {
        const std::string feed_key = reading_key(*feed);
        if (!store.item(feed_key, key))
            continue;
        found = true;
        changed += store.set_starred_items(feed_key, {key}, starred);
    }
    if (!found) {
        std::fprintf(stderr,
                     "no feed of %s at the address %s holds the item %s; nothing was "
                     "changed\n",
                     list.path.c_str(), args[0].c_str(), args[1].c_str());
        return 1;
    }
    if (store.write_error() != 0 && changed == 0) {
        std::fprintf(stderr, "cannot write %s\n", store.path().c_str());
        return 1;
    }
    const char* done = starred ? "starred" : "unstarred";
    std::printf(changed > 0 ? "%s\n" : "already %s\n", done);
    return 0;
}

const orvik::tool::registration items_command("items", "ADDRESS | --starred", print_items);
const orvik::tool::registration star_command("star", "ADDRESS IDENTITY",
                                             [](const orvik::tool::arguments& args) {
                                                 return set_star(args, true);
                                             });
const orvik::tool::registration unstar_command("unstar", "ADDRESS IDENTITY",
                                               [](const orvik::tool::arguments& args) {
                                                   return set_star(args, false);
                                               });
const orvik::tool::registration unread_command("unread", "", print_unread);
const orvik::tool::registration mark_read_command("mark-read", "--all | --feed ADDRESS", mark_read);

} // namespace

} // namespace orvik
