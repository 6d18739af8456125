#include "net/download_worker.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "content/texts.h"
#include "core/files.h"
#include "feeds/feed_node.h"
#include "feeds/feed_status.h"
#include "items/kept_document.h"
#include "net/document_checks.h"
#include "net/download_checks.h"
#include "reading/reading_marks.h"
#include "view/page_generator.h"
#include "view/rss2html.h"
#include "xml/pool_allocator.h"
#include "xml/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <malloc.h>

namespace orvik {
namespace {

std::string http_error_code(long status) {
    return std::string(status_codes::http_error) + "|" + std::to_string(status);
}

// The content test looks only at the start of a download.
constexpr curl_off_t content_test_start = 100;
constexpr curl_off_t content_test_end = 10000;

constexpr std::chrono::milliseconds progress_caption_delay{100};

// Parsing takes memory by the document's tags and text, a document of nothing but tags some
// thirty times its size: documents take turns by what they will take (the pool's
// parse_memory). After one that took more than this the worker gives back what it kept of
// it, or with many workers what each keeps of its largest would add up.
constexpr std::size_t large_parse_bytes = 8u << 20;

// The channel's title as the feed list keeps titles: windows-1251, references escaped.
std::string list_title(const channel_t& channel) {
    channel_t header;
    header.title = channel.title;
    header.convert_channel(channel.encoding, false);
    header.decode_channel_entities();
    const auto first = header.title.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = header.title.find_last_not_of(" \t\r\n");
    return escape_xml(header.title.substr(first, last - first + 1));
}

// Applies a stored download's outcome on the main thread.
void apply_stored(const download_context& context, const lock_ref<thread_pool>& pool,
                  stored_download& download) {
    apply_context applying;
    applying.pool = pool;
    applying.events = context.events;
    applying.feed_list = context.feed_list;
    applying.paths = context.paths;
    applying.reading = context.reading;
    applying.now_text =
        format_date_text(local_date_time((context.time ? *context.time : system_time()).now()));
    if (download.log_enabled && context.events)
        applying.log = [&](const std::string& text) {
            if (context.events)
                context.events->log_line(download.worker_index, download.caption, text);
        };
    if (download.items_not_stored && context.events && context.items)
        context.events->log_line(download.worker_index, download.caption,
                                 tr_text("net", "Новости не записаны в хранилище ") +
                                     context.items->path() +
                                     tr_text("net", ": они будут записаны со следующими."));
    apply_download(*download.node, download.result, applying);
    proxy_lock_ptr<thread_pool>(pool)->feed_done();
}

} // namespace

// What the workers of one pool share: the batch their downloads are stored with and the
// queue of what they have the main thread show.
struct download_pipeline final : pool_service {
    download_pipeline(const std::shared_ptr<const download_context>& context,
                      const lock_ref<thread_pool>& pool)
        : shown(platform::main_thread_queue::make(*context->dispatcher)),
          batch({context->paths, context->reading, context->items,
                 [context] {
                     const clock::time_point now =
                         (context->time ? *context->time : system_time()).now();
                     return static_cast<std::int64_t>(
                         std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch())
                             .count());
                 },
                 [context, pool, queue = shown](download_batch&& settled) {
                     std::vector<std::function<void()>> outcomes;
                     outcomes.reserve(settled.downloads.size());
                     for (stored_download& download : settled.downloads)
                         outcomes.push_back(
                             [context, pool,
                              held = std::make_shared<stored_download>(std::move(download))] {
                                 apply_stored(*context, pool, *held);
                             });
                     queue->push_all(std::move(outcomes));
                 }}) {}

    void shut_down() override {
        shown->close();
        batch.shut_down();
    }

    std::shared_ptr<platform::main_thread_queue> shown;
    store_batch batch;
};

download_worker::download_worker(int index, lock_ref<thread_pool> pool,
                                 std::shared_ptr<const download_context> context)
    : thread(index, pool), context_(std::move(context)) {
    transfer->progress_callback = &download_worker::progress;
    transfer->progress_context = this;
    transfer->header_callback = &orvikcurl::collect_header;
    transfer->header_context = transfer.get();
}

