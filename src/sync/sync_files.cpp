#include "sync/sync_files.h"

#include "content/texts.h"

#include "core/files.h"
#include "sync/bounded_json.h"
#include "sync/ttrss_client.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace orvik::sync {

namespace {

using nlohmann::json;

constexpr std::string_view queue_magic = "orvik-sync-queue";
// Layout 3 adds the star marks; a queue without them is written in layout 2, which the
// program before them reads.
constexpr int queue_layout = 2;
constexpr int queue_layout_with_stars = 3;

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A field that, when there, has the type asked for.
bool text_field(const json& object, const char* key, std::string& out) {
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

bool number_field(const json& object, const char* key, std::int64_t& out) {
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    if (!found->is_number_integer())
        return false;
    out = found->get<std::int64_t>();
    return true;
}

// [id, feed, unread, agreed, link, title, updated], and since the stars [..., marked,
// agreed star].
bool take_row(const json& row, server_state& state) {
    if (!row.is_array() || (row.size() != 7 && row.size() != 9))
        return false;
    for (const size_t i : {0, 1, 2, 3, 6})
        if (!row[i].is_number_integer())
            return false;
    if (!row[4].is_string() || !row[5].is_string())
        return false;
    const std::int64_t agreed = row[3].get<std::int64_t>();
    if (agreed < -1 || agreed > 1)
        return false;
    article each;
    each.feed = row[1].get<std::int64_t>();
    each.unread = row[2].get<std::int64_t>() != 0;
    each.agreed = static_cast<int>(agreed);
    each.link = row[4].get<std::string>();
    each.title = row[5].get<std::string>();
    each.updated = row[6].get<std::int64_t>();
    if (row.size() == 9) {
        if (!row[7].is_number_integer() || !row[8].is_number_integer())
            return false;
        const std::int64_t agreed_star = row[8].get<std::int64_t>();
        if (agreed_star < -1 || agreed_star > 1)
            return false;
        each.marked = row[7].get<std::int64_t>() != 0;
        each.agreed_star = static_cast<int>(agreed_star);
    }
    state.articles[row[0].get<std::int64_t>()] = std::move(each);
    return true;
}

// The matches by feed: {"reading key": [[article id, item key], ...]}.
bool take_matches(const json& matches, server_state& state) {
    if (!matches.is_object())
        return false;
    for (const auto& [feed, pairs] : matches.items()) {
        if (!pairs.is_array())
            return false;
        for (const auto& pair : pairs) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
                !pair[1].is_number_unsigned())
                return false;
            const auto found = state.articles.find(pair[0].get<std::int64_t>());
            if (found == state.articles.end())
                continue;
            found->second.local_feed = feed;
            found->second.item = pair[1].get<std::uint64_t>();
        }
    }
    return true;
}

std::string name_of(const std::string& path) {
    return "«" + std::filesystem::path(path).filename().string() + "»";
}

std::string quoted_copy(const std::optional<std::string>& copy) {
    return copy ? tr_utf8(text_id("sync", "его копия сохранена рядом как ")) + name_of(*copy)
                : tr_utf8(text_id("sync", "сохранить его копию не удалось"));
}

