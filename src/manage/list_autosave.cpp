/*
 * Each tick works out whether the selected node's index and the feed list need writing, and writes
 * what does. tick() handles the index first. save_list() then collects a finished background write
 * and applies the spacing, and save_changes() compares the tree's fingerprint with saved_ before
 * writing. writing_ stays true from the start of a background write until finish_saving() is
 * called for it, and no other list write starts in between.
 */
#include "manage/list_autosave.h"

#include "core/files.h"
#include "feeds/feed_node.h"

#include <charconv>
#include <fstream>
#include <string_view>

namespace orvik {

namespace {

struct fnv_hash {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            // Without the cast a negative char would be sign-extended and flip the upper bits too.
            value ^= static_cast<unsigned char>(c);
            value *= 1099511628211ull;
        }
    }
    void add_field(const nullable_string& field) {
        // Unset and empty are written differently; the separator keeps fields apart.
        add(field.is_set() ? std::string_view("\1") : std::string_view("\2"));
        add(field.value());
    }
    void add_number(std::uint64_t number) {
        add(std::string_view(reinterpret_cast<const char*>(&number), sizeof number));
    }
};

// A top-level node has depth 0. Hashed in tree order, depths tell a child (0, 1) from a sibling
// (0, 0).
std::size_t depth_of(const platform::tree_node& node) {
    std::size_t depth = 0;
    for (const platform::tree_node* up = node.parent(); up; up = up->parent())
        ++depth;
    return depth;
}

} // namespace

namespace {

// The number the file keeps; -1 without one.
long read_place(const std::string& path) {
    std::ifstream file(path);
    std::string text;
    if (!std::getline(file, text))
        return -1;
    long place = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), place);
    // Digits followed by other text still count, so "12abc" gives 12; a negative or overflowing
    // number gives -1.
    return error == std::errc() && place >= 0 ? place : -1;
}

} // namespace

platform::tree_node* stored_place(platform::tree_view& tree, const std::string& path) {
    const long place = read_place(path);
    if (place < 0 || static_cast<std::size_t>(place) >= tree.size())
        return nullptr;
    return tree.node_at(static_cast<std::size_t>(place));
}

void list_autosave::keep_place_in(std::string path) {
    place_path_ = std::move(path);
    // The place the file has already is not written again.
    saved_place_ = place_path_.empty() ? -2 : read_place(place_path_);
}

std::uint64_t list_fingerprint(const platform::tree_view& tree) {
    fnv_hash hash;
    hash.add_number(tree.size());
    tree.for_each([&](const platform::tree_node& node) {
        hash.add_number(depth_of(node));
        const feed_t* record = record_of(node);
        if (!record) {
            hash.add(node.text());
            return;
        }
        // A field missing from this list can change unnoticed unless the modified flag is set.
        for (const nullable_string* field :
             {&record->title, &record->description, &record->xmlUrl, &record->state,
              &record->interval, &record->user, &record->password, &record->expanded,
              &record->group, &record->count, &record->countUpdated, &record->dateModified,
              &record->datePrevious, &record->ETag, &record->lastFailure, &record->fileSuffix,
              &record->lastModified, &record->retryAfter})
            hash.add_field(*field);
    });
    return hash.value;
}

list_autosave::list_autosave(opml2tree& list) : list_(list), tree_(list.tree()) {
    if (tree_) {
        saved_ = list_fingerprint(*tree_);
        tree_->add_observer(this);
    }
}

list_autosave::~list_autosave() {
    if (tree_)
        tree_->remove_observer(this);
}

bool list_autosave::tick() {
    if (!tree_)
        return true;
    bool place_saved = true;
    if (!place_path_.empty()) {
        const platform::tree_node* selected = tree_->selected();
        // With nothing selected the file keeps its earlier number.
        const long place = selected ? static_cast<long>(selected->absolute_index()) : -1;
        if (place != saved_place_ && place >= 0) {
            place_saved = replace_file(place_path_, std::to_string(place) + "\n");
            if (place_saved)
                saved_place_ = place;
        }
    }
    // save_list() stands first so that a failed place write does not skip it.
    return save_list() && place_saved;
}

bool list_autosave::save_now() {
    // An unfinished write is collected first, because save_list() would otherwise return early and
    // leave newer changes unsaved.
    bool written = !writing_ || list_.finish_saving();
    writing_ = false;
    next_save_ = {};
    written = tick() && written;
    if (writing_) {
        writing_ = false;
        written = list_.finish_saving() && written;
    }
    return written;
}

bool list_autosave::save_soon() {
    if (!tree_)
        return true;
    due_now_ = true;
    return save_list();
}

bool list_autosave::save_list() {
    using std::chrono::steady_clock;
    bool written = true;
    if (writing_) {
        if (list_.saving())
            return true;
        writing_ = false;
        // A failed write sets the modified flag again: the next save tries again.
        written = list_.finish_saving();
        // If starting took 50 ms here and the write 150 ms, the next save is due 2 s after this
        // one started.
        const steady_clock::duration cost = write_held_ + list_.last_write_time();
        next_save_ = write_started_ + 10 * cost;
    }
    const steady_clock::time_point start = steady_clock::now();
    if (start < next_save_ && !due_now_)
        return written;
    // Cleared only past the early return above, so a request made during a write survives until
    // that write ends.
    due_now_ = false;
    return save_changes(start) && written;
}

bool list_autosave::save_changes(std::chrono::steady_clock::time_point start) {
    const std::uint64_t now = list_fingerprint(*tree_);
    const bool modified = list_.modified();
    // A refilled tree becomes the new baseline without a write, unless the list is already
    // modified.
    if (refilled_) {
        refilled_ = false;
        if (!modified) {
            saved_ = now;
            return true;
        }
    }
    if (now == saved_ && !modified)
        return true;
    // The flag is set for a save; that save clears it.
    list_.set_modified();
    if (tree_->size() >= background_from_) {
        if (!list_.save_in_background())
            return false;
        writing_ = true;
        write_started_ = start;
        // Counted from before the fingerprint was taken, so hashing is part of the cost.
        write_held_ = std::chrono::steady_clock::now() - start;
    } else if (!list_.save()) {
        return false;
    }
    // Set even though a background write may still fail; the modified flag then forces the retry,
    // although the fingerprints match.
    saved_ = now;
    return true;
}

} // namespace orvik
