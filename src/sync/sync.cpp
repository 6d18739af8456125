#include "sync/sync.h"

#include "content/channel.h"
#include "content/character_references.h"
#include "content/charset_detector.h"
#include "content/date_parser.h"
#include "core/files.h"
#include "reading/reading_marks.h"
#include "sync/sync_files.h"
#include "sync/ttrss_client.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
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
        throw sync_error("Не удалось записать состояние синхронизации в каталог программы.");
}

// Why the account cannot be used as given, in words that quote none of it.
std::optional<std::string> account_problem(const account& user) {
    if (!is_utf8(user.address))
        return "Адрес сервера записан не в UTF-8; введите его заново.";
    if (!is_utf8(user.user))
        return "Имя пользователя записано не в UTF-8; введите его заново.";
    if (!is_utf8(user.password))
        return "Пароль записан не в UTF-8; введите его заново.";
    if (user.address.empty())
        return "Не указан адрес сервера.";
    return std::nullopt;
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

// Sends the pending marks in order, a run of equal marks at a time; what was sent waits to
// be seen applied. Progress is noted as a count, the queue rewritten once at the end.
int send_queue(ttrss_client& client, server_state& state, sync_files& saved) {
    std::vector<queued_mark>& queue = saved.queue.pending;
    check_saved(saved.save_queue());
    size_t done = 0;
    auto settle = [&] {
        saved.queue.sent.insert(saved.queue.sent.end(), queue.begin(),
                                queue.begin() + static_cast<std::ptrdiff_t>(done));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(done));
    };
    try {
        while (done < queue.size()) {
            const bool read = queue[done].read;
            std::vector<std::int64_t> ids;
            size_t run = done;
            while (run < queue.size() && queue[run].read == read && ids.size() < 500)
                ids.push_back(queue[run++].id);
            client.set_unread(ids, !read);
            for (std::int64_t id : ids)
                if (auto found = state.articles.find(id); found != state.articles.end())
                    found->second.unread = !read;
            done = run;
            check_saved(saved.note_sent(done));
        }
    } catch (...) {
        settle();
        throw;
    }
    settle();
    check_saved(saved.save_queue());
    return static_cast<int>(done);
}

void keep_headlines(server_state& state, const std::vector<headline>& page) {
    for (const headline& each : page) {
        article& kept = state.articles[each.id];
        kept.feed = each.feed;
        kept.unread = each.unread;
        kept.link = each.link;
        kept.title = each.title;
        kept.updated = each.updated;
    }
}

std::int64_t largest_id(const std::vector<headline>& page, std::int64_t from) {
    for (const headline& each : page)
        from = std::max(from, each.id);
    return from;
}

// How far one walk over a view's pages may go.
struct walk_bounds {
    size_t articles;
    std::chrono::steady_clock::time_point until;
};

struct walk {
    std::vector<headline> articles;
    bool whole = true; // false: a bound ended it before the view did
};

// Every article of a feed's view. The API pages by position only, in an order of its own
// where articles of the same date may change places from one query to the next; by title
// such ties are rare. The pages overlap: when the start of a page is not the end of the one
// before, articles moved between the two queries and the view is read once more. Articles
// are kept by id, so one read twice does no harm. A page that brings no article new to the
// walk ends it, as do the bounds: a server may repeat its pages or never end them.
walk all_pages(ttrss_client& client, std::int64_t feed, view_mode mode, std::int64_t since_id,
               const walk_bounds& bounds) {
    constexpr int page_size = ttrss_client::headlines_page;
    constexpr int overlap = 20;
    std::map<std::int64_t, headline> seen;
    walk out;
    for (int pass = 0; pass < 3 && out.whole; ++pass) {
        bool steady = true;
        std::set<std::int64_t> tail, in_pass;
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
            bool progress = false;
            for (const headline& each : page)
                progress = in_pass.insert(each.id).second || progress;
            const bool more = page.size() >= static_cast<size_t>(page_size);
            for (headline& each : page)
                seen[each.id] = std::move(each);
            if (!more)
                break;
            if (!progress) {
                steady = true; // the same page again: the server's view ends here
                break;
            }
            if (seen.size() >= bounds.articles ||
                std::chrono::steady_clock::now() >= bounds.until) {
                out.whole = false;
                break;
            }
        }
        if (steady)
            break;
    }
    out.articles.reserve(seen.size());
    for (auto& [id, each] : seen)
        out.articles.push_back(std::move(each));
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