void remove_file(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

void enqueue(std::vector<queued_mark>& queue, const std::vector<queued_mark>& later) {
    if (later.empty())
        return;
    std::set<std::int64_t> ids;
    for (const queued_mark& mark : later)
        ids.insert(mark.id);
    std::erase_if(queue, [&](const queued_mark& mark) { return ids.contains(mark.id); });
    queue.insert(queue.end(), later.begin(), later.end());
}

std::size_t run_of_marks(const std::vector<queued_mark>& queue, std::size_t from,
                         std::vector<std::int64_t>& ids) {
    ids.clear();
    std::size_t end = from;
    while (end < queue.size() && queue[end].read == queue[from].read && ids.size() < 500)
        ids.push_back(queue[end++].id);
    return end;
}

void check_saved(bool saved) {
    if (!saved)
        throw sync_error(tr_utf8(
            text_id("sync", "Не удалось записать состояние синхронизации в каталог программы.")));
}

std::optional<server_state> parse_state(std::string_view bytes) {
    server_state state;
    std::optional<json> parsed = parse_bounded_json(bytes);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const json& root = *parsed;
    if (!text_field(root, "server", state.server) || !text_field(root, "user", state.user) ||
        !number_field(root, "max_id", state.max_id) ||
        !number_field(root, "read_checked", state.read_checked))
        return std::nullopt;
    if (const auto rows = root.find("articles"); rows != root.end()) {
        if (!rows->is_array())
            return std::nullopt;
        for (const json& row : *rows)
            if (!take_row(row, state))
                return std::nullopt;
    }
    if (const auto matches = root.find("matches"); matches != root.end())
        if (!take_matches(*matches, state))
            return std::nullopt;
    if (const auto shared = root.find("shared"); shared != root.end()) {
        if (!shared->is_array())
            return std::nullopt;
        for (const json& address : *shared) {
            if (!address.is_string())
                return std::nullopt;
            state.shared.insert(address.get<std::string>());
        }
        state.knows_shared = true;
    }
    return state;
}

std::string state_bytes(const server_state& state) {
    json rows = json::array();
    std::map<std::string, json> matches;
    for (const auto& [id, each] : state.articles) {
        rows.push_back({id, each.feed, each.unread ? 1 : 0, each.agreed, each.link, each.title,
                        each.updated, each.marked ? 1 : 0, each.agreed_star});
        if (!each.local_feed.empty())
            matches[each.local_feed].push_back({id, each.item});
    }
    json root = {{"server", state.server},      {"user", state.user},
                 {"max_id", state.max_id},      {"read_checked", state.read_checked},
                 {"articles", std::move(rows)}, {"matches", std::move(matches)}};
    if (state.knows_shared)
        root["shared"] = state.shared;
    return root.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<mark_queue> parse_queue(std::string_view bytes) {
    mark_queue queue;
    std::istringstream lines{std::string(bytes)};
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first && line.starts_with(queue_magic)) {
            first = false;
            std::istringstream header(line.substr(queue_magic.size()));
            int layout = 0;
            if (!(header >> layout) ||
                (layout != queue_layout && layout != queue_layout_with_stars))
                return std::nullopt; // a newer layout is not guessed at
            std::string account;
            std::getline(header >> std::ws, account);
            const std::optional<json> parsed = parse_bounded_json(account, 2);
            if (!parsed || !parsed->is_object() || !text_field(*parsed, "server", queue.server) ||
                !text_field(*parsed, "user", queue.user))
                return std::nullopt;
            continue;
        }
        first = false;
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string word;
        bool sent = false;
        words >> word;
        if (word == "sent") {
            sent = true;
            words >> word;
        }
        std::int64_t id = 0;
        std::string rest;
        const bool read = word == "read" || word == "unread";
        const bool star = word == "star" || word == "unstar";
        if ((!read && !star) || !(words >> id) || (words >> rest))
            return std::nullopt;
        if (read)
            (sent ? queue.sent : queue.pending).push_back({id, word == "read"});
        else
            (sent ? queue.stars_sent : queue.stars_pending).push_back({id, word == "star"});
    }
    return queue;
}

std::string queue_bytes(const mark_queue& queue) {
    if (queue.empty())
        return "";
    const json account = {{"server", queue.server}, {"user", queue.user}};
    const bool stars = !queue.stars_pending.empty() || !queue.stars_sent.empty();
    std::string text = std::string(queue_magic) + " " +
                       std::to_string(stars ? queue_layout_with_stars : queue_layout) + " " +
                       account.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    for (const queued_mark& mark : queue.pending)
        text += (mark.read ? "read " : "unread ") + std::to_string(mark.id) + "\n";
    for (const queued_mark& mark : queue.sent)
        text += (mark.read ? "sent read " : "sent unread ") + std::to_string(mark.id) + "\n";
    for (const queued_mark& mark : queue.stars_pending)
        text += (mark.read ? "star " : "unstar ") + std::to_string(mark.id) + "\n";
    for (const queued_mark& mark : queue.stars_sent)
        text += (mark.read ? "sent star " : "sent unstar ") + std::to_string(mark.id) + "\n";
    return text;
}

sync_files::sync_files(std::string dir) : dir_(std::move(dir)) {
    load();
}

