#include "net/download_result.h"

#include "content/addresses.h"
#include "content/ansi.h"
#include "content/character_references.h"
#include "content/date_time.h"
#include "content/entities.h"
#include "content/texts.h"
#include "feeds/feed_health.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"
#include "feeds/feed_status.h"
#include "net/download_checks.h"
#include "net/thread_pool.h"
#include "reading/read_state.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvik {
namespace {

// Fills an empty date field before a result is applied, so that the record holds a readable date
// from the first document on.
constexpr const char* no_date = "01.01.1950 00:00:00";

class applier {
public:
    applier(platform::tree_node& node, feed_t& record, const apply_context& context)
        : node_(node), record_(record), context_(context) {}

    // Panel and log are independent: either may be absent. An empty text clears a panel but leaves
    // no line in the log.
    void say(int panel, const std::string& text) const {
        if (context_.events)
            context_.events->status_panel(panel, text);
        if (context_.log && !text.empty())
            context_.log(text);
    }

    void fail(const std::string& status) {
        set_status_text(record_, status);
        failed();
    }

    void fail_with(std::string_view code) {
        set_status(record_, code);
        failed();
    }

    void failed() {
        say(2, record_.status);
        node_.set_text(node_caption(record_, false));
        set_feed_state(node_, feed_state::failed);
        mark_modified(); // the failure is kept in the list
        show_stored_page();
    }

    void fail_other() {
        fail_with(status_codes::load_error);
        record_.viewed = false;
    }

    void unchanged(std::int64_t byte_count) {
        set_status(record_, status_codes::unchanged);
        if (record_.viewed) {
            set_feed_state(node_, feed_state::nothing_new);
            record_.countUpdated = "0";
            record_.datePrevious = record_.dateModified.value();
            record_.viewed = false;
        } else {
            const std::string& fresh = record_.countUpdated.value();
            set_feed_state(node_, fresh.empty() || fresh == "0" ? feed_state::nothing_new
                                                                : feed_state::new_items);
        }
        record_.dateModified = context_.now_text;
        node_.set_text(node_caption(record_, true));
        say(2, tr_text(text_id("net", "Канал не обновлялся. (%1 байт)."),
                       {std::to_string(byte_count)}));
        mark_modified();
        show_stored_page();
    }

    void stored(const download_result& result) {
        const store_result& store = *result.store;
        if (result.fetch.new_etag)
            record_.ETag = *result.fetch.new_etag;
        if (result.fetch.new_last_modified)
            record_.lastModified = *result.fetch.new_last_modified;
        record_.count = std::to_string(store.item_count);
        record_.countUpdated = std::to_string(store.new_item_count);
        if (store.unread >= 0)
            record_.unread = store.unread;
        // A feed the user did not name is named by its channel once that is known.
        if (record_.title_from_address && !store.title.empty())
            record_.title = store.title;
        record_.title_from_address = false;
        say(1, tr_text(text_id("net", "Загрузка %1 завершена."),
                       {decode_entities(record_.title.value())}));
        bool on_display = false;
        {
            proxy_lock_ptr<thread_pool> pool(context_.pool);
            if (store.new_item_count > 0)
                pool->updated_flag = true;
            on_display = pool->displayed_node == &node_;
        }
        set_feed_state(node_,
                       store.new_item_count > 0 ? feed_state::new_items : feed_state::nothing_new);
        if (record_.viewed) {
            record_.datePrevious = record_.dateModified.value();
            record_.viewed = false;
        }
        record_.dateModified = context_.now_text;
        node_.set_text(node_caption(record_, true));
        refresh_folder_counts(node_);
        mark_modified();
        set_status(record_, std::string(status_codes::updated) + "|" +
                                std::to_string(result.fetch.byte_count));
        say(2, record_.status);
        if (store.new_item_count > 0 && context_.events)
            context_.events->items_arrived(node_, store.new_item_count);
        if (on_display && context_.events)
            context_.events->show_page(node_, result.page_path, store.channel.get());
    }