download_worker::~download_worker() {
    // The run uses this object's members: it must be over before they go.
    terminate();
    join();
}

thread_pool::worker_factory
download_worker::factory(std::shared_ptr<const download_context> context) {
    return [context](int index, const lock_ref<thread_pool>& pool) {
        return sh_ptr<thread>(new download_worker(index, pool, context));
    };
}

void download_worker::run() {
    {
        proxy_lock_ptr<thread_pool> locked(pool);
        if (!locked->service)
            locked->service = std::make_shared<download_pipeline>(context_, pool);
        pipeline_ = std::static_pointer_cast<download_pipeline>(locked->service);
    }
    if (context_->events)
        ask_main_thread([this] { log_enabled_ = context_->events->log_enabled(); });
    transfer->accept_compressed = true;
    std::optional<began_feed> ahead;
    try {
        prepare();
        while (checkpoint()) {
            std::optional<began_feed> current = ahead ? std::move(ahead) : begin_next(false);
            ahead.reset();
            if (!current)
                break;
            if (!pipeline_->shown->wait_for(current->asked))
                break; // the program ends
            // The next feed's record is copied on the main thread while this one downloads.
            if (!suspended() && !terminated())
                ahead = begin_next(true);
            node_ = current->node;
            caption_ = current->answer->caption;
            if (current->answer->request)
                download(*current->answer->request);
            hand_over();
        }
    } catch (...) {
        // The downloads finished before are still applied; the failing one is not.
        finished_.reset();
        aside_.discard_files();
        aside_ = files_aside();
        notify_status("Error.");
        if (node_)
            notify_failed();
    }
    if (ahead)
        give_back(*ahead);
    // The run's outcomes are stored and on their way to the window before it says the run
    // is over.
    pipeline_->batch.settle_now();
}

void download_worker::prepare() {
    {
        proxy_lock_ptr<thread_pool> locked(pool);
        settings_ = locked->app_settings;
    }
    make_generator();
    proxy_set_ = setting([](settings& s) { return s.proxy_enabled; });
    if (proxy_set_) {
        transfer->proxy_host = setting([](settings& s) { return s.proxy_adress; });
        const auto port = setting([](settings& s) { return s.proxy_port; });
        // A port that is no number ends the run before any feed is touched.
        transfer->proxy_port = port.empty() ? 0 : std::stoi(port);
    } else {
        transfer->proxy_host.clear();
        transfer->proxy_port = 0;
    }
    transfer->proxy_user = setting([](settings& s) { return s.proxy_user; });
    transfer->proxy_password = setting([](settings& s) { return s.proxy_password; });
    transfer->user_agent = orvikcurl::default_user_agent;
}

void download_worker::make_generator() {
    generator_ = std::make_unique<rss2html>();
    proxy_lock_ptr<settings> values(settings_);
    configure_page_generator(*generator_, *values, context_->program_dir);
}

clock::time_point download_worker::now() const {
    return (context_->time ? *context_->time : system_time()).now();
}

std::string download_worker::now_text() const {
    return format_date_text(local_date_time(now()));
}

items::retention download_worker::retention_of(const download_request& request) const {
    if (const auto own = items::read_retention(request.keep))
        return *own;
    return items::read_retention(setting([](settings& s) { return s.items_keep; }))
        .value_or(items::retention());
}

void download_worker::hand_over() {
    if (finished_ && node_)
        pipeline_->batch.add(
            {node_, caption_, index, log_enabled_, std::move(*finished_), std::move(aside_)});
    else
        aside_.discard_files();
    finished_.reset();
    aside_ = files_aside();
}

