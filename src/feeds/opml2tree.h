#pragma once
// A feed list file in OPML form bound to a tree view: reads the file's outlines into
// feed records (feed_list_reader.h), hands them to the tree's nodes (each node owning a
// feed_t) and writes the tree back. Main thread only, except the modified flag, which any thread
// may read and set: it is guarded by the list's own lock (take it with proxy_lock_ptr<opml2tree> to
// combine it with other steps), and the write save_in_background hands to a thread of its own.

#include "core/clock.h"
#include "core/files.h"
#include "core/locking.h"
#include "feeds/feed.h"
#include "feeds/feed_list_reader.h"
#include "feeds/group.h"
#include "platform/tree_view.h"
#include "xml/node.h"

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

class secret_store;

class opml2tree : public self_locking<opml2tree> {
public:
    // Folders a person keeps go a few levels deep. A list nested deeper comes from a fault
    // or a hostile file, and every walk over it (the tree, the page, the writer) would pay
    // for each level.
    static constexpr size_t max_outline_depth = 100;
    // Why a file nested too deeply was refused, after its name; and the whole sentence
    // for the file at `path`.
    static std::string too_deep_sentence();
    static std::string too_deep_notice(const std::string& path);

    // Passwords of the list are protected with `secrets`; without one, with the user's
    // own key.
    explicit opml2tree(std::shared_ptr<const secret_store> secrets = nullptr);
    ~opml2tree() override;
    opml2tree(const opml2tree&) = delete;
    opml2tree& operator=(const opml2tree&) = delete;

    // Reads the file (windows-1251, or UTF-8 when it says so or starts with a byte order
    // mark): its outlines into records, the rest into the document; rebuilds the group table; the
    // file becomes the list's own. False when the file cannot be read or was not read whole: then
    // every outline still whole in it is kept (salvage_outlines), without groups, and the list
    // counts as modified, so that the next save writes it clean. A file nested deeper than
    // max_outline_depth is refused: nothing is taken from it and it is not marked modified,
    // so it stays as it is until the list is changed (and then a copy is kept first).
    // file_report tells which.
    bool load(const std::string& path);
    const read_report& file_report() const { return report_; }
    // Copies the own file beside itself when the last load did not read it whole (which
    // a save to the own file does first in any case). False when a copy was needed and
    // could not be made.
    bool keep_copy_of_damaged_file();
    // The tree is not owned; null detaches.
    void attach(platform::tree_view* tree) { tree_ = tree; }
    platform::tree_view* tree() const { return tree_; }
    // Replaces the tree's nodes with the outlines of the last load or import, in one batch,
    // the nodes taking their records; filled again, the tree gets its own records anew.
    // Captions without new-item counters. Feeds that would share stored files get names of their
    // own (settle_file_names), and the list counts as modified then.
    void fill();
    // Opens or closes each node whose record says "expanded".
    void restore_expanded();
    // Writes the tree through a temporary file and a rename to `path` ("" for the list's
    // own file), in windows-1251 or UTF-8; the own file keeps the encoding and the OPML
    // version it was read with, since it may be another reader's too. False without a tree, when
    // the write failed or when the own file was not read whole and no copy of it could be kept; the
    // old file then stays whole and the modified flag stays set. An empty tree gives a valid
    // document with an empty body.
    bool save(const std::string& path = "", bool utf8 = false);
    // save() to the list's own file with only the tree copied now: the document is built,
    // its text made and written on a thread of its own, so that a long list does not hold
    // the caller. The file gets the same bytes. The modified flag is cleared now and
    // set again by finish_saving when the write failed. One write at a time: every later
    // step that touches the document or the file (a save, a load, an import) waits for it
    // first. False when no write was started (no tree, a damaged file's copy not kept).
    bool save_in_background();
    // Waits for the write save_in_background started; false when it failed. True when
    // there was none.
    bool finish_saving();
    // True while that write is under way.
    bool saving() const;
    // How long the last write finish_saving waited for took on its thread.
    std::chrono::steady_clock::duration last_write_time() const { return last_write_time_; }
    // Saves when modified, appends the other document's body outlines to the list as it
    // stands, fills the tree again and saves; false when the other document has no body or
    // a save failed.
    bool import(const orvik::xml::node& other);
    // head/dateModified := the clock's local date and time in the date text form.
    void touch_head_date();
    // The clock touch_head_date reads; the system clock until set. Not owned.
    void set_clock(const clock& time) { time_ = &time; }
    // An HTML page listing the outlines as they stand (the tree's once filled), with the
    // style sheet text (when not empty) in its head.
    std::string to_html(const std::string& style, const std::string& pages_dir);

    bool modified() const;
    void set_modified(bool modified = true);

    const std::string& file_name() const { return file_name_; }
    void set_file_name(std::string path) { file_name_ = std::move(path); }
    // The list as a document, its body written from the outlines as they stand; waits for a
    // write under way, which reads the document.
    orvik::xml::node& document();
    // Whether the file had a body, where an OPML file keeps its outlines.
    bool has_body() const;
    // The outlines with an address, in the tree once filled.
    size_t feed_count() const;
    // The group of that name, or null.
    group_t* find_group(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<group_t>>& groups() const { return groups_; }
    const secret_store& secrets() const { return *secrets_; }

private:
    void reset_document(const std::string& path);
    bool read_document(const std::string& path);
    void read_groups();
    void add_outlines();
    platform::tree_node& add_node(platform::tree_node* parent, std::unique_ptr<feed_t> record);
    // The tree as the file stores it, copied so that the document can be built on another
    // thread while the tree changes: the groups' elements and the outlines in tree order.
    // A node without a record is kept as an empty outline without its subtree.
    struct stored_list {
        std::vector<orvik::xml::node> groups;
        std::vector<outline_record> outlines;
    };
    stored_list copy_for_writing() const;
    // Copies of the tree's records, as a load would give them.
    std::vector<outline_record> outlines_in_tree() const;
    // The records not yet in the tree, or the tree's, as the file's outlines.
    void write_outlines_as_they_stand(orvik::xml::node& body) const;
    void write_body(const stored_list& list, const std::string& version);
    void write_outlines(const std::vector<outline_record>& outlines, orvik::xml::node& body) const;
    void release_body();
    // The document's text in the file's form, written through a temporary file.
    bool write_document(const std::string& target, bool utf8) const;

    struct write_outcome {
        bool written = false;
        std::chrono::steady_clock::duration took{};
    };

    std::shared_ptr<const secret_store> secrets_;
    const clock* time_ = &system_time();
    std::string file_name_;
    read_report report_;
    platform::tree_view* tree_ = nullptr;
    std::map<std::string, std::unique_ptr<group_t>> groups_;
    // The file's document without the outlines of its body.
    orvik::xml::node document_{"opml"};
    // The outlines of the last load or import until fill() hands them to the tree.
    std::vector<outline_record> outlines_;
    bool outlines_in_tree_ = false;
    // The own file's form as it was read.
    bool own_utf8_ = false;
    std::string own_version_ = "1.0";
    bool modified_ = false;
    std::future<write_outcome> writing_;
    std::chrono::steady_clock::duration last_write_time_{};
};

} // namespace orvik
