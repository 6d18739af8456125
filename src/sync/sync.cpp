#include "sync/sync.h"

#include "content/channel.h"
#include "content/character_references.h"
#include "content/date_parser.h"
#include "content/entities.h"
#include "content/texts.h"
#include "core/files.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"
#include "sync/ttrss_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace orvik::sync {

namespace {

// An article of the server as last seen.
struct article {
    std::int64_t feed = 0;
    bool unread = true;
    // The state both sides last agreed on: -1 none yet (not matched), 0 unread, 1 read.
    int agreed = -1;
    std::string link;
    std::string title;
    std::int64_t updated = 0;
    // The item it was matched with: the feed's reading key ("" not yet) and the item's key.
    // Kept so that a sync reads a feed's document only for articles new to it.
    std::string local_feed;
    std::uint64_t item = 0;
};

struct server_state {
    std::string server;
    std::string user;
    std::int64_t max_id = 0;
    // When the server's marks were last compared with the articles kept (seconds since 1970).
    std::int64_t read_checked = 0;
    std::map<std::int64_t, article> articles;
};

struct queued_mark {
    std::int64_t id;
    bool read;
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

server_state load_state(const std::string& bytes) {
    server_state state;
    const nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
    if (!json.is_object())
        return state;
    state.server = json.value("server", "");
    state.user = json.value("user", "");
    state.max_id = json.value("max_id", std::int64_t{0});
    state.read_checked = json.value("read_checked", std::int64_t{0});
    const auto list = json.find("articles");
    if (list == json.end() || !list->is_array())
        return state;
    for (const auto& row : *list) {
        if (!row.is_array() || row.size() != 7 || !row[0].is_number_integer())
            continue;
        article each;
        each.feed = row[1].get<std::int64_t>();
        each.unread = row[2].get<int>() != 0;
        each.agreed = row[3].get<int>();
        each.link = row[4].get<std::string>();
        each.title = row[5].get<std::string>();
        each.updated = row[6].get<std::int64_t>();
        state.articles[row[0].get<std::int64_t>()] = std::move(each);
    }
    // The matches by feed: {"reading key": [[article id, item key], ...]}.
    const auto matches = json.find("matches");
    if (matches == json.end() || !matches->is_object())
        return state;
    for (const auto& [feed, pairs] : matches->items()) {
        if (!pairs.is_array())
            continue;
        for (const auto& pair : pairs) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
                !pair[1].is_number_unsigned())
                continue;
            const auto found = state.articles.find(pair[0].get<std::int64_t>());
            if (found == state.articles.end())
                continue;
            found->second.local_feed = feed;
            found->second.item = pair[1].get<std::uint64_t>();
        }
    }
    return state;
}