std::optional<download_worker::began_feed> download_worker::begin_next(bool ahead) {
    if (pool.get() && pool.get()->exiting)
        return std::nullopt;
    platform::tree_node* next = nullptr;
    {
        proxy_lock_ptr<thread_pool> locked(pool);
        // Ahead only while there is a feed for every worker: an idle worker must not wait
        // while another holds two feeds.
        const size_t enough = ahead ? static_cast<size_t>(locked->worker_count()) : 0;
        if (locked->queue_size() > enough)
            next = locked->next_node();
    }
    if (!next)
        return std::nullopt;
    began_feed feed{next, std::make_shared<began_answer>(), nullptr};
    const auto user = setting([](settings& s) { return s.download_user; });
    const auto password = setting([](settings& s) { return s.download_password; });
    // The one question of a feed: its record belongs to the main thread.
    feed.asked = pipeline_->shown->ask_ahead([context = context_, pool = pool, index = index,
                                              logged = log_enabled_, now_text = now_text(), next,
                                              answer = feed.answer, user, password] {
        const feed_t* record = record_of(*next);
        answer->caption = record ? decode_entities(record->title.value()) : std::string(12, ' ');
        if (record) {
            answer->status = record->status;
            answer->failed_data = record->failed_data;
            answer->force = record->force;
            answer->state = feed_state_of(*next);
        }
        apply_context begin;
        begin.pool = pool;
        begin.events = context->events;
        begin.feed_list = context->feed_list;
        begin.now_text = now_text;
        if (logged && context->events)
            begin.log = [context, index, caption = answer->caption](const std::string& text) {
                if (context->events)
                    context->events->log_line(index, caption, text);
            };
        answer->request = begin_download(*next, begin, user, password);
        if (!answer->request)
            proxy_lock_ptr<thread_pool>(pool)->feed_done();
    });
    return feed;
}

void download_worker::give_back(const began_feed& feed) {
    // Begun ahead but never downloaded (the run was stopped): the feed goes back to what it
    // was before, as a queued feed does at a stop.
    if (!pipeline_->shown->wait_for(feed.asked) || !feed.answer->request)
        return;
    show([node = feed.node, answer = feed.answer] {
        if (feed_t* record = record_of(*node)) {
            record->status = answer->status;
            record->failed_data = answer->failed_data;
            record->force = answer->force;
        }
        set_feed_state(*node,
                       answer->state == feed_state::queued ? feed_state::idle : answer->state);
    });
}

void download_worker::download(const download_request& request) {
    check_state_ = not_checked;
    stored_date_ = request.stored_date;
    download_result result;
    result.page_path = context_->paths.page_path_named(request.file_name);
    result.fetch = fetch(request);
    if (result.fetch.outcome == fetch_result::kind::document) {
        try {
            const std::size_t parse_bytes = parse_memory_estimate(result.fetch.body);
            if (parse_bytes > thread_pool::parse_memory_limit) {
                // Alone it would take more than all documents together may.
                result.fetch.outcome = fetch_result::kind::failed;
                result.fetch.message_code = std::string(status_codes::too_complex);
                result.fetch.message = status_text(result.fetch.message_code);
            } else if (cut_short(request, result.fetch.body)) {
                result.store.emplace();
                result.store->outcome = store_result::kind::bad_data;
                result.store->failed_data = result.fetch.body;
            } else {
                result.store = store(request, result.fetch.body, parse_bytes);
            }
        } catch (...) {
            result.fetch.outcome = fetch_result::kind::error;
            aside_.discard_files();
            aside_ = files_aside();
        }
        // Stored by now; the outcome waiting for the main thread needs no copy of it.
        std::string().swap(result.fetch.body);
    }
    body_room_ = memory_budget::share();
    finished_ = std::move(result);
}

bool download_worker::cut_short(const download_request& request, const std::string& body) {
    if (body.empty() || check_markup(body) != markup_state::cut_short)
        return false;
    // Many feeds are not well-formed and parse all the same, and a feed may turn so; one that
    // was and now ends before its root does lost its end on the way (a Content-Length
    // shorter than the body, say).
    std::string stored;
    const std::string path = context_->paths.document_path_named(request.file_name);
    if (!orvik::xml::read_text_file(path, stored) ||
        check_markup(stored) != markup_state::well_formed)
        return false;
    notify_log(tr_text("net", "Документ оборван, прежний был целым: он и остаётся."));
    return true;
}

