#include "reading/read_state.h"

#include "xml/text.h"

#include <algorithm>
#include <cstring>

namespace orvik {

namespace {

// The file: the magic, then per feed its name's length and bytes, its entry count, the
// entries (key, day, flags) and a check sum of the block; numbers little-endian. A block
// that does not add up is skipped up to the next one that does.
constexpr std::string_view magic = "ORVIKRD1";
constexpr std::size_t entry_bytes = 8 + 4 + 1;
constexpr std::uint32_t longest_name = 4096;

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (const unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

template <class Number> void put(std::string& out, Number value) {
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        out.push_back(static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i) & 0xff));
}

template <class Number> bool take(std::string_view& in, Number& value) {
    if (in.size() < sizeof(Number))
        return false;
    std::uint64_t result = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        result |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    value = static_cast<Number>(result);
    in.remove_prefix(sizeof(Number));
    return true;
}

} // namespace

std::uint64_t identity_key(std::string_view identity) {
    // FNV-1a spread by a final mix, so that identities differing in their last bytes
    // (numbered links) differ in every bit.
    std::uint64_t hash = fnv1a(identity);
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

std::vector<std::uint64_t> identity_keys(const channel_t& channel) {
    std::vector<std::uint64_t> keys;
    keys.reserve(channel.items.size());
    for (const item_t& item : channel.items)
        keys.push_back(identity_key(item.id));
    return keys;
}

std::int32_t day_number(std::chrono::system_clock::time_point at) {
    return static_cast<std::int32_t>(
        std::chrono::floor<std::chrono::days>(at).time_since_epoch().count());
}

read_state::read_state(std::string path) : path_(std::move(path)) {}

const read_report& read_state::load() {
    std::lock_guard saving(saving_);
    state_file file;
    if (!path_.empty())
        file = read_state_file(path_, largest_file);
    const bool whole = deserialize(file.bytes); // nothing read: an empty store
    std::lock_guard guard(lock_);
    report_ = read_report();
    modified_ = false;
    changed_at_.reset();
    if (file.status == state_file_status::not_regular ||
        file.status == state_file_status::broken_link ||
        file.status == state_file_status::too_large) {
        report_.how = file_reading::not_a_file;
        return report_;
    }
    if (file.status != state_file_status::read)
        return report_;
    report_.how = whole ? file_reading::whole : file_reading::damaged;
    if (!whole) {
        // Written clean at the next save, once the damaged bytes have their copy.
        keep_before_replacing(report_, path_);
        changed();
    }
    return report_;
}

std::string read_state::serialize() const {
    std::lock_guard guard(lock_);
    std::size_t size = magic.size();
    for (const auto& [name, items] : feeds_)
        size += 4 + name.size() + 4 + items.entries.size() * entry_bytes + 8;
    std::string out;
    out.reserve(size);
    out.append(magic);
    for (const auto& [name, items] : feeds_) {
        const std::size_t begin = out.size();
        put(out, static_cast<std::uint32_t>(name.size()));
        out.append(name);
        put(out, static_cast<std::uint32_t>(items.entries.size()));
        for (const entry& item : items.entries) {
            put(out, item.key);
            put(out, static_cast<std::uint32_t>(item.seen));
            out.push_back(static_cast<char>(item.flags));
        }
        put(out, fnv1a(std::string_view(out).substr(begin)));
    }
    return out;
}

// One block at the front of `bytes`, when it adds up; `work` counts the bytes looked at.
std::optional<read_state::block> read_state::take_block(std::string_view& bytes,
                                                        std::size_t& work) {
    std::string_view in = bytes;
    std::uint32_t name_size = 0, count = 0;
    if (!take(in, name_size) || name_size > longest_name || in.size() < name_size)
        return std::nullopt;
    const std::string_view name = in.substr(0, name_size);
    in.remove_prefix(name_size);
    if (!take(in, count) || in.size() / entry_bytes < count ||
        in.size() - count * std::size_t{entry_bytes} < 8)
        return std::nullopt;
    const std::size_t block_size = 4 + name_size + 4 + count * std::size_t{entry_bytes};
    // Flags hold three bits: a cheap test before the sum, where a search for the next block
    // tries every offset.
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<unsigned char>(in[i * entry_bytes + 12]) > 7) {
            work += i * entry_bytes;
            return std::nullopt;
        }
    work += 2 * block_size;
    std::string_view sum_bytes = bytes.substr(block_size);
    std::uint64_t sum = 0;
    if (!take(sum_bytes, sum) || sum != fnv1a(bytes.substr(0, block_size)))
        return std::nullopt;
    block made{std::string(name), {}};
    made.items.entries.resize(count);
    for (entry& item : made.items.entries) {
        std::uint32_t seen = 0;
        take(in, item.key);
        take(in, seen);
        item.seen = static_cast<std::int32_t>(seen);
        item.flags = static_cast<std::uint8_t>(in[0]);
        in.remove_prefix(1);
    }
    bytes.remove_prefix(block_size + 8);
    return made;
}