std::string state_bytes(const server_state& state) {
    nlohmann::json rows = nlohmann::json::array();
    std::map<std::string, nlohmann::json> matches;
    for (const auto& [id, each] : state.articles) {
        rows.push_back(
            {id, each.feed, each.unread ? 1 : 0, each.agreed, each.link, each.title, each.updated});
        if (!each.local_feed.empty())
            matches[each.local_feed].push_back({id, each.item});
    }
    const nlohmann::json json = {
        {"server", state.server},      {"user", state.user},
        {"max_id", state.max_id},      {"read_checked", state.read_checked},
        {"articles", std::move(rows)}, {"matches", std::move(matches)}};
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<queued_mark> load_queue(const std::string& bytes) {
    std::vector<queued_mark> queue;
    std::istringstream lines(bytes);
    std::string word;
    std::int64_t id = 0;
    while (lines >> word >> id)
        if (word == "read" || word == "unread")
            queue.push_back({id, word == "read"});
    return queue;
}

std::string queue_bytes(const std::vector<queued_mark>& queue) {
    std::string text;
    for (const queued_mark& mark : queue)
        text += (mark.read ? "read " : "unread ") + std::to_string(mark.id) + "\n";
    return text;
}

// A file of the program directory written only when its bytes change: a sync that changed
// nothing writes nothing.
class kept_file {
public:
    explicit kept_file(std::string path) : path_(std::move(path)), bytes_(read_all(path_)) {}
    const std::string& bytes() const { return bytes_; }
    bool save(std::string bytes) {
        if (bytes == bytes_)
            return true;
        if (!replace_file(path_, bytes))
            return false;
        bytes_ = std::move(bytes);
        return true;
    }

private:
    std::string path_;
    std::string bytes_;
};

// A later mark of the same article replaces the earlier one, at the end.
void enqueue(std::vector<queued_mark>& queue, std::int64_t id, bool read) {
    std::erase_if(queue, [&](const queued_mark& mark) { return mark.id == id; });
    queue.push_back({id, read});
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The moment as the key of title-and-date matching: seconds since 1970.
std::int64_t seconds_key(date_time local) {
    const date_time epoch = local_date_time(std::chrono::system_clock::from_time_t(0));
    return std::llround((local - epoch) * 86400.0);
}

// A local document's items by what the server can match them on.
struct item_index {
    std::unordered_map<std::string, std::uint64_t> by_link;
    std::map<std::pair<std::string, std::int64_t>, std::uint64_t> by_title_date;
};

item_index index_document(const std::string& path) {
    item_index index;
    channel_t channel;
    if (!channel.parse_file(path))
        return index;
    channel.convert_channel(channel.encoding, false);
    channel.decode_channel_entities();
    for (const item_t& item : channel.items) {
        const std::uint64_t key = identity_key(item.id);
        if (!item.link.empty())
            index.by_link.emplace(item.link, key);
        const date_parser date(item.date);
        if (!item.date.empty() && date.parsed())
            index.by_title_date.emplace(
                std::make_pair(text_to_utf8(item.title), seconds_key(date.value())), key);
    }
    return index;
}

// Where each matched article stands in the read marks.
struct local_item {
    const std::string* feed;
    std::uint64_t key;
};

class matcher {
public:
    matcher(const std::vector<local_feed>& feeds) : feeds_(feeds) {
        for (size_t i = 0; i < feeds.size(); ++i) {
            by_address_.emplace(comparable_address(feeds[i].address), i);
            by_key_.emplace(feeds[i].reading_key, i);
        }
    }

    // The server's feed ids matched with the list's feeds.
    void learn_feeds(const std::vector<server_feed>& server_feeds) {
        for (const server_feed& feed : server_feeds) {
            const auto found = by_address_.find(comparable_address(feed.address));
            if (found != by_address_.end())
                local_of_server_[feed.id] = found->second;
        }
    }
    // From the articles already seen: a feed's matched articles show which local feed it is.
    void learn_feeds(const server_state& state) {
        if (!local_of_server_.empty())
            return;
        std::set<std::int64_t> unsure; // a server feed with agreed articles matched nowhere
        for (const auto& [id, each] : state.articles) {
            if (each.agreed < 0 || local_of_server_.contains(each.feed))
                continue;
            if (const auto found = by_key_.find(each.local_feed); found != by_key_.end())
                local_of_server_[each.feed] = found->second;
            else
                unsure.insert(each.feed);
        }
        // A few of the newest articles per remaining server feed, those the documents most
        // likely hold: a feed none of them matches is left unmatched rather than tried
        // against every feed article by article.
        std::map<std::int64_t, int> tried;
        for (auto row = state.articles.rbegin(); row != state.articles.rend(); ++row) {
            const article& each = row->second;
            if (each.link.empty() || !unsure.contains(each.feed) || tried[each.feed] >= 5 ||
                local_of_server_.contains(each.feed))
                continue;
            ++tried[each.feed];
            for (size_t i = 0; i < feeds_.size(); ++i)
                if (index(i).by_link.contains(each.link)) {
                    local_of_server_[each.feed] = i;
                    break;
                }
        }
    }

    // The article's item: the one it was matched with before while that is still the feed's,
    // else found in the feed's document (and kept for the next time).
    std::optional<local_item> find(article& each) {
        const auto feed = local_of_server_.find(each.feed);
        if (feed == local_of_server_.end())
            return std::nullopt;
        const std::string* name = &feeds_[feed->second].reading_key;
        if (!each.local_feed.empty() && each.local_feed == *name)
            return local_item{name, each.item};
        const item_index& items = index(feed->second);
        std::optional<std::uint64_t> key;
        if (!each.link.empty())
            if (const auto found = items.by_link.find(each.link); found != items.by_link.end())
                key = found->second;
        if (!key) {
            const std::int64_t when =
                seconds_key(local_date_time(std::chrono::system_clock::from_time_t(each.updated)));
            if (const auto found = items.by_title_date.find({each.title, when});
                found != items.by_title_date.end())
                key = found->second;
        }
        if (!key)
            return std::nullopt;
        each.local_feed = *name;
        each.item = *key;
        return local_item{name, *key};
    }

private:
    const item_index& index(size_t feed) {
        auto found = indexes_.find(feed);
        if (found == indexes_.end())
            found = indexes_.emplace(feed, index_document(feeds_[feed].document_path)).first;
        return found->second;
    }

    const std::vector<local_feed>& feeds_;
    std::unordered_map<std::string, size_t> by_address_;
    std::unordered_map<std::string, size_t> by_key_;
    std::map<std::int64_t, size_t> local_of_server_;
    std::map<size_t, item_index> indexes_;
};

// The local mark: read, unread, or nullopt when the store does not know the item.
std::optional<bool> local_read(const read_state& store, const local_item& item) {
    switch (store.mark(*item.feed, item.key)) {
    case item_mark::unknown:
        return std::nullopt;
    case item_mark::read:
        return true;
    default:
        return false;
    }
}

void check_saved(bool saved) {
    if (!saved)
        throw sync_error(tr_utf8(
            text_id("sync", "Не удалось записать состояние синхронизации в каталог программы.")));
}

// The sync's files in the program directory, as last read or written.
class files {
public:
    explicit files(const std::string& dir)
        : state_file(dir + state_file_name), queue_file(dir + queue_file_name) {}
    server_state load_state() const { return sync::load_state(state_file.bytes()); }
    std::vector<queued_mark> load_queue() const { return sync::load_queue(queue_file.bytes()); }
    bool save_queue(const std::vector<queued_mark>& queue) {
        return queue_file.save(queue_bytes(queue));
    }
    // The queue first, and the state only when the queue was written: a crash between the
    // two writes queues a mark twice, never loses it.
    bool save(const server_state& state, const std::vector<queued_mark>& queue) {
        return save_queue(queue) && state_file.save(state_bytes(state));
    }

private:
    kept_file state_file;
    kept_file queue_file;
};

// The state belongs to one account; another one starts afresh.
void take_account(server_state& state, std::vector<queued_mark>& queue, const account& user) {
    const std::string server = api_address(user.address);
    if (state.server == server && state.user == user.user)
        return;
    state = server_state();
    state.server = server;
    state.user = user.user;
    queue.clear();
}

int queue_changes(server_state& state, std::vector<queued_mark>& queue, matcher& match,
                  const read_state& store) {
    match.learn_feeds(state);
    for (auto& [id, each] : state.articles) {
        if (each.agreed < 0)
            continue;
        const auto item = match.find(each);
        if (!item)
            continue;
        const auto read = local_read(store, *item);
        if (read && *read != (each.agreed == 1)) {
            enqueue(queue, id, *read);
            each.agreed = *read ? 1 : 0;
        }
    }
    return static_cast<int>(queue.size());
}

// Sends the queue in order, a run of equal marks at a time; what was sent leaves the queue.
int send_queue(ttrss_client& client, server_state& state, std::vector<queued_mark>& queue,
               files& saved) {
    int sent = 0;
    while (!queue.empty()) {
        const bool read = queue.front().read;
        std::vector<std::int64_t> ids;
        size_t run = 0;
        while (run < queue.size() && queue[run].read == read && ids.size() < 500)
            ids.push_back(queue[run++].id);
        client.set_unread(ids, !read);
        for (std::int64_t id : ids)
            if (auto found = state.articles.find(id); found != state.articles.end())
                found->second.unread = !read;
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(run));
        check_saved(saved.save_queue(queue));
        sent += static_cast<int>(ids.size());
    }
    return sent;
}

void keep_headlines(server_state& state, const std::vector<headline>& page) {
    for (const headline& each : page) {
        article& kept = state.articles[each.id];
        kept.feed = each.feed;
        kept.unread = each.unread;
        kept.link = each.link;
        kept.title = each.title;
        kept.updated = each.updated;
        state.max_id = std::max(state.max_id, each.id);
    }
}

// Every article of a feed's view. The API pages by position only, in an order of its own
// where articles of the same date may change places from one query to the next; by title
// such ties are rare. The pages overlap: when the start of a page is not the end of the one
// before, articles moved between the two queries and the view is read once more. Articles
// are kept by id, so one read twice does no harm.
std::vector<headline> all_pages(ttrss_client& client, std::int64_t feed, view_mode mode,
                                std::int64_t since_id) {
    constexpr int page_size = ttrss_client::headlines_page;
    constexpr int overlap = 20;
    std::map<std::int64_t, headline> seen;
    for (int pass = 0; pass < 3; ++pass) {
        bool steady = true;
        std::set<std::int64_t> tail;
        for (int skip = 0;; skip += page_size - overlap) {
            std::vector<headline> page =
                client.headlines(feed, mode, since_id, skip, page_size, "title");
            if (skip > 0) {
                std::set<std::int64_t> head;
                for (size_t i = 0; i < page.size() && i < size_t{overlap}; ++i)
                    head.insert(page[i].id);
                steady = steady && head == tail;
            }
            tail.clear();
            for (size_t i = page.size() > size_t{overlap} ? page.size() - overlap : 0;
                 i < page.size(); ++i)
                tail.insert(page[i].id);
            const bool more = page.size() >= static_cast<size_t>(page_size);
            for (headline& each : page)
                seen[each.id] = std::move(each);
            if (!more)
                break;
        }
        if (steady)
            break;
    }
    std::vector<headline> out;
    out.reserve(seen.size());
    for (auto& [id, each] : seen)
        out.push_back(std::move(each));
    return out;
}

// Runs the calls at once, the first on `client` and each other one on a session of its own;
// the first failure is thrown once all have ended.
void at_once(ttrss_client& client, const std::vector<std::function<void(ttrss_client&)>>& calls) {
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto guarded = [&](const std::function<void(ttrss_client&)>& call, ttrss_client& own) {
        try {
            call(own);
        } catch (...) {
            std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::unique_ptr<ttrss_client>> twins;
    std::vector<std::thread> threads;
    for (size_t i = 1; i < calls.size(); ++i) {
        twins.push_back(client.twin());
        threads.emplace_back(guarded, std::cref(calls[i]), std::ref(*twins.back()));
    }
    if (!calls.empty())
        guarded(calls[0], client);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The feeds' pages fetched over `connections` sessions at once.
std::vector<std::vector<headline>> fetch_feeds(ttrss_client& client,
                                               const std::vector<std::int64_t>& feeds,
                                               view_mode mode, std::int64_t since_id,
                                               int connections) {
    std::vector<std::vector<headline>> pages(feeds.size());
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&](ttrss_client& own) {
        for (size_t i; (i = next++) < feeds.size();) {
            try {
                pages[i] = all_pages(own, feeds[i], mode, since_id);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failure_lock);
                if (!failure)
                    failure = std::current_exception();
                next = feeds.size();
            }
        }
    };
    std::vector<std::unique_ptr<ttrss_client>> twins;
    std::vector<std::thread> threads;
    const size_t extra = feeds.size() < 8 ? 0 : static_cast<size_t>(std::max(0, connections - 1));
    for (size_t i = 0; i < extra; ++i) {
        twins.push_back(client.twin());
        threads.emplace_back(work, std::ref(*twins.back()));
    }
    work(client);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    return pages;
}

// Feeds deleted from the list, by address as typed: unsubscribe on the server, or keep there
// without adding back. One writer at a time in the program: the window notes deletions while
// a sync may be running.
std::mutex deleted_lock;

struct deleted_feed {
    std::string address;
    bool unsubscribe = false;
};

std::vector<deleted_feed> load_deleted(const std::string& path) {
    std::vector<deleted_feed> out;
    std::istringstream lines(read_all(path));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || space + 1 >= line.size())
            continue;
        const std::string word = line.substr(0, space);
        if (word == "unsubscribe" || word == "keep")
            out.push_back({line.substr(space + 1), word == "unsubscribe"});
    }
    return out;
}