fetch_result download_worker::fetch(const download_request& request) {
    fetch_result result;
    try {
        // The time-out bounds the feed, HEAD and GET together.
        auto began = std::chrono::steady_clock::now();
        transfer->set_connect_timeout(timeout / 1000);
        transfer->set_transfer_timeout(timeout);
        transfer->user = request.user;
        transfer->password = request.password;
        transfer->credentials_need_safe_channel = !request.own_credentials;
        tests_allowed_ =
            !request.force && setting([](settings& s) { return s.download_auto_release; });
        bool header_tested = false;
        if (tests_allowed_) {
            header_tested = header_test_can_stop(request);
            if (!header_tested)
                notify_log(
                    tr_text("net", "Проверка заголовка пропущена: канал ещё не загружался."));
            else if (!header_test(request, result))
                return result;
        }
        notify_log(tr_text("net", "Запрос GET..."));
        last_percent_ = -1;
        // Waiting for room is no server's slowness: it does not count against the time-out.
        const auto asked = std::chrono::steady_clock::now();
        body_room_ = pool.get()->transfer_memory.take(
            std::min(transfer->max_body_bytes, thread_pool::transfer_memory_limit));
        get_started_ = std::chrono::steady_clock::now();
        began += get_started_ - asked;
        if (header_tested) {
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(get_started_ - began);
            // 0 would mean no limit at all.
            transfer->set_transfer_timeout(std::max<long>(1, timeout - spent.count()));
        }
        transfer->get(request.address, validators(request));
        result.body = transfer->take_body();
        body_room_.shrink_to(result.body.capacity());
        notify_log("GET - Ok.");
        log_report();
        const auto figures = transfer->statistics();
        result.byte_count =
            static_cast<std::int64_t>(figures.download_bytes) + figures.header_bytes;
        {
            proxy_lock_ptr<thread_pool> locked(pool);
            locked->total_bytes += result.byte_count;
        }
        if (transfer->credentials_withheld())
            notify_log(tr_text("net",
                               "Сервер запросил пароль открытым текстом по http; общий пароль "
                               "отправляется только по https."));
        if (const long status = transfer->status_code(); status >= 400) {
            // An error page is no new version of the feed: what is stored stays.
            result.outcome = fetch_result::kind::failed;
            result.http_status = status;
            result.message_code = http_error_code(status);
            result.message = status_text(result.message_code);
            result.retry_until = retry_after_moment(
                status, transfer->answer_header("Retry-After").value_or(""), now());
            result.failed_data = std::move(result.body);
            result.body.clear();
            return result;
        }
        note_redirects(request, result);
        if (transfer->status_code() == 304) {
            result.outcome = fetch_result::kind::unchanged;
            return result;
        }
        // Without a header test the GET's answer brings the tag the next run asks about.
        if (const auto tag = etag_of_answer(request.etag); !header_tested && tag && !tag->empty())
            result.new_etag = tag;
        const std::string modified = transfer->answer_header("Last-Modified").value_or("");
        result.new_last_modified =
            modified.size() <= longest_validator ? escape_xml(modified) : std::string();
        result.outcome = fetch_result::kind::document;
    } catch (const orvikcurl_exception& failure) {
        log_report();
        // A transfer the content test aborted is an unchanged feed; any other is a failure.
        result.outcome =
            check_state_ == unchanged ? fetch_result::kind::unchanged : fetch_result::kind::failed;
        // The status says it in the user's words, the log keeps the library's own.
        if (result.outcome == fetch_result::kind::failed)
            notify_log(failure.what());
        result.message = failure.reason();
        result.message_code = failure.code();
    } catch (...) {
        result.outcome = fetch_result::kind::error;
    }
    return result;
}

std::vector<std::string> download_worker::validators(const download_request& request) const {
    // A forced download asks for the whole document, and validators of a document that is
    // gone would only bring a 304 with nothing to show.
    std::error_code error;
    if (request.force || !std::filesystem::is_regular_file(
                             context_->paths.document_path_named(request.file_name), error))
        return {};
    return conditional_headers(request.etag, request.last_modified);
}

