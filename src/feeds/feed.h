#pragma once
// One entry of a feed list: a subscription (it has an address) or a folder (it has
// none). Reads itself from and writes itself to an "outline" element; the tree node that
// shows it owns it.

#include "feeds/group.h"
#include "feeds/nullable.h"
#include "platform/tree_node.h"
#include "xml/node.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Where a feed stands in the current run; the tree's images are drawn from it. Only a
// failure is stored (lastFailure), so that a failed feed still shows failed after a restart.
enum class feed_state : std::uint8_t { idle, queued, downloading, new_items, nothing_new, failed };

class secret_store;

class feed_t : public platform::node_data {
public:
    feed_t() = default;
    // Reads the element; a protected password is revealed with `secrets`.
    feed_t(const orvik::xml::node& outline, const secret_store& secrets);

    // Takes "title" (or "text" when there is no "title") and each other attribute that
    // exists, as the element holds it. A stored failure of a feed that is not paused
    // makes it failed again, with the failure as its status.
    void read(const orvik::xml::node& outline, const secret_store& secrets);
    // The same from the attribute text of an outline's start tag, read in place.
    void read_attributes(std::string_view attribute_text, const secret_store& secrets);
    // Names the element "outline" and sets every field that is set and not empty, in the
    // file's attribute order; the password is written protected (left out when it cannot
    // be protected), the interval in its locale form.
    void write(orvik::xml::node& outline, const secret_store& secrets) const;
    // A record holding only what write() stores, for writing the list on another thread.
    feed_t stored_copy() const;

    // The group named by `group`, found in the list's group table; not owned.
    group_t* group_ref = nullptr;
    feed_state download_state = feed_state::idle;
    // Result of the last download, shown to the user; stored only as lastFailure.
    std::string status;
    // The outcome's code, from which `status` was made (feeds/feed_status.h); empty for a
    // status the program has no code for. Stored only as lastFailureCode.
    std::string status_code;
    // The last document that could not be used; not stored.
    std::string failed_data;
    bool viewed = true;
    // The caption was last built with new-item counters.
    bool marked = false;
    // The next download skips the tests for an unchanged feed.
    bool force = false;
    // The title is the site name the feed dialog filled in, not one the user gave: the
    // channel's own title replaces it at the first download. Not stored.
    bool title_from_address = false;
    // A gone feed is asked once more at its next turn. Not stored.
    bool ask_again = false;
    // Not stored in the list (the read marks have their own file). A feed's items not yet
    // read, -1 while unknown; a folder's is the sum of the feeds below it.
    long unread = -1;
    // A folder's sum of the counts of the feeds below it.
    long folder_count = 0;

    // Values as stored in the file (user input goes in through escape_xml); the password
    // is kept here in clear text.
    nullable_string title;
    nullable_string description;
    nullable_string xmlUrl;
    nullable_string state;
    nullable_string interval;
    nullable_string user;
    nullable_string password;
    nullable_string expanded;
    nullable_string group;
    nullable_string count;
    nullable_string countUpdated;
    nullable_string dateModified;
    nullable_string datePrevious;
    nullable_string ETag;
    // Why the last download failed (escaped like the other values); unset after a success.
    // Readers that do not know the attribute skip it.
    nullable_string lastFailure;
    // The code of that failure; the window makes its text from it in the chosen language.
    nullable_string lastFailureCode;
    // Sets the feed's stored files apart from those of an earlier feed of the list whose
    // address gives the same file name (settle_file_names); unset for nearly every feed.
    nullable_string fileSuffix;
    // The Last-Modified the server sent with the stored document, as it sent it (escaped);
    // the next GET asks with it. Readers that do not know the attribute skip it.
    nullable_string lastModified;
    // The date before which the server asked not to be asked again (429 or 503 with
    // Retry-After), in the list's date form; unset once another answer came.
    nullable_string retryAfter;
    // How the feed's server has answered lately (feed_health.h), each unset while it says
    // nothing; readers that do not know them skip them. Dates in the list's date form.
    nullable_string lastSuccess; // the last answer that worked (a document or unchanged)
    nullable_string failures;    // failed answers in a row since then
    nullable_string failedAt;    // the last of them
    nullable_string lastNewItem; // the last download that brought a new item
    nullable_string goneSince;   // the first 410 Gone of the answers in a row that were
    // Where the feed seems to have moved (escaped as xmlUrl), on how many answers in a row,
    // since when; and once it moved, from where and when.
    nullable_string movedTo;
    nullable_string movedSeen;
    nullable_string movedFirst;
    nullable_string movedFrom;
    nullable_string movedOn;
    // The feed's own name for its kept items and read marks, kept while its address or login
    // changes (feed_identity). A list written without one gives each feed the base name of
    // its files at load.
    nullable_string feedId;
    // How long the feed's items are kept after they leave it ("usual", "everything",
    // "days:N", "items:N"); unset: as the settings say for every feed.
    nullable_string keep;
    // A saved search (the query as typed, escaped as the other values): the node lists the
    // items of every feed it finds. It has no address, so readers that do not know the
    // attribute take it for an empty folder and keep the attribute.
    nullable_string orvikSearch;
    // Not stored. The node of every starred item, at the top of the tree.
    bool starred_view = false;
    // Not stored. A saved search whose query finds nothing as it stands (blank, only
    // excluded words, too long): kept and shown marked.
    bool search_broken = false;
    // The outline's attributes the program has no use for (another reader's htmlUrl,
    // language, version...), written back after its own as they were read; prefixed ones
    // ("fz:quickMode") are not kept.
    std::vector<orvik::xml::attribute> kept_attributes;

private:
    class attribute_reading;
    // What the stored attributes say of the current run: a failed feed, the clear password.
    void take_stored_state(const secret_store& secrets);
    void write_password(orvik::xml::node& outline, const secret_store& secrets) const;

    // The password as the file had it, written back unchanged while it still stands for
    // the clear text (or could not be revealed at all, so that a lost key loses nothing).
    std::string stored_password_;
};

// True when the record has no address.
bool is_folder(const feed_t& record);
// A saved search, or the starred items' node: a node listing items of other feeds, with no
// feeds below it. Both count as folders for what has no address.
bool is_saved_search(const feed_t& record);
bool is_item_view(const feed_t& record);
// True when the user paused the feed's downloads.
bool is_paused(const feed_t& record);

} // namespace orvik