bool read_state::deserialize(std::string_view bytes) {
    std::unordered_map<std::string, feed_items> feeds;
    feeds.reserve(bytes.size() / 256);
    bool whole = bytes.empty();
    if (bytes.substr(0, magic.size()) == magic) {
        bytes.remove_prefix(magic.size());
        whole = true;
        // A damaged block loses only its own feed: the search for the next block that adds
        // up tries every offset after it, within a few passes over the file.
        std::size_t work = 0;
        const std::size_t work_limit = 16 * bytes.size() + (1u << 20);
        while (!bytes.empty()) {
            std::optional<block> next = take_block(bytes, work);
            if (!next) {
                whole = false;
                for (bytes.remove_prefix(1); !bytes.empty() && work < work_limit;
                     bytes.remove_prefix(1)) {
                    ++work;
                    if ((next = take_block(bytes, work)))
                        break;
                }
                if (!next)
                    break;
            }
            feed_items& items = next->items;
            // Written in order; only a file made otherwise needs the sort.
            const auto by_key = [](const entry& a, const entry& b) { return a.key < b.key; };
            if (!std::is_sorted(items.entries.begin(), items.entries.end(), by_key))
                std::sort(items.entries.begin(), items.entries.end(), by_key);
            recount(items);
            feeds[std::move(next->name)] = std::move(items);
        }
    }
    std::lock_guard guard(lock_);
    feeds_ = std::move(feeds);
    return whole;
}

void read_state::recount(feed_items& items) {
    items.counts = unread_count();
    for (const entry& item : items.entries) {
        if (!(item.flags & in_document_flag))
            continue;
        ++items.counts.total;
        if (!(item.flags & read_flag))
            ++items.counts.unread;
    }
}

const read_state::entry* read_state::find(const feed_items& items, std::uint64_t key) {
    const auto found =
        std::lower_bound(items.entries.begin(), items.entries.end(), key,
                         [](const entry& item, std::uint64_t wanted) { return item.key < wanted; });
    return found != items.entries.end() && found->key == key ? &*found : nullptr;
}

void read_state::store_document(feed_items& items, const std::vector<std::uint64_t>& keys,
                                std::int32_t today, bool count_new, int& new_count) {
    std::vector<std::uint64_t> sorted(keys);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<entry> merged;
    merged.reserve(items.entries.size() + sorted.size());
    auto old = items.entries.begin();
    const auto old_end = items.entries.end();
    auto add_new = [&](std::uint64_t key, std::uint8_t kept_flags, bool was_in_document) {
        std::uint8_t flags = (kept_flags & read_flag) | in_document_flag;
        if (!was_in_document) {
            ++new_count;
            if (count_new)
                flags |= fresh_flag;
        }
        merged.push_back({key, today, flags});
    };
    for (const std::uint64_t key : sorted) {
        for (; old != old_end && old->key < key; ++old) {
            // Gone from the document: kept a while in case it comes back.
            if (today - old->seen <= forget_after_days)
                merged.push_back(
                    {old->key, old->seen, static_cast<std::uint8_t>(old->flags & read_flag)});
        }
        if (old != old_end && old->key == key) {
            add_new(key, old->flags, old->flags & in_document_flag);
            ++old;
        } else {
            add_new(key, 0, false);
        }
    }
    for (; old != old_end; ++old)
        if (today - old->seen <= forget_after_days)
            merged.push_back(
                {old->key, old->seen, static_cast<std::uint8_t>(old->flags & read_flag)});
    forget_beyond(merged, std::max(sorted.size(), remembered_absent_least));
    items.entries = std::move(merged);
    recount(items);
}