std::optional<std::string> download_worker::etag_of_answer(const std::string& stored) const {
    // The answer's own tag, however its name is spelt (HTTP/2 spells every name in lower
    // case), and not a redirect's.
    const auto etag = transfer->answer_header("ETag");
    if (!etag || etag->size() > longest_validator)
        return std::string();
    // Kept as the feed list file stores it: a weak tag's quote would break the attribute.
    std::string tag = escape_xml(etag_value(*etag));
    if (!tag.empty() && tag == stored)
        return std::nullopt;
    return tag;
}

bool download_worker::header_test_can_stop(const download_request& request) const {
    return proxy_set_ || !request.etag.empty() || !request.stored_date.empty();
}

bool download_worker::header_test(const download_request& request, fetch_result& result) {
    notify_log(tr_text("net", "Запрос HEAD..."));
    transfer->head(request.address);
    notify_log("HEAD - Ok.");
    const long status = transfer->status_code();
    if (const auto until = retry_after_moment(
            status, transfer->answer_header("Retry-After").value_or(""), now())) {
        // Asked to wait, the GET would be one request too many.
        log_report();
        result.outcome = fetch_result::kind::failed;
        result.message_code = http_error_code(status);
        result.message = status_text(result.message_code);
        result.retry_until = until;
        return false;
    }
    const auto& headers = transfer->headers;
    const auto server = headers.find("Server");
    if (server != headers.end() && server->second.find("UserGate") != std::string::npos) {
        notify_log(tr_text("net", "Ответ от прокси-сервера UserGate. Загрузка будет остановлена."));
        log_report();
        result.outcome = fetch_result::kind::failed;
        result.message = "UserGate error.";
        return false;
    }
    if (transfer->answer_header("ETag")) {
        const auto tag = etag_of_answer(request.etag);
        if (!tag) {
            check_state_ = unchanged;
            notify_log(tr_text("net", "ETag не изменялся, загрузка будет остановлена."));
        } else if (!tag->empty()) {
            result.new_etag = tag;
        }
    } else {
        notify_log(tr_text("net", "ETag в заголовке не найден."));
        const auto modified = transfer->answer_header("Last-Modified");
        if (!modified) {
            notify_log(tr_text("net", "Last-Modified в заголовке не найден."));
        } else {
            const auto stored = read_date_text(request.stored_date);
            const auto served = read_server_date(*modified);
            if (!stored || (!modified->empty() && !served)) {
                notify_log(tr_text("net", "Ошибка при проверке Last-Modified в заголовке."));
            } else if (served && *served < *stored) {
                check_state_ = unchanged;
                notify_log(tr_text("net", "Last-Modified старый, загрузка будет остановлена."));
            }
        }
    }
    if (check_state_ != unchanged)
        return true;
    log_report();
    note_redirects(request, result);
    result.outcome = fetch_result::kind::unchanged;
    return false;
}

void download_worker::note_redirects(const download_request& request, fetch_result& result) {
    if (const auto target = permanent_move(request.address, transfer->answers)) {
        result.moved_to = listed_address(*target);
        notify_log(tr_text("net", "Постоянная переадресация на ") + *target + ".");
    }
}

store_result download_worker::store(const download_request& request, const std::string& body,
                                    std::size_t parse_bytes) {
    store_result result;
    {
        const memory_budget::share turn = pool.get()->parse_memory.take(parse_bytes);
        result = store_document(request, body);
        if (parse_bytes <= large_parse_bytes)
            return result;
        // The generator keeps the last page, its items and the channel until the next feed.
        make_generator();
    }
    // What the document's tree took goes back to the system before the next one comes, or
    // every worker's heap would keep the largest it ever parsed.
    orvik::xml::chunk_arena::free_spare_chunks();
    ::malloc_trim(0);
    return result;
}