void sync_files::load() {
    const std::string state_path = dir_ + "sync.json";
    const std::string queue_path = dir_ + "sync-queue.txt";
    const state_file state_file = read_state_file(state_path, largest_state_file);
    if (state_file.status == state_file_status::read) {
        if (std::optional<server_state> read = parse_state(state_file.bytes)) {
            state = std::move(*read);
            state_bytes_ = state_file.bytes;
        } else {
            const auto copy = keep_damaged_copy(state_path);
            if (!copy)
                blocked = tr_utf8(text_id("sync", "Файл состояния синхронизации ")) +
                          name_of(state_path) +
                          tr_utf8(text_id("sync", " повреждён, а сохранить его копию не удалось."));
            else
                notices.push_back(
                    tr_utf8(text_id("sync", "Файл состояния синхронизации ")) +
                    name_of(state_path) + tr_utf8(text_id("sync", " повреждён, ")) +
                    quoted_copy(copy) +
                    tr_utf8(text_id("sync",
                                    "; синхронизация начата заново, очередь отметок сохранена.")));
            state_bytes_ = state_file.bytes;
        }
    } else if (state_file.status != state_file_status::missing) {
        blocked =
            tr_utf8(text_id("sync", "На месте файла состояния синхронизации ")) +
            name_of(state_path) +
            tr_utf8(text_id(
                "sync", " не обычный файл; синхронизация не начата, очередь отметок сохранена."));
    }

    const struct state_file queue_file = read_state_file(queue_path, largest_queue_file);
    if (queue_file.status == state_file_status::read) {
        queue_bytes_ = queue_file.bytes;
        if (std::optional<mark_queue> read = parse_queue(queue_file.bytes)) {
            queue = std::move(*read);
        } else {
            queue_lost = true;
            const auto copy = keep_damaged_copy(queue_path);
            if (!copy)
                blocked =
                    tr_utf8(text_id("sync", "Очередь отметок ")) + name_of(queue_path) +
                    tr_utf8(text_id("sync", " не прочитана, а сохранить её копию не удалось."));
            else
                notices.push_back(
                    tr_utf8(text_id("sync", "Очередь отметок ")) + name_of(queue_path) +
                    tr_utf8(text_id("sync", " не прочитана (записана иначе или повреждена), ")) +
                    tr_utf8(text_id("sync", "её копия сохранена рядом как ")) + name_of(*copy) +
                    tr_utf8(text_id("sync",
                                    "; отметки программы, расходящиеся с сервером, отправлены "
                                    "на сервер.")));
        }
    } else if (queue_file.status != state_file_status::missing) {
        queue_lost = true;
        blocked = tr_utf8(text_id("sync", "На месте очереди отметок ")) + name_of(queue_path) +
                  tr_utf8(text_id("sync", " не обычный файл; синхронизация не начата."));
    }
    if (queue.server.empty() && queue.user.empty()) {
        queue.server = state.server;
        queue.user = state.user;
    }
    // Marks sent before the program stopped, recorded as a count of the queue's first ones.
    const struct state_file progress = read_state_file(queue_path + ".sent", 64);
    std::istringstream words(progress.bytes);
    std::string hash;
    std::size_t count = 0;
    if (progress.status == state_file_status::read && words >> hash >> count &&
        hash == queue_hash() && count <= queue.pending.size()) {
        queue.sent.insert(queue.sent.end(), queue.pending.begin(),
                          queue.pending.begin() + static_cast<std::ptrdiff_t>(count));
        queue.pending.erase(queue.pending.begin(),
                            queue.pending.begin() + static_cast<std::ptrdiff_t>(count));
    }
}

bool sync_files::queue_is_of(const std::string& server, const std::string& user) const {
    return (queue.server.empty() && queue.user.empty()) ||
           (queue.server == server && queue.user == user);
}

void sync_files::take_account(const std::string& server, const std::string& user) {
    auto parked = [&](const std::string& of_server, const std::string& of_user) {
        return dir_ + "sync-" + hex(fnv1a(of_server + '\n' + of_user));
    };
    const bool state_other =
        (state.server != server || state.user != user) &&
        (!state.server.empty() || !state.user.empty() || !state.articles.empty());
    if (state_other) {
        // Kept for a return to that account; the last state of each account is enough.
        replace_file(parked(state.server, state.user) + ".json", state_bytes(state));
        state = server_state();
    }
    if (!queue_is_of(server, user)) {
        if (!replace_file(parked(queue.server, queue.user) + "-queue.txt", queue_bytes(queue)))
            notices.push_back(tr_utf8(
                text_id("sync", "Очередь отметок другой учётной записи сохранить не удалось.")));
        queue = mark_queue();
    }
    const std::string own = parked(server, user);
    if (state.server.empty() && state.articles.empty()) {
        const auto file = read_state_file(own + ".json", largest_state_file);
        if (file.status == state_file_status::read)
            if (auto read = parse_state(file.bytes))
                state = std::move(*read);
        remove_file(own + ".json");
    }
    if (queue.empty()) {
        const auto file = read_state_file(own + "-queue.txt", largest_queue_file);
        if (file.status == state_file_status::read)
            if (auto read = parse_queue(file.bytes))
                queue = std::move(*read);
        remove_file(own + "-queue.txt");
    }
    state.server = queue.server = server;
    state.user = queue.user = user;
}

bool sync_files::save_queue() {
    if (!blocked.empty())
        return false;
    std::string bytes = queue_bytes(queue);
    if (bytes != queue_bytes_ || sent_noted_) {
        if (!replace_file(dir_ + "sync-queue.txt", bytes))
            return false;
        queue_bytes_ = std::move(bytes);
        queue_hash_.clear();
        remove_file(dir_ + "sync-queue.txt.sent");
        sent_noted_ = 0;
    }
    return true;
}

const std::string& sync_files::queue_hash() {
    if (queue_hash_.empty())
        queue_hash_ = hex(fnv1a(queue_bytes_));
    return queue_hash_;
}

bool sync_files::note_sent(std::size_t count) {
    if (!blocked.empty())
        return false;
    sent_noted_ = count;
    // Not flushed: a note lost to a crash only has its marks sent again, which changes nothing.
    return replace_file(dir_ + "sync-queue.txt.sent",
                        queue_hash() + " " + std::to_string(count) + "\n", durability::deferred);
}

bool sync_files::save() {
    if (!save_queue())
        return false;
    std::string bytes = state_bytes(state);
    if (bytes == state_bytes_)
        return true;
    if (!replace_file(dir_ + "sync.json", bytes))
        return false;
    state_bytes_ = std::move(bytes);
    return true;
}

} // namespace orvik::sync