// A feed whose items change identity at every download would otherwise remember each of
// them for the whole month. Read marks are what a returning item needs, then the latest.
void read_state::forget_beyond(std::vector<entry>& entries, std::size_t absent_limit) {
    std::vector<const entry*> absent;
    for (const entry& item : entries)
        if (!(item.flags & in_document_flag))
            absent.push_back(&item);
    if (absent.size() <= absent_limit)
        return;
    const auto kept_first = [](const entry* a, const entry* b) {
        const bool a_read = a->flags & read_flag, b_read = b->flags & read_flag;
        if (a_read != b_read)
            return a_read;
        if (a->seen != b->seen)
            return a->seen > b->seen;
        return a->key < b->key;
    };
    std::nth_element(absent.begin(), absent.begin() + static_cast<std::ptrdiff_t>(absent_limit),
                     absent.end(), kept_first);
    // A copy: the erasing moves the entries the pointers name.
    const entry first_dropped = *absent[absent_limit];
    std::erase_if(entries, [&](const entry& item) {
        return !(item.flags & in_document_flag) && !kept_first(&item, &first_dropped);
    });
}

int read_state::note_document(const std::string& feed, const std::vector<std::uint64_t>& keys,
                              std::int32_t today) {
    std::lock_guard guard(lock_);
    int new_count = 0;
    store_document(feeds_[feed], keys, today, true, new_count);
    changed();
    return new_count;
}

void read_state::adopt_document(const std::string& feed, const std::vector<std::uint64_t>& keys,
                                std::int32_t today) {
    std::lock_guard guard(lock_);
    if (feeds_.count(feed))
        return;
    int new_count = 0;
    store_document(feeds_[feed], keys, today, false, new_count);
    changed();
}

bool read_state::knows(const std::string& feed) const {
    std::lock_guard guard(lock_);
    return feeds_.count(feed) != 0;
}

std::vector<marked_key> read_state::marks_of(const std::string& feed) const {
    std::lock_guard guard(lock_);
    std::vector<marked_key> marks;
    const auto found = feeds_.find(feed);
    if (found == feeds_.end())
        return marks;
    marks.reserve(found->second.entries.size());
    for (const entry& item : found->second.entries)
        marks.push_back({item.key, (item.flags & read_flag) != 0, (item.flags & fresh_flag) != 0,
                         (item.flags & in_document_flag) != 0});
    return marks;
}

std::optional<unread_count> read_state::count(const std::string& feed) const {
    std::lock_guard guard(lock_);
    const auto found = feeds_.find(feed);
    if (found == feeds_.end())
        return std::nullopt;
    unread_count counts = found->second.counts;
    if (kept_) {
        const unread_count kept = kept_->kept_count(feed);
        counts.total += kept.total;
        counts.unread += kept.unread;
    }
    return counts;
}

std::optional<unread_count> read_state::count(const std::string& feed,
                                              const unread_count& kept) const {
    std::lock_guard guard(lock_);
    const auto found = feeds_.find(feed);
    if (found == feeds_.end())
        return std::nullopt;
    unread_count counts = found->second.counts;
    if (kept_) {
        counts.total += kept.total;
        counts.unread += kept.unread;
    }
    return counts;
}

item_mark read_state::mark(const std::string& feed, std::uint64_t key) const {
    std::lock_guard guard(lock_);
    const auto found = feeds_.find(feed);
    if (found == feeds_.end())
        return item_mark::unknown;
    const entry* item = find(found->second, key);
    if (!item || !(item->flags & in_document_flag)) {
        if (kept_)
            if (const item_mark kept = kept_->kept_mark(feed, key); kept != item_mark::unknown)
                return kept;
        if (!item)
            return item_mark::unknown;
    }
    if (item->flags & read_flag)
        return item_mark::read;
    return item->flags & fresh_flag ? item_mark::fresh : item_mark::unread;
}

std::optional<bool> read_state::brought_by_last_download(const std::string& feed,
                                                         std::uint64_t key) const {
    std::lock_guard guard(lock_);
    const auto found = feeds_.find(feed);
    if (found == feeds_.end())
        return std::nullopt;
    const entry* item = find(found->second, key);
    return item && (item->flags & fresh_flag) && (item->flags & in_document_flag);
}

