#include "sync/sync.h"

#include "content/charset_detector.h"
#include "content/texts.h"
#include "sync/sync_files.h"
#include "sync/sync_matcher.h"
#include "sync/sync_notes.h"
#include "sync/sync_server_items.h"
#include "sync/sync_stars.h"
#include "sync/sync_walks.h"
#include "sync/ttrss_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace orvik::sync {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Why the account cannot be used as given, in words that quote none of it.
std::optional<std::string> account_problem(const account& user) {
    if (!is_utf8(user.address))
        return tr_utf8(text_id("sync", "Адрес сервера записан не в UTF-8; введите его заново."));
    if (!is_utf8(user.user))
        return tr_utf8(
            text_id("sync", "Имя пользователя записано не в UTF-8; введите его заново."));
    if (!is_utf8(user.password))
        return tr_utf8(text_id("sync", "Пароль записан не в UTF-8; введите его заново."));
    if (user.address.empty())
        return tr_utf8(text_id("sync", "Не указан адрес сервера."));
    return std::nullopt;
}

// The read mark of the item: the read marks', else (an item that left its document) the
// item store's.
std::optional<bool> local_mark(const read_state& store, const local_stars* kept,
                               const local_item& item) {
    if (const auto read = local_read(store, item))
        return read;
    return kept ? kept->read(item) : std::nullopt;
}

