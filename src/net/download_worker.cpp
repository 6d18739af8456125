#include "net/download_worker.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "core/files.h"
#include "feeds/feed_node.h"
#include "net/download_checks.h"
#include "view/rss2html.h"
#include "xml/text.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace orvik {
namespace {

constexpr int tray_downloading = 13;
constexpr int tray_done = 12;
constexpr int tray_done_with_news = 15;

// The content test looks only at the start of a download.
constexpr curl_off_t content_test_start = 100;
constexpr curl_off_t content_test_end = 10000;

const std::string& unchanged_message() {
    static const std::string text = ansi("Канал не обновлялся.");
    return text;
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
            {
                proxy_lock_ptr<thread_pool> locked(pool);
                if (locked->queue_empty())
                    break;
                node_ = locked->next_node();
            }
            if (node_)
                download_node();
        }
        notify_progress(ansi("Готово."));
    } catch (...) {
        notify_status("Error.");
        if (node_)
            notify_icon(tree_image::failed);
    }
    flush_stored_files();
}

void download_worker::flush_stored_files() {
    if (!files_stored_)
        return;
    files_stored_ = false;
    flush_file_system(context_->feeds_dir);
    if (context_->pages_dir != context_->feeds_dir)
        flush_file_system(context_->pages_dir);
}