bool read_state::set_read(const std::string& feed, std::uint64_t key, bool read) {
    std::lock_guard guard(lock_);
    const auto found = feeds_.find(feed);
    if (found == feeds_.end())
        return false;
    feed_items& items = found->second;
    entry* item = find(items, key);
    const bool in_document = item && (item->flags & in_document_flag);
    if (kept_ && !in_document) {
        // An item only the kept ones hold.
        const item_mark before = kept_->kept_mark(feed, key);
        if (before != item_mark::unknown && (before == item_mark::read) != read) {
            kept_->set_read(feed, key, read);
            if (item)
                item->flags = read ? (item->flags | read_flag) : (item->flags & ~read_flag);
            return true;
        }
    }
    if (!item || static_cast<bool>(item->flags & read_flag) == read)
        return false;
    if (kept_)
        kept_->set_read(feed, key, read);
    item->flags = read ? (item->flags | read_flag) : (item->flags & ~read_flag);
    if (item->flags & in_document_flag)
        items.counts.unread += read ? -1 : 1;
    changed();
    return true;
}

int read_state::mark_feed_read(const std::string& feed) {
    std::lock_guard guard(lock_);
    const auto found = feeds_.find(feed);
    if (found == feeds_.end())
        return 0;
    const int kept_unread = kept_ ? kept_->kept_count(feed).unread : 0;
    if (found->second.counts.unread == 0 && kept_unread == 0)
        return 0;
    if (kept_)
        kept_->mark_feed_read(feed);
    for (entry& item : found->second.entries)
        if (item.flags & in_document_flag)
            item.flags |= read_flag;
    const int marked = found->second.counts.unread + kept_unread;
    found->second.counts.unread = 0;
    changed();
    return marked;
}

int read_state::mark_all_read() {
    std::lock_guard guard(lock_);
    int marked = 0;
    if (kept_) {
        for (const auto& [name, items] : feeds_)
            marked += kept_->kept_count(name).unread;
        kept_->mark_all_read();
    }
    for (auto& [name, items] : feeds_) {
        if (items.counts.unread == 0)
            continue;
        for (entry& item : items.entries)
            if (item.flags & in_document_flag)
                item.flags |= read_flag;
        marked += items.counts.unread;
        items.counts.unread = 0;
    }
    if (marked > 0)
        changed();
    return marked;
}

void read_state::forget_feed(const std::string& feed) {
    std::lock_guard guard(lock_);
    if (kept_)
        kept_->forget_feed(feed);
    if (feeds_.erase(feed))
        changed();
}

bool read_state::rename_feed(const std::string& from, const std::string& to) {
    std::lock_guard guard(lock_);
    const auto found = feeds_.find(from);
    if (found == feeds_.end() || from == to)
        return false;
    if (feeds_.try_emplace(to, std::move(found->second)).second) {
        feeds_.erase(from);
        changed();
    }
    return true;
}

std::size_t read_state::feed_count() const {
    std::lock_guard guard(lock_);
    return feeds_.size();
}

void read_state::changed() {
    modified_ = true;
    if (!changed_at_)
        changed_at_ = std::chrono::steady_clock::now();
}

bool read_state::modified() const {
    std::lock_guard guard(lock_);
    return modified_;
}

bool read_state::save() {
    std::lock_guard saving(saving_);
    kept_marks* kept = nullptr;
    std::optional<std::uint64_t> version;
    {
        std::lock_guard guard(lock_);
        if (!modified_ || path_.empty())
            return true;
        // What stands in the file's place is the user's to mend.
        if (report_.how == file_reading::not_a_file)
            return false;
        // The damaged file's bytes are the user's until they have their copy.
        if (!keep_before_replacing(report_, path_))
            return false;
        modified_ = false;
        changed_at_.reset();
        kept = kept_;
        // Taken before the marks are: a change meanwhile makes the partner forget the file.
        if (kept)
            version = kept->marks_version();
    }
    if (replace_file(path_, serialize())) {
        if (kept && version)
            kept->marks_saved(path_, *version);
        return true;
    }
    std::lock_guard guard(lock_);
    changed();
    return false;
}

bool read_state::due_at(std::chrono::steady_clock::time_point now) const {
    std::lock_guard guard(lock_);
    return modified_ && changed_at_ && now - *changed_at_ >= save_delay;
}

bool read_state::save_if_due(std::chrono::steady_clock::time_point now) {
    return !due_at(now) || save();
}

bool read_state::save_in_background(std::optional<std::chrono::steady_clock::time_point> now) {
    if (background_save_.valid() &&
        background_save_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return true;
    const bool last_saved = finish_saving();
    if ((now && !due_at(*now)) || !modified())
        return last_saved;
    background_save_ = std::async(std::launch::async, [this] { return save(); });
    return last_saved;
}

bool read_state::finish_saving() {
    return !background_save_.valid() || background_save_.get();
}

} // namespace orvik