    void document(const download_result& result) {
        const store_result& store = *result.store;
        if (store.outcome != store_result::kind::no_data) {
            // The page was made against these dates; the record keeps them.
            if (!record_.dateModified.has_content())
                record_.dateModified = no_date;
            if (!record_.datePrevious.has_content())
                record_.datePrevious = no_date;
        }
        switch (store.outcome) {
        case store_result::kind::stored:
            return stored(result);
        case store_result::kind::no_data:
            return fail_with(status_codes::no_data);
        case store_result::kind::bad_data:
            fail_with(status_codes::bad_data);
            record_.failed_data = store.failed_data;
            return;
        case store_result::kind::not_found:
            record_.failed_data = store.failed_data;
            return fail_with(status_codes::not_found);
        case store_result::kind::write_failed:
            // The disk, not the server, is at fault: the status says so and why.
            fail_with(write_failure_status_code(store.write_error, store.page_not_written));
            record_.viewed = false;
            return;
        }
    }

private:
    // The window may show the feed as being updated: that must not outlast the download.
    void show_stored_page() const {
        if (!context_.events)
            return;
        // The temporary lock ends with this condition, so the window is called below without it.
        if (proxy_lock_ptr<thread_pool>(context_.pool)->displayed_node != &node_)
            return;
        context_.events->show_stored_page(node_);
    }

    void mark_modified() const {
        if (context_.feed_list)
            context_.feed_list->set_modified(true);
    }

    platform::tree_node& node_;
    feed_t& record_;
    const apply_context& context_;
};

// A login written into the address is the feed's own login: it goes to the server as
// such, and out of the address, so that neither the list file nor file names nor the log
// hold it in clear.
void move_login_out_of_address(platform::tree_node& node, feed_t& record,
                               const apply_context& context) {
    const address_login login = split_address_login(decode_address_entities(record.xmlUrl.value()));
    if (!login.found)
        return;
    if (!record.user.has_content() && !record.password.has_content()) {
        record.user = escape_xml(login.user);
        record.password = login.password;
    }
    record.feedId = feed_identity(record);
    record.xmlUrl = escape_xml(login.address);
    settle_file_name(node);
    if (context.feed_list)
        context.feed_list->set_modified(true);
}

// What a feed the server asked to wait shows until then; `until` in the list's date form.
std::string wait_status(const std::string& until) {
    return std::string(status_codes::retry_wait) + "|" + until;
}

// A date further ahead than a server is ever granted did not come from one (a list edited
// or imported): it silences nothing.
bool server_asked_to_wait(const feed_t& record, const std::string& now_text) {
    // With a limit of 24 hours, a date two hours ahead holds the feed back, while one 25 hours
    // ahead is ignored. A date that cannot be read, or one equal to the present moment, does not
    // hold it back either.
    if (!record.retryAfter.has_content())
        return false;
    const auto until = read_date_text(record.retryAfter.value());
    const auto now = read_date_text(now_text);
    // The limit is converted to date_time units, because the difference of two date_time values is
    // compared with it.
    constexpr date_time longest = std::chrono::hours(longest_retry_wait).count() * one_hour;
    return until && now && *now < *until && *until - *now <= longest;
}

std::string gone_status(const feed_t& record) {
    return tr_text("net", "Канала больше нет (410 Gone) с ") + record.goneSince.value() + ".";
}

// The feed's files and read marks go with it to the names of its new address.
void move_feed(platform::tree_node& node, feed_t& record, const std::string& old_address,
               const apply_context& context) {
    feed_t before;
    before.xmlUrl = old_address;
    before.fileSuffix = record.fileSuffix;
    const std::string old_name = feed_file_name(before);
    settle_file_name(node);
    const std::string new_name = feed_file_name(record);
    if (old_name == new_name)
        return;
    move_feed_files(context.paths, old_name, new_name);
    if (context.reading)
        context.reading->rename_feed(old_name, new_name);
}

// Permanent redirects count for a move, else the feed's own word; an answer through a
// temporary redirect, or one that is not the feed, says nothing.
void note_answer_address(platform::tree_node& node, feed_t& record, const download_result& result,
                         const applier& apply, const apply_context& context) {
    std::optional<std::string> moved_to = result.fetch.moved_to;
    if (result.store && result.store->html)
        moved_to.reset();
    else if (!moved_to && result.store && !result.store->new_feed_url.empty())
        moved_to = result.store->new_feed_url;
    const auto old_address = note_move(record, moved_to, context.now_text);
    if (!old_address)
        return;
    move_feed(node, record, *old_address, context);
    if (context.feed_list)
        context.feed_list->set_modified(true);
    apply.say(2, tr_text("net", "Адрес канала изменён: с ") + decode_entities(*old_address) +
                     tr_text("net", " на ") + decode_entities(record.xmlUrl.value()) + ".");
}

} // namespace