void download_worker::prepare() {
    {
        proxy_lock_ptr<thread_pool> locked(pool);
        settings_ = locked->app_settings;
    }
    generator_ = std::make_unique<rss2html>();
    generator_->set_program_dir(context_->program_dir);
    if (setting([](settings& s) { return s.styles_enabled; }))
        generator_->load_styles(setting([](settings& s) { return s.styles_file; }));
    if (setting([](settings& s) { return s.templates_enabled; })) {
        const auto file = setting([](settings& s) { return s.templates_file; });
        std::error_code error;
        if (std::filesystem::exists(file, error))
            generator_->load_template(file);
    }
    if (setting([](settings& s) { return s.proxy_enabled; })) {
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

void download_worker::download_node() {
    check_state_ = not_checked;
    caption_ = std::string(12, ' ');
    notify_status("");
    notify_tray(tray_downloading);
    feed_t* record = record_of(*node_);
    if (!record)
        return;
    if (record->xmlUrl.has_content()) {
        try {
            download_feed(*record);
        } catch (const orvikcurl_exception& failure) {
            fail_transfer(*record, failure.what());
        } catch (...) {
            fail_other(*record);
        }
    }
    record->force = false;
}

void download_worker::download_feed(feed_t& record) {
    byte_count_ = 0;
    new_etag_.reset();
    notify_icon(tree_image::downloading);
    transfer->set_connect_timeout(timeout / 1000);
    stored_date_ = record.dateModified.value();
    transfer->user = record.user.has_content()
                         ? *record.user
                         : setting([](settings& s) { return s.download_user; });
    transfer->password = record.password.has_content()
                             ? *record.password
                             : setting([](settings& s) { return s.download_password; });
    caption_ = decode_entities(record.title.value());
    const std::string address = decode_entities(record.xmlUrl.value());
    record.status = ansi("Загрузка...");
    notify_status(record.status);
    record.failed_data.clear();

    tests_allowed_ = !record.force && setting([](settings& s) { return s.download_auto_release; });
    if (tests_allowed_)
        header_test(record, address);

    notify_log(ansi("Запрос GET..."));
    last_percent_ = -1;
    const std::string body = transfer->get(address);
    notify_log("GET - Ok.");
    notify_log(report());
    const auto figures = transfer->statistics();
    byte_count_ = static_cast<std::int64_t>(figures.download_bytes) + figures.header_bytes;
    {
        proxy_lock_ptr<thread_pool> locked(pool);
        locked->total_bytes += byte_count_;
    }
    store_feed(record, body);
}

void download_worker::header_test(feed_t& record, const std::string& address) {
    notify_log(ansi("Запрос HEAD..."));
    transfer->head(address);
    notify_log("HEAD - Ok.");
    const auto& headers = transfer->headers;
    const auto server = headers.find("Server");
    if (server != headers.end() && server->second.find("UserGate") != std::string::npos) {
        notify_log(ansi("Ответ от прокси-сервера UserGate. Загрузка будет остановлена."));
        throw orvikcurl_exception("UserGate error.");
    }
    const auto etag = headers.find("ETag");
    if (etag != headers.end()) {
        // Kept as the feed list file stores it: a weak tag's quote would break the attribute.
        const std::string tag = escape_xml(etag_value(etag->second));
        if (!tag.empty()) {
            if (record.ETag == tag) {
                check_state_ = unchanged;
                notify_log(ansi("ETag не изменялся, загрузка будет остановлена."));
            } else {
                new_etag_ = tag;
            }
        }
    } else {
        notify_log(ansi("ETag в заголовке не найден."));
        const auto modified = headers.find("Last-Modified");
        if (modified == headers.end()) {
            notify_log(ansi("Last-Modified в заголовке не найден."));
        } else {
            const auto stored = read_date_text(stored_date_);
            const auto served = read_server_date(modified->second);
            if (!stored || (!modified->second.empty() && !served)) {
                notify_log(ansi("Ошибка при проверке Last-Modified в заголовке."));
            } else if (served && *served < *stored) {
                check_state_ = unchanged;
                notify_log(ansi("Last-Modified старый, загрузка будет остановлена."));
            }
        }
    }
    if (check_state_ == unchanged)
        throw orvikcurl_exception(unchanged_message());
}

void download_worker::store_feed(feed_t& record, const std::string& body) {
    const std::string document_path = context_->feeds_dir + document_file_name(*record.xmlUrl);
    const std::string page_path = context_->pages_dir + page_file_name(*record.xmlUrl);
    if (body.empty())
        return end_without_data(record, ansi("Нет данных."));
    if (!record.dateModified.has_content())
        record.dateModified = "01.01.1950 00:00:00";
    if (!record.datePrevious.has_content())
        record.datePrevious = "01.01.1950 00:00:00";
    generator_->set_reference_date(*record.dateModified);
    generator_->generate_text(body, *record.xmlUrl);
    if (generator_->channel().is_html) {
        notify_log(ansi("Данные в формате HTML."));
        if (body.find("<title>404") != std::string::npos) {
            record.failed_data = body;
            throw orvikcurl_exception("404 - Not Found.");
        }
    }
    if (generator_->no_items()) {
        end_without_data(record, ansi("Сбойные данные."));
        record.failed_data = body;
        notify_log(body);
        return;
    }
    // A document or page that cannot be written is a failure, never "updated". Both are
    // flushed once at the end of the run: a flush per file would cost more than the download.
    files_stored_ = true;
    if (!write_text_file(document_path, body + "\n", durability::deferred) ||
        !replace_file(page_path, generator_->page_bytes(), durability::deferred))
        throw std::runtime_error("cannot write the feed's files");
    if (new_etag_)
        record.ETag = *new_etag_;
    record.count = std::to_string(generator_->item_count());
    record.countUpdated = std::to_string(generator_->new_item_count());
    notify_progress(ansi("Загрузка ") + caption_ + ansi(" завершена."));
    if (generator_->has_new_items()) {
        notify_icon(tree_image::new_items);
        proxy_lock_ptr<thread_pool> locked(pool);
        locked->updated_flag = true;
    } else {
        notify_icon(tree_image::nothing_new);
    }
    if (record.viewed) {
        record.datePrevious = record.dateModified.value();
        record.viewed = false;
    }
    record.dateModified = current_date_text();
    notify_caption(node_caption(record, true));
    mark_list_modified();
    record.status = ansi("Обновлено. (") + std::to_string(byte_count_) + ansi(" байт).");
    notify_status(record.status);
    bool on_display = false;
    {
        proxy_lock_ptr<thread_pool> locked(pool);
        on_display = locked->displayed_node == node_;
    }
    if (on_display)
        notify_show_page();
}

void download_worker::end_without_data(feed_t& record, const std::string& status) {
    record.status = status;
    notify_status(status);
    notify_caption(node_caption(record, false));
    notify_icon(tree_image::failed);
}

void download_worker::fail_transfer(feed_t& record, const std::string& message) {
    notify_log(report());
    record.status = message;
    if (check_state_ == unchanged)
        return end_unchanged(record);
    notify_status(message);
    notify_caption(node_caption(record, false));
    notify_icon(tree_image::failed);
}

void download_worker::end_unchanged(feed_t& record) {
    // An aborted download carries the library's text; the record says what happened.
    record.status = unchanged_message();
    if (record.viewed) {
        notify_icon(tree_image::nothing_new);
        record.countUpdated = "0";
        record.datePrevious = record.dateModified.value();
        record.viewed = false;
    } else {
        const std::string& fresh = record.countUpdated.value();
        notify_icon(fresh.empty() || fresh == "0" ? tree_image::nothing_new
                                                  : tree_image::new_items);
    }
    record.dateModified = current_date_text();
    notify_caption(node_caption(record, true));
    notify_status(ansi("Канал не обновлялся. (") + std::to_string(byte_count_) + ansi(" байт)."));
    mark_list_modified();
}

void download_worker::fail_other(feed_t& record) {
    record.status = ansi("Ошибка загрузки.");
    notify_status(record.status);
    notify_caption(node_caption(record, false));
    notify_icon(tree_image::failed);
    record.viewed = false;
}

void download_worker::mark_list_modified() {
    if (context_->feed_list)
        context_->feed_list->set_modified(true);
}

std::string download_worker::report() const {
    report_facts facts;
    facts.index = index;
    facts.caption = caption_;
    facts.url = transfer->without_credentials(transfer->url);
    facts.stored_date = stored_date_;
    facts.time_of_day = time_of_day_text();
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
    if (percent != last_percent_) {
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

void download_worker::notify_icon(int image) {
    icon_ = image;
    on_main_thread([this] {
        if (node_)
            node_->set_image(icon_);
    });
}

void download_worker::notify_tray(int image) {
    icon_ = image;
    if (!context_->events)
        return;
    on_main_thread([this] {
        if (context_->events)
            context_->events->tray_icon(icon_);
    });
}

void download_worker::notify_show_page() {
    if (!context_->events)
        return;
    on_main_thread([this] {
        if (!node_ || !context_->events)
            return;
        feed_t* record = record_of(*node_);
        bool displayed = false;
        {
            proxy_lock_ptr<thread_pool> locked(pool);
            displayed = locked->displayed_node != nullptr;
        }
        if (record && displayed)
            context_->events->show_page(*node_,
                                        context_->pages_dir + page_file_name(*record->xmlUrl));
    });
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
    if (!pool.get() || !report_finish || !context_->events)
        return;
    on_main_thread([this] {
        proxy_lock_ptr<thread_pool> locked(pool);
        if (!locked->all_finished())
            return;
        const int image = locked->updated() ? tray_done_with_news : tray_done;
        if (context_->events)
            context_->events->tray_icon(image);
    });
}

} // namespace orvik
