#pragma once
// The feed list written soon after every change: the window's timer calls tick() about
// once a second, and the list is saved when it changed since its last save. A change is
// anything the file would hold differently: the modified flag, but also what the list does
// not count as modified (a folder opened or closed, a sort), found by comparing a
// fingerprint of the tree. A long list is written in the background
// (opml2tree::save_in_background), each save coming no sooner than ten times what the last
// one took after it, so that saving keeps to a small share of the time. Main thread only.

#include "feeds/opml2tree.h"
#include "platform/tree_view.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvik {

// The file in the program directory that keeps the selected node's place in the tree
// (its number in tree order, as text) for the next start.
inline constexpr const char* tree_place_file_name = "selected.txt";

// The node whose place the file keeps; null when there is none (no file, a number past the
// end of the tree).
platform::tree_node* stored_place(platform::tree_view& tree, const std::string& path);

// A hash of everything the file stores of the tree: each node's depth and place and its
// record's stored fields (the password in clear).
std::uint64_t list_fingerprint(const platform::tree_view& tree);

class list_autosave : public platform::tree_observer {
public:
    // `list` attached to its tree; what the tree shows now counts as saved. Watches the
    // tree until destroyed.
    explicit list_autosave(opml2tree& list);
    ~list_autosave() override;
    list_autosave(const list_autosave&) = delete;
    list_autosave& operator=(const list_autosave&) = delete;

    // Where tick() keeps the selected node's place; "" (the default) keeps none.
    void keep_place_in(std::string path);

    // Saves the list to its own file when it changed, and the selected node's place when it
    // moved; true when there was nothing to save or the saves worked (a failed save is
    // tried again at the next tick). A list filled afresh from a file (another list opened)
    // counts as saved unless it is modified. A list of `background_from` nodes or more is
    // only started on its way here; its outcome comes at a later tick, and it is not
    // looked at while being written or before its next save is due.
    bool tick();

    // tick() at once and waiting for its write, as at exit: nothing due is put off.
    bool save_now();

    // The list saved now when it changed, as after a refresh: the spacing between saves is
    // not kept, but a long list is still written in the background (and when a write is
    // under way, it is saved at the first tick after it). False when a save is known to
    // have failed.
    bool save_soon();

    // Lists this long or longer are written in the background.
    static constexpr std::size_t default_background_from = 1000;
    void write_in_background_from(std::size_t nodes) { background_from_ = nodes; }

    void tree_cleared() override { refilled_ = true; }

private:
    bool save_list();
    bool save_changes(std::chrono::steady_clock::time_point start);

    opml2tree& list_;
    platform::tree_view* tree_;
    std::uint64_t saved_ = 0;
    bool refilled_ = false;
    std::string place_path_;
    long saved_place_ = -2; // as the file has it; -1: no file
    std::size_t background_from_ = default_background_from;
    // The background save this saver started and has not looked at yet.
    bool writing_ = false;
    std::chrono::steady_clock::time_point write_started_;
    std::chrono::steady_clock::duration write_held_{}; // on this thread
    std::chrono::steady_clock::time_point next_save_;
    bool due_now_ = false;
};

} // namespace orvik
