#include "net/download_worker.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "core/files.h"
#include "feeds/feed_node.h"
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

std::string http_error_text(long status) {
    return ansi("Ошибка HTTP ") + std::to_string(status) + ".";
}

// The content test looks only at the start of a download.
constexpr curl_off_t content_test_start = 100;
constexpr curl_off_t content_test_end = 10000;

constexpr std::chrono::milliseconds progress_caption_delay{100};

// How long finished downloads wait for others to share one flush of their files. A flush
// per file would cost more than the download; a window showing outcomes this late is still
// prompt.
constexpr std::chrono::milliseconds batch_time{250};
// The longest the outcomes of a batch hold the main thread at a time.
constexpr std::chrono::milliseconds apply_slice{10};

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

} // namespace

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
    if (context_->events)
        on_main_thread([this] { log_enabled_ = context_->events->log_enabled(); });
    transfer->accept_compressed = true;
    try {
        prepare();
        while (checkpoint()) {
            platform::tree_node* next = nullptr;
            {
                proxy_lock_ptr<thread_pool> locked(pool);
                if (!locked->queue_empty())
                    next = locked->next_node();
            }
            // One call into the main thread ends the last feed and begins the next.
            const auto request = finish_and_begin(next);
            if (!next)
                break;
            if (request)
                download(*request);
            // A pause must not keep the outcome from the window until the run goes on.
            if ((finished_ || !held_.empty()) && (suspended() || terminated()))
                finish_and_begin(nullptr);
        }
        if (finished_ || !held_.empty())
            finish_and_begin(nullptr);
    } catch (...) {
        // The downloads finished before are still applied; the failing one is not.
        platform::tree_node* failing = node_;
        finished_.reset();
        try {
            if (!held_.empty())
                finish_and_begin(nullptr);
        } catch (...) {
        }
        node_ = failing;
        notify_status("Error.");
        if (node_)
            notify_failed();
    }
    flush_stored_files();
}