store_result download_worker::store_document(const download_request& request,
                                             const std::string& body) {
    store_result result;
    if (body.empty())
        return result;
    // Parsed once: the page is made from a copy, the news list may take the original. A feed
    // not on display needs no copy; should it come on display meanwhile, the news list reads
    // the stored document.
    auto channel = std::make_shared<channel_t>();
    channel->parse_text(body);
    result.title = list_title(*channel);
    if (const auto address = listed_address(channel->new_address))
        result.new_feed_url = *address;
    const std::vector<std::uint64_t> item_keys =
        context_->reading ? identity_keys(*channel) : std::vector<std::uint64_t>();
    std::optional<items::feed_document> kept;
    if (context_->items && !channel->is_html) {
        kept = items::kept_document(request.feed_id, *channel);
        kept->keep = retention_of(request);
        // The page and the news list show the items that left the feed after its own.
        items::add_kept_items(*channel, *context_->items, request.feed_id);
    }
    generator_->set_reference_date(request.stored_date.empty() ? "01.01.1950 00:00:00"
                                                               : request.stored_date);
    const bool is_html = channel->is_html;
    result.html = is_html;
    bool on_display = false;
    {
        proxy_lock_ptr<thread_pool> locked(pool);
        ++locked->documents_parsed;
        on_display = locked->displayed_node == node_;
    }
    if (on_display) {
        generator_->generate_channel(*channel, request.stored_address);
    } else {
        generator_->generate_channel(std::move(*channel), request.stored_address);
        channel.reset();
    }
    if (is_html) {
        notify_log(tr_text("net", "Данные в формате HTML."));
        if (body.find("<title>404") != std::string::npos) {
            result.outcome = store_result::kind::not_found;
            result.failed_data = body;
            return result;
        }
    }
    if (generator_->no_items()) {
        result.outcome = store_result::kind::bad_data;
        result.failed_data = body;
        notify_log(body);
        return result;
    }
    // A document or page that cannot be written is a failure, never "updated". Both are
    // written beside their files and put in place with the batch (store_batch).
    const std::string document_path = context_->paths.document_path_named(request.file_name);
    const std::string page_path = context_->paths.page_path_named(request.file_name);
    const std::int32_t today = day_number(now());
    if (context_->reading && !is_html)
        adopt_stored_document(*context_->reading, request.feed_id, document_path, today);
    files_aside files;
    // The line end the document is stored with, added without a copy of the body.
    files.document = write_aside(document_path, xml::to_text_mode(body) + "\r\n");
    if (files.document->temporary.empty()) {
        result.outcome = store_result::kind::write_failed;
        result.write_error = errno;
        return result;
    }
    files.page = write_aside(page_path, generator_->page_bytes());
    if (files.page->temporary.empty()) {
        result.outcome = store_result::kind::write_failed;
        result.write_error = errno;
        result.page_not_written = true;
        files.page.reset();
        aside_ = std::move(files);
        return result;
    }
    result.outcome = store_result::kind::stored;
    result.item_count = generator_->item_count();
    result.new_item_count = generator_->new_item_count();
    files.note_items = context_->reading && !is_html;
    files.feed_id = request.feed_id;
    files.kept = std::move(kept);
    files.item_keys = item_keys;
    files.today = today;
    aside_ = std::move(files);
    result.channel = std::move(channel);
    return result;
}

std::string download_worker::report() const {
    report_facts facts;
    facts.index = index;
    facts.caption = caption_;
    facts.url = transfer->without_credentials(transfer->url);
    facts.stored_date = stored_date_;
    facts.time_of_day = local_time_of_day_text(now());
    return statistics_report(facts, transfer->statistics(), transfer->headers);
}

int download_worker::progress(void* context, curl_off_t expected, curl_off_t received, curl_off_t,
                              curl_off_t) {
    return static_cast<download_worker*>(context)->on_progress(expected, received);
}