int queue_changes(server_state& state, std::vector<queued_mark>& queue, matcher& match,
                  const read_state& store, const local_stars* kept) {
    match.learn_feeds(state);
    std::vector<queued_mark> changed;
    for (auto& [id, each] : state.articles) {
        if (each.agreed < 0)
            continue;
        const auto item = match.find(id, each);
        if (!item)
            continue;
        const auto read = local_mark(store, kept, *item);
        if (read && *read != (each.agreed == 1)) {
            changed.push_back({id, *read});
            each.agreed = *read ? 1 : 0;
        }
    }
    enqueue(queue, changed);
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
            const size_t run = run_of_marks(queue, done, ids);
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
        kept.marked = each.marked;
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

std::int64_t seconds_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One sync once logged in: the parts its steps share.
struct pass {
    pass(ttrss_client& client, sync_files& saved, matcher& match, read_state& store,
         sync_result& result, const std::string& dir, walk_bounds bounds, int parallel)
        : client(client), saved(saved), match(match), store(store), result(result), dir(dir),
          bounds(bounds), parallel(parallel) {}

    ttrss_client& client;
    sync_files& saved;
    matcher& match;
    read_state& store;
    sync_result& result;
    const std::string& dir;
    walk_bounds bounds;
    int parallel;
    std::vector<server_feed> server_feeds;
    std::map<std::int64_t, std::string> feed_names; // for what failed
    // Categories only for the feeds that go into or come from a folder.
    std::optional<std::map<std::string, std::int64_t>> category_ids;
    std::map<std::int64_t, std::string> category_titles;
    // The item store, for the items the read marks do not know.
    items::item_store* items = nullptr;
    const local_stars* kept = nullptr;
    std::set<std::string> missing_categories;                  // said once each
    std::optional<std::map<std::string, std::string>> refused; // refused_file_name's notes
    std::int64_t now = seconds_now();

    server_state& state() { return saved.state; }
    std::vector<queued_mark>& queue() { return saved.queue.pending; }
    void failed(std::string what) { result.failures.push_back(std::move(what)); }

    void load_categories() {
        if (category_ids)
            return;
        category_ids.emplace();
        for (const server_category& each : client.categories()) {
            category_ids->emplace(each.title, each.id);
            category_titles.emplace(each.id, each.title);
        }
    }

    // The unread articles of the feeds, by feed; a feed whose walk failed is missing.
    std::map<std::int64_t, std::set<std::int64_t>> unread_of(const std::vector<std::int64_t>& ids,
                                                             const std::string& failure) {
        const auto walks = fetch_feeds(client, ids, view_mode::unread, 0, parallel, bounds);
        std::map<std::int64_t, std::set<std::int64_t>> out;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (!walks[i].articles) {
                failed(tr_utf8(text_id("sync", "отметки канала ")) + feed_names[ids[i]] + " " +
                       failure + ": " + walks[i].failure);
                continue;
            }
            std::set<std::int64_t>& unread = out[ids[i]]; // also when none
            for (const headline& each : *walks[i].articles)
                unread.insert(each.id);
        }
        return out;
    }

    // The list's feeds the server lacks are subscribed there, unless the server dropped them
    // since the last sync; the server's feeds the list lacks are to be added (those the user
    // deleted here left out). Returns the feeds both sides have now.
    std::set<std::string> settle_feeds(const std::vector<local_feed>& feeds,
                                       std::size_t max_new_feeds) {
        std::set<std::string> on_server;
        for (const server_feed& feed : server_feeds)
            on_server.insert(comparable_address(feed.address));
        const std::map<std::string, std::string> answers =
            notes_by_address(dir + dropped_file_name);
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
            if (!again && state().knows_shared && state().shared.contains(address)) {
                result.dropped_on_server.push_back(feed.address);
                shared.insert(address);
                continue;
            }
            if (!again && refused_lately(address))
                continue;
            if (subscribe(feed)) {
                on_server.insert(address);
                shared.insert(address);
                if (again)
                    answer_dropped_feed(dir, feed.address, dropped_answer::delete_here);
            }
        }
        if (result.feeds_subscribed)
            server_feeds = client.feeds();
        const std::string deleted_path = dir + deleted_file_name;
        result.feeds_unsubscribed =
            settle_deleted(client, deleted_path, server_feeds, local, result.failures);
        for (const auto& [address, word] : notes_by_address(deleted_path))
            local.insert(address);
        for (const server_feed& feed : server_feeds)
            if (local.insert(comparable_address(feed.address)).second &&
                take_feed(feed, max_new_feeds))
                shared.insert(comparable_address(feed.address));
        if (result.feeds_refused)
            result.notices.push_back(
                tr_utf8(text_id("sync", "Каналы сервера с адресами не http, https или feed либо "
                                        "слишком длинными не добавлены: ")) +
                std::to_string(result.feeds_refused) + ".");
        if (result.feeds_left_for_later)
            result.notices.push_back(
                tr_utf8(text_id("sync", "Добавлено ")) +
                std::to_string(result.feeds_to_add.size()) +
                tr_utf8(text_id("sync", " новых каналов сервера; ещё ")) +
                std::to_string(result.feeds_left_for_later) +
                tr_utf8(text_id("sync", " будут добавлены при следующих синхронизациях.")));
        result.server_feeds = static_cast<int>(server_feeds.size());
        return shared;
    }

    // Whether the server refused the feed in the last day.
    bool refused_lately(const std::string& address) {
        if (!refused)
            refused = notes_by_address(dir + refused_file_name);
        const auto found = refused->find(address);
        if (found == refused->end())
            return false;
        std::int64_t when = 0;
        const auto [end, error] = std::from_chars(
            found->second.data(), found->second.data() + found->second.size(), when);
        return error == std::errc() && when <= now && now - when < 24 * 3600;
    }
    void note_refusal(const std::string& address, bool refused_now) {
        refused_lately(""); // the notes read
        if (refused_now || refused->contains(comparable_address(address)))
            note_feed(dir + refused_file_name, address, refused_now ? std::to_string(now) : "");
    }

    // True when subscribed; a refusal of the server is the feed's failure.
    bool subscribe(const local_feed& feed) {
        load_categories();
        const auto category = category_ids->find(feed.folder);
        // The API has no call that makes a category: the folder's must be made on the server.
        if (!feed.folder.empty() && category == category_ids->end() &&
            missing_categories.insert(feed.folder).second)
            result.notices.push_back(
                tr_utf8(text_id("sync", "На сервере нет категории «")) + printable(feed.folder) +
                tr_utf8(text_id("sync", "», а его API не создаёт категорий: каналы папки "
                                        "подписаны без категории; создайте её на сервере.")));
        try {
            const int code = client.subscribe(
                feed.address, category == category_ids->end() ? 0 : category->second);
            if (code == 0 || code == 1) {
                ++result.feeds_subscribed;
                note_refusal(feed.address, false);
                return true;
            }
            note_refusal(feed.address, true);
            failed(tr_utf8(text_id("sync", "канал ")) + printable(feed.address) +
                   tr_utf8(text_id("sync", " не подписан: сервер отказал (код ")) +
                   std::to_string(code) + ")");
        } catch (const sync_error& error) {
            if (!error.answered())
                throw;
            note_refusal(feed.address, true);
            failed(tr_utf8(text_id("sync", "канал ")) + printable(feed.address) +
                   tr_utf8(text_id("sync", " не подписан: ")) + error.what());
        }
        return false;
    }

    // True when the server's feed is one the list may take (added now or by a later sync).
    bool take_feed(const server_feed& feed, std::size_t max_new_feeds) {
        std::string folder;
        if (feed.category) {
            load_categories();
            if (const auto found = category_titles.find(feed.category);
                found != category_titles.end())
                folder = found->second;
        }
        std::optional<new_feed> taken = acceptable_feed({feed.address, feed.title, folder});
        if (!taken) {
            ++result.feeds_refused;
            return false;
        }
        if (result.feeds_to_add.size() < max_new_feeds)
            result.feeds_to_add.push_back(std::move(*taken));
        else
            ++result.feeds_left_for_later;
        return true;
    }

    // The articles new since the last sync: `fresh` when it is all of them, else feed by
    // feed, as the pages of one long list could shift while they are read (the longest
    // feeds first, so that the sessions end together).
    void take_new_articles(const std::vector<headline>& fresh) {
        if (fresh.size() < static_cast<size_t>(ttrss_client::headlines_page)) {
            keep_headlines(state(), fresh);
            state().max_id = largest_id(fresh, state().max_id);
            return;
        }
        std::vector<server_feed> by_size = server_feeds;
        std::stable_sort(
            by_size.begin(), by_size.end(),
            [](const server_feed& a, const server_feed& b) { return a.unread > b.unread; });
        std::vector<std::int64_t> ids;
        for (const server_feed& feed : by_size)
            ids.push_back(feed.id);
        const auto walks =
            fetch_feeds(client, ids, view_mode::all, state().max_id, parallel, bounds);
        bool whole = true;
        std::int64_t max_id = state().max_id;
        for (size_t i = 0; i < walks.size(); ++i) {
            if (!walks[i].articles) {
                whole = false;
                failed(tr_utf8(text_id("sync", "новые статьи канала ")) + feed_names[ids[i]] +
                       tr_utf8(text_id("sync", " не получены: ")) + walks[i].failure);
                continue;
            }
            keep_headlines(state(), *walks[i].articles);
            max_id = largest_id(*walks[i].articles, max_id);
        }
        // A feed whose new articles did not all arrive has them asked again next time.
        if (whole)
            state().max_id = max_id;
    }

    // The feeds whose unread articles are read whole: with the articles read on the server
    // since the last sync taken, a feed's unread count differs from the articles kept only
    // when some were made unread (or removed). Counts alone would miss one article read and
    // another made unread in the same feed; the counts are the server's before this sync's
    // marks arrive there. The feeds of marks queued or sent are read too, to see them applied.
    std::vector<std::int64_t> feeds_to_read(bool every_unread) {
        std::map<std::int64_t, int> kept_unread;
        for (const auto& [id, each] : state().articles)
            kept_unread[each.feed] += each.unread ? 1 : 0;
        std::set<std::int64_t> marked;
        for (const auto* marks : {&saved.queue.sent, &queue()})
            for (const queued_mark& mark : *marks)
                if (const auto found = state().articles.find(mark.id);
                    found != state().articles.end())
                    marked.insert(found->second.feed);
        std::vector<std::int64_t> out;
        for (const server_feed& feed : server_feeds)
            if (kept_unread[feed.id] != feed.unread || (every_unread && kept_unread[feed.id] > 0) ||
                marked.contains(feed.id))
                out.push_back(feed.id);
        return out;
    }

    // The server's marks of the feeds taken; returns the feeds whose marks are known now.
    std::set<std::int64_t> read_server_marks(const std::vector<std::int64_t>& feeds) {
        std::set<std::int64_t> known;
        if (feeds.empty())
            return known;
        const auto unread = unread_of(feeds, tr_utf8(text_id("sync", "не получены")));
        for (const auto& [feed, ids] : unread)
            known.insert(feed);
        for (auto& [id, each] : state().articles)
            if (const auto found = unread.find(each.feed); found != unread.end())
                each.unread = found->second.contains(id);
        return known;
    }

    // The marks sent whose feeds' marks are known, seen applied or not; those not applied
    // are returned, their server marks not taken over them. The rest wait to be seen.
    std::vector<queued_mark> unapplied_marks(const std::set<std::int64_t>& known) {
        std::vector<queued_mark> unapplied, unseen;
        for (const queued_mark& mark : saved.queue.sent) {
            const auto found = state().articles.find(mark.id);
            if (found == state().articles.end())
                continue; // gone from the server
            article& each = found->second;
            if (!known.contains(each.feed)) {
                unseen.push_back(mark);
                continue;
            }
            if (each.unread != mark.read)
                continue; // applied
            unapplied.push_back(mark);
            each.unread = !mark.read;
            each.agreed = mark.read ? 1 : 0;
        }
        saved.queue.sent = std::move(unseen);
        return unapplied;
    }

    // Both sides' marks together: articles new to the sync, or changed on the server. With
    // the queue lost, a local mark that differs from the server's may be one it held: the
    // program's mark goes to the server.
    void merge_marks() {
        std::vector<queued_mark> to_send;
        for (auto& [id, each] : state().articles) {
            const bool server_read = !each.unread;
            if (each.agreed >= 0 && server_read == (each.agreed == 1))
                continue;
            const auto item = match.find(id, each);
            if (!item)
                continue;
            const auto read = local_mark(store, kept, *item);
            if (!read)
                continue;
            if (each.agreed < 0) {
                const bool agreed = *read || server_read;
                if (agreed && !server_read)
                    to_send.push_back({id, true});
                if (agreed && !*read)
                    take(*item, true);
                each.agreed = agreed ? 1 : 0;
            } else if (saved.queue_lost && *read != server_read) {
                to_send.push_back({id, *read});
                each.agreed = *read ? 1 : 0;
            } else {
                take(*item, server_read);
                each.agreed = server_read ? 1 : 0;
            }
        }
        enqueue(queue(), to_send);
    }

    void take(const local_item& item, bool read) {
        const bool known = store.mark(*item.feed, item.key) != item_mark::unknown;
        if (known ? !store.set_read(*item.feed, item.key, read)
                  : !(items && items->set_read(*item.feed, item.key, read)))
            return;
        ++result.marks_taken;
        result.taken.push_back({*item.feed, item.key, read});
    }

    // Sends the queue and sees the marks applied at once, so that a later change on the
    // server is not taken for a mark it dropped; returns the marks it did not apply.
    std::vector<queued_mark> send_and_check() {
        result.marks_sent += send_queue(client, state(), saved);
        std::set<std::int64_t> feeds;
        for (const queued_mark& mark : saved.queue.sent)
            if (const auto found = state().articles.find(mark.id); found != state().articles.end())
                feeds.insert(found->second.feed);
        const auto unread =
            unread_of({feeds.begin(), feeds.end()}, tr_utf8(text_id("sync", "не проверены")));
        std::vector<queued_mark> unapplied, unseen;
        for (const queued_mark& mark : saved.queue.sent) {
            const auto found = state().articles.find(mark.id);
            if (found == state().articles.end())
                continue;
            const auto seen = unread.find(found->second.feed);
            if (seen == unread.end())
                unseen.push_back(mark);
            else if (seen->second.contains(mark.id) == mark.read)
                unapplied.push_back(mark);
        }
        saved.queue.sent = std::move(unseen);
        return unapplied;
    }
};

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
        result.warning =
            tr_utf8(text_id("sync", "Пароль передаётся по сети незашифрованным (http)."));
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
        matcher match(feeds, items);
        std::optional<local_stars> kept;
        if (items)
            kept.emplace(*items);
        int waiting =
            queue_changes(saved.state, saved.queue.pending, match, store_, kept ? &*kept : nullptr);
        if (kept) {
            queue_star_changes(saved.state, saved.queue, match, *kept);
            waiting += static_cast<int>(saved.queue.stars_pending.size());
        }
        match.save_ids();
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
        result.reason =
            tr_utf8(text_id("sync", "Синхронизация прервана ошибкой программы: ")) + error.what();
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
        result.warning =
            tr_utf8(text_id("sync", "Пароль передаётся по сети незашифрованным (http)."));
    sync_files saved(dir_);
    result.notices = saved.notices;
    result.marks_waiting = static_cast<int>(saved.queue.pending.size());
    if (!saved.blocked.empty()) {
        result.reason = saved.blocked;
        return;
    }
    const std::string server = api_address(user.address);
    server_state& state = saved.state;
    matcher match(feeds, items);
    std::optional<local_stars> stars;
    if (items)
        stars.emplace(*items);
    const bool same_account =
        state.server == server && state.user == user.user && saved.queue_is_of(server, user.user);
    try {
        // The marks are queued before the server is reached, so that they survive its being
        // down; for another account only once it let us in.
        if (same_account) {
            queue_changes(state, saved.queue.pending, match, store_, stars ? &*stars : nullptr);
            if (stars)
                queue_star_changes(state, saved.queue, match, *stars);
            check_saved(saved.save());
        }
        say(tr_utf8(text_id("sync", "Синхронизация: вход на сервер")));
        ttrss_client client(user.address, timeout_ms);
        client.cancel = cancel;
        result.api_level = client.login(user.user, user.password);
        if (!same_account) {
            saved.take_account(server, user.user);
            queue_changes(state, saved.queue.pending, match, store_, stars ? &*stars : nullptr);
            if (stars)
                queue_star_changes(state, saved.queue, match, *stars);
            check_saved(saved.save());
        }
        pass sync{client,
                  saved,
                  match,
                  store_,
                  result,
                  dir_,
                  {max_articles_per_walk, std::chrono::steady_clock::now() + walk_time_limit},
                  on_loopback(user.address) ? std::max(connections, loopback_connections)
                                            : connections};
        sync.items = items;
        sync.kept = stars ? &*stars : nullptr;

        // The feeds with their unread counts, the articles new since the last sync and those
        // read on the server in the last day, asked at once. The last day's reading holds
        // every article read on the server since the last sync when that was less than 20
        // hours ago; after a longer pause every feed's unread articles are read whole below.
        say(tr_utf8(text_id("sync", "Синхронизация: каналы")));
        const bool first = state.articles.empty();
        const std::int64_t now = seconds_now();
        bool recent = now >= state.read_checked && now - state.read_checked < 20 * 3600;
        std::vector<headline> fresh;
        walk recently_read;
        std::vector<std::function<void(ttrss_client&)>> calls = {
            [&](ttrss_client& own) { sync.server_feeds = own.feeds(); },
            [&](ttrss_client& own) {
                fresh = own.headlines(-4, view_mode::all, state.max_id, 0,
                                      ttrss_client::headlines_page);
            }};
        if (!first && recent)
            calls.push_back([&](ttrss_client& own) {
                recently_read = all_pages(own, -6, view_mode::all, 0, sync.bounds);
            });
        walk starred;
        if (stars)
            calls.push_back([&](ttrss_client& own) {
                starred = all_pages(own, -1, view_mode::all, 0, sync.bounds);
            });
        at_once(client, calls);
        if (!recently_read.whole)
            recent = false; // every feed's unread articles are read below instead
        for (const server_feed& feed : sync.server_feeds)
            sync.feed_names[feed.id] = printable(feed.title.empty() ? feed.address : feed.title);

        std::set<std::string> shared = sync.settle_feeds(feeds, max_new_feeds);
        match.learn_feeds(sync.server_feeds);

        say(tr_utf8(text_id("sync", "Синхронизация: новые статьи")));
        sync.take_new_articles(fresh);
        for (const headline& each : recently_read.articles)
            if (auto found = state.articles.find(each.id);
                found != state.articles.end() && !each.unread)
                found->second.unread = false;
        const std::vector<std::int64_t> changed = sync.feeds_to_read(!first && !recent);
        if (!saved.queue.pending.empty()) {
            say(tr_utf8(text_id("sync", "Синхронизация: отметки программы")));
            result.marks_sent += send_queue(client, state, saved);
        }
        say(tr_utf8(text_id("sync", "Синхронизация: отметки сервера")));
        std::vector<queued_mark> unapplied = sync.unapplied_marks(sync.read_server_marks(changed));
        sync.merge_marks();
        if (!saved.queue.pending.empty()) {
            const std::vector<queued_mark> dropped = sync.send_and_check();
            unapplied.insert(unapplied.end(), dropped.begin(), dropped.end());
        }
        // Those the server dropped wait for the next sync rather than go out again now.
        enqueue(saved.queue.pending, unapplied);
        if (!unapplied.empty())
            result.notices.push_back(
                tr_utf8(text_id("sync", "Сервер принял, но не применил отметки о прочтении: ")) +
                std::to_string(unapplied.size()) +
                tr_utf8(text_id("sync", "; они будут отправлены при следующей синхронизации.")));
        if (stars) {
            say(tr_utf8(text_id("sync", "Синхронизация: звёздочки")));
            star_sync both{client, saved, match, *items, *stars, result};
            sync_stars(both, starred);
            result.server_items = take_server_items(state, match, *items, now, max_server_items);
            match.save_ids();
        }
        state.shared = std::move(shared);
        state.knows_shared = true;
        // Kept a while unchanged, so that a sync that changed nothing writes nothing; an
        // older time only makes the next sync read more.
        if (now < state.read_checked || now - state.read_checked >= 30 * 60)
            state.read_checked = now;
        check_saved(saved.save());
        client.logout();
        result.ok = true;
        say(tr_utf8(text_id("sync", "Синхронизация завершена")));
    } catch (const std::exception& error) {
        result.reason = error.what();
        saved.save();
    }
    result.marks_waiting = static_cast<int>(saved.queue.pending.size());
}

} // namespace orvik::sync
