#pragma once
// A feed's download as values: what the worker fetched, what it stored, and the one step on
// the main thread that applies the outcome to the feed's record, its node and the window.

#include "content/channel.h"
#include "core/locking.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "net/download_events.h"
#include "platform/tree_node.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvik {

class feed_t;
class read_state;
class thread_pool;

// What a worker needs of a feed's record, copied on the main thread when its turn comes.
struct download_request {
    std::string caption;         // the decoded title
    std::string address;         // as it goes to the server (see request_address)
    std::string stored_address;  // xmlUrl as stored, for the page's base
    std::string file_name;       // the base name of the feed's files (feed_file_name)
    std::string feed_id;         // its name in the read marks and the item store (feed_identity)
    std::string keep;            // the feed's own retention rule as stored; "": the settings'
    std::string stored_date;     // dateModified as stored
    std::string etag;            // ETag as stored
    std::string last_modified;   // lastModified as stored
    std::string user, password;  // the feed's own, else the settings' download login
    bool own_credentials = true; // no part of them comes from the settings
    bool force = false;          // skip the tests for an unchanged feed
};

// What fetching a feed gave.
struct fetch_result {
    // failed: the transfer went wrong (message says why); error: anything else did.
    enum class kind { document, unchanged, failed, error };
    kind outcome = kind::failed;
    std::string body;                    // the document, for `document`, until stored
    std::string message;                 // the reason, for `failed`
    std::string message_code;            // its status code, when the program has one
    std::string failed_data;             // an error page the server sent, for `failed`
    std::optional<std::string> new_etag; // a tag the header test saw, kept once stored
    // The GET's Last-Modified as the list keeps it ("" for none), kept once stored.
    std::optional<std::string> new_last_modified;
    // For a 429 or 503: the server asked not to be asked again before this moment.
    std::optional<std::chrono::system_clock::time_point> retry_until;
    std::int64_t byte_count = 0; // headers and body of the GET
    long http_status = 0;        // of the last answer, for `failed`; 0 when none came
    // For `document` and `unchanged`: the address every redirect of the answer was
    // permanent (301, 308) to, in the list's form; nothing without such redirects.
    std::optional<std::string> moved_to;
};

// What storing a fetched document gave.
struct store_result {
    enum class kind { stored, no_data, bad_data, not_found, write_failed };
    kind outcome = kind::no_data;
    std::string failed_data; // the document that could not be used
    int item_count = 0;
    int new_item_count = 0;
    long unread = -1; // the feed's unread items after it, -1 when not known
    // For write_failed: errno of the write, and whether it was the page (the document was
    // written) rather than the document.
    int write_error = 0;
    bool page_not_written = false;
    // The channel's own title as the list keeps titles (windows-1251, escaped); "" when it
    // has none.
    std::string title;
    // The document was a web page, not a feed.
    bool html = false;
    // The address the feed says it moved to (itunes:new-feed-url), in the list's form; ""
    // for none.
    std::string new_feed_url;
    // The document as parsed once for the page; the news list is filled from it when the
    // feed is on display. Null unless stored.
    std::shared_ptr<const channel_t> channel;
};

// Everything the main thread needs to finish a feed's download.
struct download_result {
    fetch_result fetch;
    std::optional<store_result> store; // only when a document was fetched
    std::string page_path;
};

// Why a file could not be written, from the errno of the write: a short windows-1251
// text ("нет места на диске"), never empty.
std::string write_failure_reason(int error);

// The feed's status after its document (or, with `page`, its page) could not be written.
std::string write_failure_status(int error, bool page);
// The same as status codes (feeds/feed_status.h).
std::string write_failure_code(int error);
std::string write_failure_status_code(int error, bool page);

struct apply_context {
    lock_ref<thread_pool> pool{nullptr, nullptr}; // updated_flag and the node on display
    download_events* events = nullptr;            // may be null
    opml2tree* feed_list = nullptr;               // its modified flag is set
    std::string now_text;                         // the date text of this moment
    // Receives what the status panels are told, for the download log; may be null.
    std::function<void(const std::string&)> log;
    // A feed that moved takes its files and read marks to the new address's names.
    feed_paths paths;
    read_state* reading = nullptr; // may be null
};

// Main thread: the feed's turn has come. Marks it downloading and returns what the worker
// needs of its record; nothing for a node without a record or address, or for a gone feed
// not asked again (its force flag is reset then).
std::optional<download_request> begin_download(platform::tree_node& node,
                                               const apply_context& context,
                                               const std::string& default_user,
                                               const std::string& default_password);

// Main thread: applies a finished download to the record (status, counts, dates, ETag, how
// the server answered lately, a confirmed move of its address),
// sets the feed's state, caption and the status panels, and, when the feed is on display,
// shows its page with the news list filled from the channel parsed by the worker.
void apply_download(platform::tree_node& node, download_result& result,
                    const apply_context& context);

} // namespace orvik