int download_worker::on_progress(curl_off_t expected, curl_off_t received) {
    // Between two blocks of a download is a safe point: a paused worker holds here.
    if (!checkpoint())
        return 1;
    if (expected <= 0)
        return 0;
    const int percent = static_cast<int>(std::min<curl_off_t>(100, received * 100 / expected));
    // The library reports far more often than the percentage changes.
    // A caption that would stand for less than the blink of an eye is not worth a call into
    // the main thread: a short download shows only its outcome.
    if (percent != last_percent_ &&
        std::chrono::steady_clock::now() - get_started_ >= progress_caption_delay) {
        last_percent_ = percent;
        notify_caption(caption_ + " (" + std::to_string(percent) + "%)");
    }
    if (check_state_ == not_checked && received > content_test_start &&
        received < content_test_end) {
        check_state_ = checked;
        if (tests_allowed_ && content_says_unchanged()) {
            check_state_ = unchanged;
            return 1;
        }
    }
    return 0;
}

bool download_worker::content_says_unchanged() {
    const auto stored = read_date_text(stored_date_);
    if (!stored)
        return false;
    const std::string date_text = channel_date_text(transfer->body());
    if (date_text.empty())
        return false;
    const auto channel_date = read_server_date(date_text);
    return channel_date && *channel_date < *stored;
}

void download_worker::ask_main_thread(std::function<void()> work) {
    if (pool.get() && pool.get()->exiting)
        return;
    pipeline_->shown->ask(std::move(work));
}

void download_worker::show(std::function<void()> work) {
    if (pool.get() && pool.get()->exiting)
        return;
    pipeline_->shown->push(std::move(work));
}

void download_worker::notify_caption(const std::string& text) {
    if (!node_)
        return;
    show([node = node_, text] { node->set_text(text); });
}

void download_worker::notify_status(const std::string& text) {
    if (!context_->events)
        return; // nothing to show: spare the main thread the work
    show([context = context_, index = index, caption = caption_, text,
          logged = log_enabled_ && node_] {
        if (!context->events)
            return;
        context->events->status_panel(2, text);
        if (logged)
            context->events->log_line(index, caption, text);
    });
}

void download_worker::notify_failed() {
    show([node = node_] {
        // The run broke off: the record must not keep saying it is being downloaded.
        if (feed_t* record = record_of(*node);
            record && feed_state_of(*node) == feed_state::downloading)
            set_status(*record, status_codes::load_error);
        set_feed_state(*node, feed_state::failed);
    });
}

void download_worker::log_report() {
    // Building the report costs more than a HEAD request; only the log wants it.
    if (log_enabled_)
        notify_log(report());
}

void download_worker::notify_log(const std::string& text) {
    if (!log_enabled_ || !context_->events || !node_ || text.empty())
        return;
    show([context = context_, index = index, caption = caption_, text] {
        if (context->events)
            context->events->log_line(index, caption, text);
    });
}

void download_worker::run_ended() {
    if (!pool.get() || !pipeline_)
        return;
    bool last = false;
    {
        // Decided here, in the order the workers end: every other worker has handed its
        // news on before this one's end is queued.
        proxy_lock_ptr<thread_pool> locked(pool);
        last = locked->all_finished() && !locked->run_end_told;
        if (last)
            locked->run_end_told = true;
    }
    // Waits until the window has shown the run's news: a worker counts as ended only then.
    const std::uint64_t place = pipeline_->shown->push(
        [context = context_, pool = pool, index = index, caption = caption_,
         logged = log_enabled_ && node_, report = report_finish.load(), last] {
            proxy_lock_ptr<thread_pool> locked(pool);
            download_events* events = context->events;
            // Once the run's end is told, a worker ending after it has nothing to add.
            if (!events || (!last && locked->run_end_told))
                return;
            const std::string text = last ? tr_text("net", "Готово.") : locked->progress_text();
            events->status_panel(1, text);
            if (logged)
                events->log_line(index, caption, text);
            if (last && report) {
                events->tray_icon(locked->updated() ? tray_state::news : tray_state::idle);
                events->run_finished();
            }
        });
    if (place)
        pipeline_->shown->wait_for(place);
}

} // namespace orvik