std::string write_failure_code(int error) {
    using namespace status_codes;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return std::string(no_space);
    case EACCES:
    case EPERM:
        return std::string(no_permission);
    case EROFS:
        return std::string(read_only);
    case ENOENT:
        return std::string(no_folder);
    case ENOTDIR:
        return std::string(file_in_place);
    case EISDIR:
        return std::string(folder_in_place);
    case ENAMETOOLONG:
        return std::string(name_too_long);
    case EFBIG:
        return std::string(file_too_large);
    case EIO:
        return std::string(io_error);
    case EMFILE:
    case ENFILE:
        return std::string(too_many_files);
    }
    // The C library's own text follows the locale and need not be windows-1251; the
    // error's name is plain ASCII.
    if (const char* name = ::strerrorname_np(error))
        return std::string(error_named) + "|" + name;
    return std::string(error_named) + "|" + std::to_string(error);
}

std::string write_failure_reason(int error) {
    return status_text(write_failure_code(error));
}

std::string write_failure_status_code(int error, bool page) {
    std::string reason = write_failure_code(error);
    std::replace(reason.begin(), reason.end(), '|', '/');
    return std::string(page ? status_codes::write_page : status_codes::write_document) + "|" +
           reason;
}

std::string write_failure_status(int error, bool page) {
    return status_text(write_failure_status_code(error, page));
}

std::optional<download_request> begin_download(platform::tree_node& node,
                                               const apply_context& context,
                                               const std::string& default_user,
                                               const std::string& default_password) {
    if (context.events) {
        context.events->status_panel(2, "");
        context.events->tray_icon(tray_state::downloading);
    }
    feed_t* record = record_of(node);
    if (!record)
        return std::nullopt;
    if (!record->xmlUrl.has_content()) {
        record->force = false;
        return std::nullopt;
    }
    if (is_gone(*record) && !record->ask_again) {
        record->force = false;
        applier(node, *record, context).fail(gone_status(*record));
        return std::nullopt;
    }
    if (server_asked_to_wait(*record, context.now_text)) {
        record->force = false;
        applier(node, *record, context).fail_with(wait_status(record->retryAfter.value()));
        return std::nullopt;
    }
    set_feed_state(node, feed_state::downloading);
    move_login_out_of_address(node, *record, context);
    download_request request;
    request.caption = decode_entities(record->title.value());
    // The list keeps the address as XML text in windows-1251, characters it lacks as
    // references: the server is sent what a browser would send for the same address.
    request.address = request_address(text_to_utf8(decode_entities(record->xmlUrl.value())));
    request.stored_address = record->xmlUrl.value();
    request.file_name = feed_file_name(*record);
    request.feed_id = feed_identity(*record);
    request.keep = record->keep.value();
    request.stored_date = record->dateModified.value();
    request.etag = record->ETag.value();
    request.last_modified = record->lastModified.value();
    const bool own_user = record->user.has_content() || default_user.empty();
    const bool own_password = record->password.has_content() || default_password.empty();
    request.user = record->user.has_content() ? *record->user : default_user;
    request.password = record->password.has_content() ? *record->password : default_password;
    request.own_credentials = own_user && own_password;
    request.force = record->force;
    set_status(*record, status_codes::downloading);
    record->failed_data.clear();
    applier(node, *record, context).say(2, record->status);
    return request;
}

void apply_download(platform::tree_node& node, download_result& result,
                    const apply_context& context) {
    feed_t* record = record_of(node);
    if (!record)
        return;
    applier apply(node, *record, context);
    // Any other answer ends a wait the server asked for.
    record->retryAfter.reset();
    switch (result.fetch.outcome) {
    case fetch_result::kind::document:
        if (result.store)
            apply.document(result);
        break;
    case fetch_result::kind::unchanged:
        apply.unchanged(result.fetch.byte_count);
        break;
    case fetch_result::kind::failed:
        if (result.fetch.retry_until) {
            record->retryAfter = format_date_text(local_date_time(*result.fetch.retry_until));
            const std::string wait = wait_status(record->retryAfter.value());
            if (result.fetch.message_code.empty())
                result.fetch.message += " " + status_text(wait);
            else
                result.fetch.message_code += ";" + wait;
        }
        if (result.fetch.message_code.empty())
            apply.fail(result.fetch.message);
        else
            apply.fail_with(result.fetch.message_code);
        if (!result.fetch.failed_data.empty())
            record->failed_data = std::move(result.fetch.failed_data);
        break;
    case fetch_result::kind::error:
        apply.fail_other();
        break;
    }
    record->force = false;
    const feed_state state = feed_state_of(node);
    if (state == feed_state::failed) {
        note_failure(*record, result.fetch.http_status, context.now_text);
    } else if (state == feed_state::new_items || state == feed_state::nothing_new) {
        note_success(*record, context.now_text, result.store && result.store->new_item_count > 0);
        note_answer_address(node, *record, result, apply, context);
    }
    if (context.feed_list)
        context.feed_list->set_modified(true);
}

} // namespace orvik