// A feed's walk: its articles, or why it failed.
struct feed_walk {
    std::optional<std::vector<headline>> articles;
    std::string failure;
};

// The feeds' pages fetched over `connections` sessions at once. A feed the server answers
// with an error of its own, or whose pages a bound ended, fails alone; a server that stops
// answering fails them all.
std::vector<feed_walk> fetch_feeds(ttrss_client& client, const std::vector<std::int64_t>& feeds,
                                   view_mode mode, std::int64_t since_id, int connections,
                                   const walk_bounds& bounds) {
    std::vector<feed_walk> walks(feeds.size());
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&](ttrss_client& own) {
        for (size_t i; (i = next++) < feeds.size();) {
            try {
                walk pages = all_pages(own, feeds[i], mode, since_id, bounds);
                if (pages.whole)
                    walks[i].articles = std::move(pages.articles);
                else
                    walks[i].failure = "сервер отдаёт статьи без конца";
            } catch (const sync_error& error) {
                if (error.answered()) {
                    walks[i].failure = error.what();
                    continue;
                }
                std::lock_guard<std::mutex> hold(failure_lock);
                if (!failure)
                    failure = std::current_exception();
                next = feeds.size();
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
    return walks;
}

// Notes of the user about feeds, one "<word> <address>" a line: the feeds deleted from the
// list (unsubscribe on the server, or keep there without adding back), and the answers about
// feeds the server dropped (keep here only, or subscribe again). One writer at a time in the
// program: the window notes while a sync may be running.
std::mutex notes_lock;

struct feed_note {
    std::string word;
    std::string address;
};

std::vector<feed_note> load_notes(const std::string& path) {
    std::vector<feed_note> out;
    std::istringstream lines(read_state_file(path, largest_queue_file).bytes);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || space + 1 >= line.size())
            continue;
        out.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    return out;
}

bool save_notes(const std::string& path, const std::vector<feed_note>& notes) {
    std::string text;
    for (const feed_note& note : notes)
        text += note.word + " " + note.address + "\n";
    return replace_file(path, text);
}

bool note_feed(const std::string& path, const std::string& address, const std::string& word) {
    std::lock_guard<std::mutex> hold(notes_lock);
    std::vector<feed_note> notes = load_notes(path);
    const std::string key = comparable_address(address);
    std::erase_if(notes,
                  [&](const feed_note& note) { return comparable_address(note.address) == key; });
    if (!word.empty())
        notes.push_back({word, address});
    return save_notes(path, notes);
}

// The server's feeds the user deleted from the list: unsubscribed when they said so, left out
// of the feeds to add either way. Notes of feeds no longer on the server, or back in the
// list, are dropped. Returns how many were unsubscribed.
int settle_deleted(ttrss_client& client, const std::string& path,
                   std::vector<server_feed>& server_feeds, const std::set<std::string>& local,
                   std::vector<std::string>& failures) {
    std::lock_guard<std::mutex> hold(notes_lock);
    std::vector<feed_note> notes = load_notes(path);
    if (notes.empty())
        return 0;
    std::map<std::string, size_t> by_address;
    for (size_t i = 0; i < server_feeds.size(); ++i)
        by_address.emplace(comparable_address(server_feeds[i].address), i);
    int unsubscribed = 0;
    std::set<size_t> gone;
    std::vector<feed_note> kept;
    for (const feed_note& note : notes) {
        const std::string address = comparable_address(note.address);
        const auto found = by_address.find(address);
        if (local.contains(address) || found == by_address.end())
            continue;
        if (note.word == "unsubscribe") {
            try {
                client.unsubscribe(server_feeds[found->second].id);
                gone.insert(found->second);
                ++unsubscribed;
            } catch (const sync_error& error) {
                if (!error.answered())
                    throw;
                failures.push_back("канал " + printable(note.address) +
                                   " не отписан: " + error.what());
                kept.push_back(note);
            }
        } else if (note.word == "keep") {
            kept.push_back(note);
        }
    }
    for (auto index = gone.rbegin(); index != gone.rend(); ++index)
        server_feeds.erase(server_feeds.begin() + static_cast<std::ptrdiff_t>(*index));
    check_saved(save_notes(path, kept));
    return unsubscribed;
}

std::map<std::string, std::string> notes_by_address(const std::string& path) {
    std::lock_guard<std::mutex> hold(notes_lock);
    std::map<std::string, std::string> out;
    for (const feed_note& note : load_notes(path))
        out[comparable_address(note.address)] = note.word;
    return out;
}

std::int64_t seconds_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool note_deleted_feed(const std::string& program_dir, const std::string& address,
                       bool unsubscribe) {
    return note_feed(program_dir + deleted_file_name, address,
                     unsubscribe ? "unsubscribe" : "keep");
}

bool answer_dropped_feed(const std::string& program_dir, const std::string& address,
                         dropped_answer answer) {
    const char* word = answer == dropped_answer::keep_here_only    ? "local"
                       : answer == dropped_answer::subscribe_again ? "resubscribe"
                                                                   : "";
    return note_feed(program_dir + dropped_file_name, address, word);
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
    if (const auto problem = account_problem(user)) {
        result.reason = *problem;
        return result;
    }
    if (password_in_clear(user.address))
        result.warning = "Пароль передаётся по сети незашифрованным (http).";
    try {
        ttrss_client client(user.address, timeout_ms);
        result.api_level = client.login(user.user, user.password);
        result.server_feeds = static_cast<int>(client.feeds().size());
        client.logout();
        result.ok = true;
    } catch (const std::exception& error) {
        result.reason = error.what();
    }
    return result;
}

synchronizer::synchronizer(std::string program_dir, read_state& store)
    : dir_(std::move(program_dir)), store_(store) {}

int synchronizer::queue_local_marks(const account& user, const std::vector<local_feed>& feeds) {
    try {
        sync_files saved(dir_);
        const std::string server = api_address(user.address);
        const bool fresh = saved.state.server.empty() && saved.state.articles.empty();
        if (!saved.blocked.empty() || saved.queue_lost || !saved.queue_is_of(server, user.user) ||
            (!fresh && (saved.state.server != server || saved.state.user != user.user)))
            return -1; // another account's, or unreadable: the next sync sorts it out
        if (fresh)
            return static_cast<int>(saved.queue.pending.size());
        matcher match(feeds);
        const int waiting = queue_changes(saved.state, saved.queue.pending, match, store_);
        return saved.save() ? waiting : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

sync_result synchronizer::run(const account& user, const std::vector<local_feed>& feeds,
                              const progress_function& progress) {
    sync_result result;
    try {
        run_sync(user, feeds, progress, result);
    } catch (const std::exception& error) {
        result.ok = false;
        result.reason = std::string("Синхронизация прервана ошибкой программы: ") + error.what();
    }
    return result;
}

void synchronizer::run_sync(const account& user, const std::vector<local_feed>& feeds,
                            const progress_function& progress, sync_result& result) {
    auto say = [&](const std::string& text) {
        if (progress)
            progress(text);
    };
    if (const auto problem = account_problem(user)) {
        result.reason = *problem;
        return;
    }
    if (password_in_clear(user.address))
        result.warning = "Пароль передаётся по сети незашифрованным (http).";
    sync_files saved(dir_);
    result.notices = saved.notices;
    result.marks_waiting = static_cast<int>(saved.queue.pending.size());
    if (!saved.blocked.empty()) {
        result.reason = saved.blocked;
        return;
    }
    const std::string server = api_address(user.address);
    server_state& state = saved.state;
    std::vector<queued_mark>& queue = saved.queue.pending;
    matcher match(feeds);
    const bool same_account =
        state.server == server && state.user == user.user && saved.queue_is_of(server, user.user);
    try {
        // The marks are queued before the server is reached, so that they survive its being
        // down; for another account only once it let us in.
        if (same_account) {
            queue_changes(state, queue, match, store_);
            check_saved(saved.save());
        }
        const int parallel =
            on_loopback(user.address) ? std::max(connections, loopback_connections) : connections;
        say("Синхронизация: вход на сервер");
        ttrss_client client(user.address, timeout_ms);
        client.cancel = cancel;
        result.api_level = client.login(user.user, user.password);
        if (!same_account) {
            saved.take_account(server, user.user);
            queue_changes(state, queue, match, store_);
            check_saved(saved.save());
        }
        const walk_bounds bounds{max_articles_per_walk,
                                 std::chrono::steady_clock::now() + walk_time_limit};

        // The feeds with their unread counts, the articles new since the last sync and those
        // read on the server in the last day, asked at once. The last day's reading holds
        // every article read on the server since the last sync when that was less than 20
        // hours ago; after a longer pause every feed's unread articles are read whole below.
        say("Синхронизация: каналы");
        const bool first = state.articles.empty();
        const std::int64_t now = seconds_now();
        bool recent = now >= state.read_checked && now - state.read_checked < 20 * 3600;
        std::vector<server_feed> server_feeds;
        std::vector<headline> fresh;
        walk recently_read;
        std::vector<std::function<void(ttrss_client&)>> calls = {
            [&](ttrss_client& own) { server_feeds = own.feeds(); },
            [&](ttrss_client& own) {
                fresh = own.headlines(-4, view_mode::all, state.max_id, 0,
                                      ttrss_client::headlines_page);
            }};
        if (!first && recent)
            calls.push_back([&](ttrss_client& own) {
                recently_read = all_pages(own, -6, view_mode::all, 0, bounds);
            });
        at_once(client, calls);
        if (!recently_read.whole)
            recent = false; // every feed's unread articles are read below instead

        std::map<std::int64_t, std::string> feed_names;
        for (const server_feed& feed : server_feeds)
            feed_names[feed.id] = printable(feed.title.empty() ? feed.address : feed.title);
        auto failed = [&](const std::string& what) { result.failures.push_back(what); };

        // Categories only for the feeds that go into or come from a folder.
        std::optional<std::map<std::string, std::int64_t>> category_ids;
        std::optional<std::map<std::int64_t, std::string>> category_titles;
        auto load_categories = [&] {
            if (category_ids)
                return;
            category_ids.emplace();
            category_titles.emplace();
            for (const server_category& each : client.categories()) {
                category_ids->emplace(each.title, each.id);
                category_titles->emplace(each.id, each.title);
            }
        };
        std::set<std::string> on_server;
        for (const server_feed& feed : server_feeds)
            on_server.insert(comparable_address(feed.address));
        const std::string dropped_path = dir_ + dropped_file_name;
        std::map<std::string, std::string> answers = notes_by_address(dropped_path);
        std::set<std::string> local, shared;
        for (const local_feed& feed : feeds) {
            const std::string address = comparable_address(feed.address);
            local.insert(address);
            if (on_server.contains(address)) {
                shared.insert(address);
                continue;
            }
            const auto answer = answers.find(address);
            if (answer != answers.end() && answer->second == "local")
                continue;
            const bool again = answer != answers.end() && answer->second == "resubscribe";
            // On both sides at the last sync and gone from the server since: dropped there on
            // purpose, most likely from another device; the user decides.
            if (!again && state.knows_shared && state.shared.contains(address)) {
                result.dropped_on_server.push_back(feed.address);
                shared.insert(address);
                continue;
            }
            load_categories();
            const auto category = category_ids->find(feed.folder);
            try {
                const int code = client.subscribe(
                    feed.address, category == category_ids->end() ? 0 : category->second);
                if (code == 0 || code == 1) {
                    ++result.feeds_subscribed;
                    on_server.insert(address);
                    shared.insert(address);
                    if (again)
                        answer_dropped_feed(dir_, feed.address, dropped_answer::delete_here);
                } else {
                    failed("канал " + printable(feed.address) +
                           " не подписан: сервер отказал (код " + std::to_string(code) + ")");
                }
            } catch (const sync_error& error) {
                if (!error.answered())
                    throw;
                failed("канал " + printable(feed.address) + " не подписан: " + error.what());
            }
        }
        if (result.feeds_subscribed)
            server_feeds = client.feeds();
        const std::string deleted_path = dir_ + deleted_file_name;
        result.feeds_unsubscribed =
            settle_deleted(client, deleted_path, server_feeds, local, result.failures);
        for (const auto& [address, word] : notes_by_address(deleted_path))
            local.insert(address);
        for (const server_feed& feed : server_feeds) {
            if (!local.insert(comparable_address(feed.address)).second)
                continue;
            std::string folder;
            if (feed.category) {
                load_categories();
                if (const auto found = category_titles->find(feed.category);
                    found != category_titles->end())
                    folder = found->second;
            }
            std::optional<new_feed> taken = acceptable_feed({feed.address, feed.title, folder});
            if (!taken) {
                ++result.feeds_refused;
                continue;
            }
            shared.insert(comparable_address(feed.address));
            if (result.feeds_to_add.size() < max_new_feeds)
                result.feeds_to_add.push_back(std::move(*taken));
            else
                ++result.feeds_left_for_later;
        }
        if (result.feeds_refused)
            result.notices.push_back("Каналы сервера с адресами не http, https или feed либо "
                                     "слишком длинными не добавлены: " +
                                     std::to_string(result.feeds_refused) + ".");
        if (result.feeds_left_for_later)
            result.notices.push_back("Добавлено " + std::to_string(result.feeds_to_add.size()) +
                                     " новых каналов сервера; ещё " +
                                     std::to_string(result.feeds_left_for_later) +
                                     " будут добавлены при следующих синхронизациях.");
        result.server_feeds = static_cast<int>(server_feeds.size());
        match.learn_feeds(server_feeds);

        say("Синхронизация: новые статьи");
        bool all_fresh = true;
        std::int64_t max_id = largest_id(fresh, state.max_id);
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
            const auto walks =
                fetch_feeds(client, ids, view_mode::all, state.max_id, parallel, bounds);
            max_id = state.max_id;
            for (size_t i = 0; i < walks.size(); ++i) {
                if (!walks[i].articles) {
                    all_fresh = false;
                    failed("новые статьи канала " + feed_names[ids[i]] +
                           " не получены: " + walks[i].failure);
                    continue;
                }
                keep_headlines(state, *walks[i].articles);
                max_id = largest_id(*walks[i].articles, max_id);
            }
        } else {
            keep_headlines(state, fresh);
        }
        // A feed whose new articles did not all arrive has them asked again next time.
        if (all_fresh)
            state.max_id = max_id;

        // Marks changed on the server. With the articles read there since the last sync
        // taken, a feed's unread count differs from the articles kept only when some were
        // made unread (or removed): those feeds' unread articles are read whole. Counts alone
        // would miss one article read and another made unread in the same feed. The counts
        // are the server's before this sync's marks arrive there, so they are compared before
        // the queue is sent. The feeds of marks sent are read as well, to see them applied.
        for (const headline& each : recently_read.articles)
            if (auto found = state.articles.find(each.id);
                found != state.articles.end() && !each.unread)
                found->second.unread = false;
        std::map<std::int64_t, int> kept_unread;
        for (const auto& [id, each] : state.articles)
            kept_unread[each.feed] += each.unread ? 1 : 0;
        std::set<std::int64_t> to_check;
        for (const queued_mark& mark : saved.queue.sent)
            if (const auto found = state.articles.find(mark.id); found != state.articles.end())
                to_check.insert(found->second.feed);
        for (const queued_mark& mark : queue)
            if (const auto found = state.articles.find(mark.id); found != state.articles.end())
                to_check.insert(found->second.feed);
        std::vector<std::int64_t> changed;
        for (const server_feed& feed : server_feeds)
            if (kept_unread[feed.id] != feed.unread ||
                (!first && !recent && kept_unread[feed.id] > 0) || to_check.contains(feed.id))
                changed.push_back(feed.id);

        if (!queue.empty()) {
            say("Синхронизация: отметки программы");
            result.marks_sent += send_queue(client, state, saved);
        }
        std::set<std::int64_t> read_whole; // the feeds whose server marks are known now
        if (!changed.empty()) {
            say("Синхронизация: отметки сервера");
            const auto walks = fetch_feeds(client, changed, view_mode::unread, 0, parallel, bounds);
            std::map<std::int64_t, std::set<std::int64_t>> unread_of;
            for (size_t i = 0; i < changed.size(); ++i) {
                if (!walks[i].articles) {
                    failed("отметки канала " + feed_names[changed[i]] +
                           " не получены: " + walks[i].failure);
                    continue;
                }
                read_whole.insert(changed[i]);
                std::set<std::int64_t>& unread = unread_of[changed[i]]; // also when none
                for (const headline& each : *walks[i].articles)
                    unread.insert(each.id);
            }
            for (auto& [id, each] : state.articles)
                if (const auto found = unread_of.find(each.feed); found != unread_of.end())
                    each.unread = found->second.contains(id);
        }

        // The marks sent, seen applied or not: one the server has not taken is sent again,
        // and the server's mark is not taken over it.
        std::vector<queued_mark> unapplied, still_unseen;
        for (const queued_mark& mark : saved.queue.sent) {
            const auto found = state.articles.find(mark.id);
            if (found == state.articles.end())
                continue; // gone from the server
            article& each = found->second;
            if (!read_whole.contains(each.feed)) {
                still_unseen.push_back(mark);
                continue;
            }
            if (each.unread != mark.read)
                continue; // applied
            unapplied.push_back(mark);
            each.unread = !mark.read;
            each.agreed = mark.read ? 1 : 0;
        }
        saved.queue.sent = std::move(still_unseen);

        // Both sides' marks together: articles new to the sync, or changed on the server.
        // With the queue lost, a local mark that differs from the server's may be one it held:
        // the program's mark goes to the server.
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
            } else if (saved.queue_lost && *read != server_read) {
                enqueue(queue, id, *read);
                each.agreed = *read ? 1 : 0;
            } else {
                if (store_.set_read(*item->feed, item->key, server_read)) {
                    ++result.marks_taken;
                    result.taken.push_back({*item->feed, item->key, server_read});
                }
                each.agreed = server_read ? 1 : 0;
            }
        }
        int unapplied_count = 0;
        if (!queue.empty()) {
            result.marks_sent += send_queue(client, state, saved);
            // Seen applied now, so that a later change on the server is not taken for a mark
            // it dropped.
            std::set<std::int64_t> feeds_sent;
            for (const queued_mark& mark : saved.queue.sent)
                if (const auto found = state.articles.find(mark.id); found != state.articles.end())
                    feeds_sent.insert(found->second.feed);
            const std::vector<std::int64_t> ids(feeds_sent.begin(), feeds_sent.end());
            const auto walks = fetch_feeds(client, ids, view_mode::unread, 0, parallel, bounds);
            std::map<std::int64_t, std::set<std::int64_t>> unread_of; // the feeds seen
            for (size_t i = 0; i < ids.size(); ++i) {
                if (!walks[i].articles) {
                    failed("отметки канала " + feed_names[ids[i]] +
                           " не проверены: " + walks[i].failure);
                    continue;
                }
                std::set<std::int64_t>& unread = unread_of[ids[i]];
                for (const headline& each : *walks[i].articles)
                    unread.insert(each.id);
            }
            std::vector<queued_mark> unseen;
            int dropped = 0;
            for (const queued_mark& mark : saved.queue.sent) {
                const auto found = state.articles.find(mark.id);
                if (found == state.articles.end())
                    continue;
                const auto seen = unread_of.find(found->second.feed);
                if (seen == unread_of.end()) {
                    unseen.push_back(mark);
                    continue;
                }
                if (seen->second.contains(mark.id) != mark.read)
                    continue; // applied
                ++dropped;
                enqueue(queue, mark.id, mark.read); // for the next sync
            }
            saved.queue.sent = std::move(unseen);
            unapplied_count += dropped;
        }
        // Those the server dropped wait for the next sync rather than go out again now.
        for (const queued_mark& mark : unapplied)
            enqueue(queue, mark.id, mark.read);
        unapplied_count += static_cast<int>(unapplied.size());
        if (unapplied_count)
            result.notices.push_back("Сервер принял, но не применил отметки о прочтении: " +
                                     std::to_string(unapplied_count) +
                                     "; они будут отправлены при следующей синхронизации.");
        state.shared = std::move(shared);
        state.knows_shared = true;
        // Kept a while unchanged, so that a sync that changed nothing writes nothing; an
        // older time only makes the next sync read more.
        if (now < state.read_checked || now - state.read_checked >= 30 * 60)
            state.read_checked = now;
        check_saved(saved.save());
        client.logout();
        result.ok = true;
        say("Синхронизация завершена");
    } catch (const std::exception& error) {
        result.reason = error.what();
        saved.save();
    }
    result.marks_waiting = static_cast<int>(queue.size());
}

} // namespace orvik::sync