bool save_deleted(const std::string& path, const std::vector<deleted_feed>& feeds) {
    std::string text;
    for (const deleted_feed& feed : feeds)
        text += (feed.unsubscribe ? "unsubscribe " : "keep ") + feed.address + "\n";
    return replace_file(path, text);
}

// The server's feeds the user deleted from the list: unsubscribed when they said so, left out
// of the feeds to add either way. Notes of feeds no longer on the server, or back in the
// list, are dropped. Returns how many were unsubscribed.
int settle_deleted(ttrss_client& client, const std::string& path,
                   std::vector<server_feed>& server_feeds, const std::set<std::string>& local) {
    std::lock_guard<std::mutex> hold(deleted_lock);
    std::vector<deleted_feed> notes = load_deleted(path);
    if (notes.empty())
        return 0;
    int unsubscribed = 0;
    std::vector<deleted_feed> kept;
    for (const deleted_feed& note : notes) {
        const std::string address = comparable_address(note.address);
        if (local.contains(address))
            continue;
        const auto found =
            std::find_if(server_feeds.begin(), server_feeds.end(), [&](const server_feed& feed) {
                return comparable_address(feed.address) == address;
            });
        if (found == server_feeds.end())
            continue;
        if (note.unsubscribe) {
            client.unsubscribe(found->id);
            server_feeds.erase(found);
            ++unsubscribed;
        } else {
            kept.push_back(note);
        }
    }
    check_saved(save_deleted(path, kept));
    return unsubscribed;
}