void download_worker::flush_stored_files() {
    if (!files_stored_)
        return;
    files_stored_ = false;
    flush_file_systems(context_->paths.feeds_dir(), context_->paths.pages_dir());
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

apply_context download_worker::main_thread_context() const {
    apply_context context;
    context.pool = pool;
    context.events = context_->events;
    context.feed_list = context_->feed_list;
    context.now_text = format_date_text(local_date_time(now()));
    if (log_enabled_)
        context.log = [this](const std::string& text) {
            if (context_->events && node_)
                context_->events->log_line(index, caption_, text);
        };
    return context;
}

void download_worker::put_held_in_place() {
    const bool any_files = std::any_of(held_.begin(), held_.end(), [](const held_download& held) {
        return held.files.document || held.files.page;
    });
    if (any_files) {
        // The bytes reach the disk before any name points at them: a crash leaves the old
        // file or the new one, never a torn one.
        flush_file_systems(context_->paths.feeds_dir(), context_->paths.pages_dir());
        // The renames are flushed at the end of the run.
        files_stored_ = true;
    }
    // Before the renames: a document in place always has its items in the store.
    store_held_items();
    for (held_download& held : held_) {
        files_aside& files = held.files;
        std::optional<store_result>& store = held.result.store;
        const auto fail = [&](bool page) {
            store->outcome = store_result::kind::write_failed;
            store->write_error = errno;
            store->page_not_written = page;
            store->channel.reset();
        };
        if (files.document && !put_in_place(*files.document)) {
            fail(false);
            if (files.page)
                discard(*files.page);
            continue;
        }
        if (files.page && !put_in_place(*files.page)) {
            fail(true);
            continue;
        }
        if (store && store->outcome == store_result::kind::stored && files.note_items) {
            // New is what the last document lacked, whatever the dates say.
            store->new_item_count =
                context_->reading->note_document(files.feed_id, files.item_keys, files.today);
            if (files.new_by_identity)
                store->new_item_count = *files.new_by_identity;
            if (const auto counted = context_->reading->count(files.feed_id))
                store->unread = counted->unread;
        }
    }
}

items::retention download_worker::retention_of(const download_request& request) const {
    if (const auto own = items::read_retention(request.keep))
        return *own;
    return items::read_retention(setting([](settings& s) { return s.items_keep; }))
        .value_or(items::retention());
}

void download_worker::store_held_items() {
    if (!context_->items)
        return;
    std::vector<items::feed_document> batch;
    std::vector<files_aside*> owners;
    for (held_download& held : held_) {
        const std::optional<store_result>& store = held.result.store;
        if (held.files.kept && store && store->outcome == store_result::kind::stored) {
            batch.push_back(std::move(*held.files.kept));
            owners.push_back(&held.files);
        }
        held.files.kept.reset();
    }
    if (batch.empty())
        return;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
    const auto outcomes = context_->items->store_documents(std::move(batch), seconds);
    if (!outcomes) {
        notify_log(ansi("Новости не записаны в хранилище ") + context_->items->path() +
                   ansi(": они будут записаны со следующими."));
        return;
    }
    // New is what the feed never brought: the store remembers every identity, also of the
    // items that left the feed long ago.
    for (std::size_t i = 0; i < owners.size() && i < outcomes->size(); ++i)
        owners[i]->new_by_identity = (*outcomes)[i].new_items;
}

void download_worker::apply_held(held_download& held) {
    // The log names the feed whose outcome it tells.
    node_ = held.node;
    caption_ = held.caption;
    apply_download(*held.node, held.result, main_thread_context());
    proxy_lock_ptr<thread_pool>(pool)->feed_done();
}

std::optional<download_request> download_worker::finish_and_begin(platform::tree_node* next) {
    const auto user = setting([](settings& s) { return s.download_user; });
    const auto password = setting([](settings& s) { return s.download_password; });
    if (finished_ && node_) {
        if (held_.empty())
            held_since_ = std::chrono::steady_clock::now();
        held_.push_back({node_, caption_, std::move(*finished_), std::move(aside_)});
    } else {
        for (const auto& file : {aside_.document, aside_.page})
            if (file)
                discard(*file);
    }
    finished_.reset();
    aside_ = files_aside();
    const bool settle =
        !held_.empty() && (!next || suspended() || terminated() ||
                           std::chrono::steady_clock::now() - held_since_ >= batch_time);
    if (settle) {
        put_held_in_place();
        // As many outcomes a call as take a moment: the window's events get their turn
        // between calls. The last one shares its call with the next feed's beginning.
        size_t applied = 0;
        while (applied + 1 < held_.size()) {
            const size_t before = applied;
            on_main_thread([&] {
                const auto began = std::chrono::steady_clock::now();
                do
                    apply_held(held_[applied++]);
                while (applied + 1 < held_.size() &&
                       std::chrono::steady_clock::now() - began < apply_slice);
            });
            // Skipped: the pool is exiting and applies nothing more.
            if (applied == before)
                break;
        }
    }
    std::optional<download_request> request;
    on_main_thread([&] {
        if (settle)
            apply_held(held_.back());
        if (!next)
            return;
        node_ = next;
        const feed_t* record = record_of(*next);
        caption_ = record ? decode_entities(record->title.value()) : std::string(12, ' ');
        request = begin_download(*next, main_thread_context(), user, password);
        if (!request)
            proxy_lock_ptr<thread_pool>(pool)->feed_done();
    });
    if (settle)
        held_.clear();
    // Skipped while the pool exits: the node is left alone then.
    if (!request)
        node_ = next;
    return request;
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
                result.fetch.message = ansi("Документ слишком сложен для разбора.");
            } else if (cut_short(request, result.fetch.body)) {
                result.store.emplace();
                result.store->outcome = store_result::kind::bad_data;
                result.store->failed_data = result.fetch.body;
            } else {
                result.store = store(request, result.fetch.body, parse_bytes);
            }
        } catch (...) {
            result.fetch.outcome = fetch_result::kind::error;
            for (const auto& file : {aside_.document, aside_.page})
                if (file)
                    discard(*file);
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
    notify_log(ansi("Документ оборван, прежний был целым: он и остаётся."));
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
                notify_log(ansi("Проверка заголовка пропущена: канал ещё не загружался."));
            else if (!header_test(request, result))
                return result;
        }
        notify_log(ansi("Запрос GET..."));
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
            notify_log(ansi("Сервер запросил пароль открытым текстом по http; общий пароль "
                            "отправляется только по https."));
        if (const long status = transfer->status_code(); status >= 400) {
            // An error page is no new version of the feed: what is stored stays.
            result.outcome = fetch_result::kind::failed;
            result.message = http_error_text(status);
            result.retry_until = retry_after_moment(
                status, transfer->answer_header("Retry-After").value_or(""), now());
            result.failed_data = std::move(result.body);
            result.body.clear();
            return result;
        } else if (status == 304) {
            result.outcome = fetch_result::kind::unchanged;
            return result;
        }
        // Without a header test the GET's answer brings the tag the next run asks about.
        if (const auto tag = etag_of_answer(request.etag); !header_tested && tag && !tag->empty())
            result.new_etag = tag;
        result.new_last_modified =
            escape_xml(transfer->answer_header("Last-Modified").value_or(""));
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
    if (!etag)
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
    notify_log(ansi("Запрос HEAD..."));
    transfer->head(request.address);
    notify_log("HEAD - Ok.");
    const long status = transfer->status_code();
    if (const auto until = retry_after_moment(
            status, transfer->answer_header("Retry-After").value_or(""), now())) {
        // Asked to wait, the GET would be one request too many.
        log_report();
        result.outcome = fetch_result::kind::failed;
        result.message = http_error_text(status);
        result.retry_until = until;
        return false;
    }
    const auto& headers = transfer->headers;
    const auto server = headers.find("Server");
    if (server != headers.end() && server->second.find("UserGate") != std::string::npos) {
        notify_log(ansi("Ответ от прокси-сервера UserGate. Загрузка будет остановлена."));
        log_report();
        result.outcome = fetch_result::kind::failed;
        result.message = "UserGate error.";
        return false;
    }
    if (transfer->answer_header("ETag")) {
        const auto tag = etag_of_answer(request.etag);
        if (!tag) {
            check_state_ = unchanged;
            notify_log(ansi("ETag не изменялся, загрузка будет остановлена."));
        } else if (!tag->empty()) {
            result.new_etag = tag;
        }
    } else {
        notify_log(ansi("ETag в заголовке не найден."));
        const auto modified = transfer->answer_header("Last-Modified");
        if (!modified) {
            notify_log(ansi("Last-Modified в заголовке не найден."));
        } else {
            const auto stored = read_date_text(request.stored_date);
            const auto served = read_server_date(*modified);
            if (!stored || (!modified->empty() && !served)) {
                notify_log(ansi("Ошибка при проверке Last-Modified в заголовке."));
            } else if (served && *served < *stored) {
                check_state_ = unchanged;
                notify_log(ansi("Last-Modified старый, загрузка будет остановлена."));
            }
        }
    }
    if (check_state_ != unchanged)
        return true;
    log_report();
    result.outcome = fetch_result::kind::unchanged;
    return false;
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
        notify_log(ansi("Данные в формате HTML."));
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
    // written beside their files and put in place with the batch (put_held_in_place).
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