std::set<std::string> kept_deleted(const std::string& path) {
    std::lock_guard<std::mutex> hold(deleted_lock);
    std::set<std::string> out;
    for (const deleted_feed& note : load_deleted(path))
        out.insert(comparable_address(note.address));
    return out;
}

} // namespace

bool note_deleted_feed(const std::string& program_dir, const std::string& address,
                       bool unsubscribe) {
    std::lock_guard<std::mutex> hold(deleted_lock);
    const std::string path = program_dir + deleted_file_name;
    std::vector<deleted_feed> notes = load_deleted(path);
    const std::string key = comparable_address(address);
    std::erase_if(
        notes, [&](const deleted_feed& note) { return comparable_address(note.address) == key; });
    notes.push_back({address, unsubscribe});
    return save_deleted(path, notes);
}

std::string comparable_address(std::string_view address) {
    std::string text(address);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    const size_t scheme_end = text.find("://");
    const size_t host_start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
    size_t host_end = text.find_first_of("/?#", host_start);
    if (host_end == std::string::npos)
        host_end = text.size();
    std::string host = lower(text.substr(host_start, host_end - host_start));
    if (const size_t colon = host.rfind(':');
        colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host.resize(colon);
    std::string rest = text.substr(host_end);
    while (rest.ends_with("/"))
        rest.pop_back();
    return lower(text.substr(0, host_start)) + host + rest;
}

sync_result check_account(const account& user, long timeout_ms) {
    sync_result result;
    if (password_in_clear(user.address))
        result.warning =
            tr_utf8(text_id("sync", "Пароль передаётся по сети незашифрованным (http)."));
    try {
        ttrss_client client(user.address, timeout_ms);
        result.api_level = client.login(user.user, user.password);
        result.server_feeds = static_cast<int>(client.feeds().size());
        client.logout();
        result.ok = true;
    } catch (const sync_error& error) {
        result.reason = error.what();
    }
    return result;
}

synchronizer::synchronizer(std::string program_dir, read_state& store)
    : dir_(std::move(program_dir)), store_(store) {}

int synchronizer::queue_local_marks(const account& user, const std::vector<local_feed>& feeds) {
    files saved(dir_);
    server_state state = saved.load_state();
    std::vector<queued_mark> queue = saved.load_queue();
    take_account(state, queue, user);
    matcher match(feeds);
    const int waiting = queue_changes(state, queue, match, store_);
    return saved.save(state, queue) ? waiting : -1;
}

sync_result synchronizer::run(const account& user, const std::vector<local_feed>& feeds,
                              const progress_function& progress) {
    sync_result result;
    auto say = [&](const std::string& text) {
        if (progress)
            progress(text);
    };
    if (password_in_clear(user.address))
        result.warning =
            tr_utf8(text_id("sync", "Пароль передаётся по сети незашифрованным (http)."));
    files saved(dir_);
    server_state state = saved.load_state();
    std::vector<queued_mark> queue = saved.load_queue();
    take_account(state, queue, user);
    matcher match(feeds);
    try {
        queue_changes(state, queue, match, store_);
        check_saved(saved.save(state, queue));
        if (user.address.empty())
            throw sync_error(tr_utf8(text_id("sync", "Не указан адрес сервера.")));

        const int parallel =
            on_loopback(user.address) ? std::max(connections, loopback_connections) : connections;
        say(tr_utf8(text_id("sync", "Синхронизация: вход на сервер")));
        ttrss_client client(user.address, timeout_ms);
        client.cancel = cancel;
        result.api_level = client.login(user.user, user.password);

        // The feeds with their unread counts, the articles new since the last sync and those
        // read on the server in the last day, asked at once. The last day's reading holds
        // every article read on the server since the last sync when that was less than 20
        // hours ago; after a longer pause every feed's unread articles are read whole below.
        say(tr_utf8(text_id("sync", "Синхронизация: каналы")));
        const bool first = state.articles.empty();
        const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        const bool recent = now >= state.read_checked && now - state.read_checked < 20 * 3600;
        std::vector<server_feed> server_feeds;
        std::vector<headline> fresh, recently_read;
        std::vector<std::function<void(ttrss_client&)>> calls = {
            [&](ttrss_client& own) { server_feeds = own.feeds(); },
            [&](ttrss_client& own) {
                fresh = own.headlines(-4, view_mode::all, state.max_id, 0,
                                      ttrss_client::headlines_page);
            }};
        if (!first && recent)
            calls.push_back(
                [&](ttrss_client& own) { recently_read = all_pages(own, -6, view_mode::all, 0); });
        at_once(client, calls);

        // Categories only for the feeds that go into or come from a folder.
        std::optional<std::vector<server_category>> categories;
        auto category_list = [&]() -> const std::vector<server_category>& {
            if (!categories)
                categories = client.categories();
            return *categories;
        };
        std::set<std::string> on_server;
        for (const server_feed& feed : server_feeds)
            on_server.insert(comparable_address(feed.address));
        std::set<std::string> local;
        for (const local_feed& feed : feeds) {
            const std::string address = comparable_address(feed.address);
            local.insert(address);
            if (on_server.contains(address))
                continue;
            std::int64_t category = 0;
            for (const server_category& each : category_list())
                if (each.title == feed.folder) {
                    category = each.id;
                    break;
                }
            const int code = client.subscribe(feed.address, category);
            if (code == 0 || code == 1) {
                ++result.feeds_subscribed;
                on_server.insert(address);
            }
        }
        if (result.feeds_subscribed)
            server_feeds = client.feeds();
        const std::string deleted_path = dir_ + deleted_file_name;
        result.feeds_unsubscribed = settle_deleted(client, deleted_path, server_feeds, local);
        for (const std::string& address : kept_deleted(deleted_path))
            local.insert(address);
        for (const server_feed& feed : server_feeds)
            if (local.insert(comparable_address(feed.address)).second) {
                std::string folder;
                if (feed.category)
                    for (const server_category& each : category_list())
                        if (each.id == feed.category)
                            folder = each.title;
                result.feeds_to_add.push_back({feed.address, feed.title, folder});
            }
        result.server_feeds = static_cast<int>(server_feeds.size());
        match.learn_feeds(server_feeds);

        say(tr_utf8(text_id("sync", "Синхронизация: новые статьи")));
        if (fresh.size() >= static_cast<size_t>(ttrss_client::headlines_page)) {
            // Many new articles: feed by feed, as the pages of one long list could shift
            // while they are read. The longest feeds first, so that the sessions end together.
            std::vector<server_feed> by_size = server_feeds;
            std::stable_sort(
                by_size.begin(), by_size.end(),
                [](const server_feed& a, const server_feed& b) { return a.unread > b.unread; });
            std::vector<std::int64_t> ids;
            for (const server_feed& feed : by_size)
                ids.push_back(feed.id);
            const std::int64_t since = state.max_id;
            for (const auto& page : fetch_feeds(client, ids, view_mode::all, since, parallel))
                keep_headlines(state, page);
        } else {
            keep_headlines(state, fresh);
        }

        // Marks changed on the server. With the articles read there since the last sync
        // taken, a feed's unread count differs from the articles kept only when some were
        // made unread (or removed): those feeds' unread articles are read whole. Counts alone
        // would miss one article read and another made unread in the same feed. The counts
        // are the server's before this sync's marks arrive there, so they are compared before
        // the queue is sent.
        for (const headline& each : recently_read)
            if (auto found = state.articles.find(each.id);
                found != state.articles.end() && !each.unread)
                found->second.unread = false;
        std::map<std::int64_t, int> kept_unread;
        for (const auto& [id, each] : state.articles)
            kept_unread[each.feed] += each.unread ? 1 : 0;
        std::vector<std::int64_t> changed;
        for (const server_feed& feed : server_feeds)
            if (kept_unread[feed.id] != feed.unread ||
                (!first && !recent && kept_unread[feed.id] > 0))
                changed.push_back(feed.id);

        if (!queue.empty()) {
            say(tr_utf8(text_id("sync", "Синхронизация: отметки программы")));
            result.marks_sent += send_queue(client, state, queue, saved);
        }
        if (!changed.empty()) {
            say(tr_utf8(text_id("sync", "Синхронизация: отметки сервера")));
            const auto pages = fetch_feeds(client, changed, view_mode::unread, 0, parallel);
            std::map<std::int64_t, std::set<std::int64_t>> unread_of;
            for (size_t i = 0; i < changed.size(); ++i) {
                std::set<std::int64_t>& unread = unread_of[changed[i]]; // also when none
                for (const headline& each : pages[i])
                    unread.insert(each.id);
            }
            for (auto& [id, each] : state.articles)
                if (const auto found = unread_of.find(each.feed); found != unread_of.end())
                    each.unread = found->second.contains(id);
        }

        // Both sides' marks together: articles new to the sync, or changed on the server.
        for (auto& [id, each] : state.articles) {
            const bool server_read = !each.unread;
            if (each.agreed >= 0 && server_read == (each.agreed == 1))
                continue;
            const auto item = match.find(each);
            if (!item)
                continue;
            const auto read = local_read(store_, *item);
            if (!read)
                continue;
            if (each.agreed < 0) {
                const bool agreed = *read || server_read;
                if (agreed && !server_read)
                    enqueue(queue, id, true);
                if (agreed && !*read && store_.set_read(*item->feed, item->key, true)) {
                    ++result.marks_taken;
                    result.taken.push_back({*item->feed, item->key, true});
                }
                each.agreed = agreed ? 1 : 0;
            } else {
                if (store_.set_read(*item->feed, item->key, server_read)) {
                    ++result.marks_taken;
                    result.taken.push_back({*item->feed, item->key, server_read});
                }
                each.agreed = server_read ? 1 : 0;
            }
        }
        if (!queue.empty()) {
            check_saved(saved.save_queue(queue));
            result.marks_sent += send_queue(client, state, queue, saved);
        }
        // Kept a while unchanged, so that a sync that changed nothing writes nothing; an
        // older time only makes the next sync read more.
        if (now < state.read_checked || now - state.read_checked >= 30 * 60)
            state.read_checked = now;
        check_saved(saved.save(state, queue));
        client.logout();
        result.ok = true;
        say(tr_utf8(text_id("sync", "Синхронизация завершена")));
    } catch (const sync_error& error) {
        result.reason = error.what();
        saved.save(state, queue);
    }
    result.marks_waiting = static_cast<int>(queue.size());
    return result;
}

std::vector<local_feed> local_feeds(const platform::tree_view& tree, const feed_paths& paths) {
    std::vector<local_feed> out;
    tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (!record || is_folder(*record))
            return;
        local_feed feed;
        feed.address = text_to_utf8(decode_entities(record->xmlUrl.value()));
        const platform::tree_node* top = &node;
        while (top->parent())
            top = top->parent();
        if (top != &node)
            if (const feed_t* folder = record_of(*top))
                feed.folder = text_to_utf8(decode_entities(folder->title.value()));
        feed.reading_key = reading_key(*record);
        feed.document_path = paths.document_path(*record);
        out.push_back(std::move(feed));
    });
    return out;
}

std::vector<platform::tree_node*> add_feeds(platform::tree_view& tree,
                                            const std::vector<new_feed>& feeds) {
    std::vector<platform::tree_node*> added;
    for (const new_feed& feed : feeds) {
        platform::tree_node* parent = nullptr;
        if (!feed.folder.empty()) {
            const std::string title = escape_xml(text_from_utf8(feed.folder));
            for (size_t i = 0; i < tree.top_count() && !parent; ++i) {
                platform::tree_node* top = tree.top(i);
                const feed_t* record = record_of(*top);
                if (record && is_folder(*record) && record->title.value() == title)
                    parent = top;
            }
            if (!parent) {
                auto folder = std::make_unique<feed_t>();
                folder->title = title;
                feed_t& made = *folder;
                parent = &tree.add(nullptr, node_caption(made, false), std::move(folder));
                apply_image(*parent);
            }
        }
        auto record = std::make_unique<feed_t>();
        record->title = escape_xml(text_from_utf8(feed.title.empty() ? feed.address : feed.title));
        record->xmlUrl = escape_xml(text_from_utf8(feed.address));
        record->state = std::string("active");
        record->count = std::string("0");
        record->countUpdated = std::string("0");
        record->dateModified = std::string("01.01.1950 00:00:00");
        record->datePrevious = std::string("01.01.1950 00:00:00");
        feed_t& made = *record;
        platform::tree_node& node = tree.add(parent, node_caption(made, false), std::move(record));
        apply_image(node);
        settle_file_name(node);
        added.push_back(&node);
    }
    return added;
}

} // namespace orvik::sync