void download_worker::on_main_thread(const std::function<void()>& work) {
    if (pool.get() && pool.get()->exiting)
        return;
    context_->dispatcher->call(work);
}

void download_worker::notify_caption(const std::string& text) {
    message_ = text;
    on_main_thread([this] {
        if (!message_.empty() && node_)
            node_->set_text(message_);
    });
}

void download_worker::notify_progress(const std::string& text) {
    message_ = text;
    if (!context_->events)
        return; // nothing to show: spare the main thread a round trip
    on_main_thread([this] {
        if (context_->events)
            context_->events->status_panel(1, message_);
        add_log_line();
    });
}

void download_worker::notify_status(const std::string& text) {
    message_ = text;
    if (!context_->events)
        return;
    on_main_thread([this] {
        if (context_->events)
            context_->events->status_panel(2, message_);
        add_log_line();
    });
}

void download_worker::notify_failed() {
    on_main_thread([this] {
        if (!node_)
            return;
        // The run broke off: the record must not keep saying it is being downloaded.
        if (feed_t* record = record_of(*node_);
            record && feed_state_of(*node_) == feed_state::downloading)
            record->status = ansi("Ошибка загрузки.");
        set_feed_state(*node_, feed_state::failed);
    });
}

void download_worker::log_report() {
    // Building the report costs more than a HEAD request; only the log wants it.
    if (log_enabled_)
        notify_log(report());
}

void download_worker::notify_log(const std::string& text) {
    if (!log_enabled_)
        return;
    message_ = text;
    on_main_thread([this] { add_log_line(); });
}

void download_worker::add_log_line() {
    if (log_enabled_ && context_->events && !message_.empty() && node_)
        context_->events->log_line(index, caption_, message_);
}

void download_worker::run_ended() {
    if (!pool.get() || !context_->events)
        return;
    on_main_thread([this] {
        proxy_lock_ptr<thread_pool> locked(pool);
        // The others may still be downloading: only the last one to end says the run is done.
        const bool last = locked->all_finished();
        message_ = last ? ansi("Готово.") : locked->progress_text();
        if (!context_->events)
            return;
        context_->events->status_panel(1, message_);
        add_log_line();
        if (last && report_finish) {
            context_->events->tray_icon(locked->updated() ? tray_state::news : tray_state::idle);
            context_->events->run_finished();
        }
    });
}

} // namespace orvik
