#include "feeds/feed_status.h"

#include "content/texts.h"
#include "feeds/feed.h"

#include <algorithm>
#include <vector>

namespace orvik {
namespace {

struct status_row {
    std::string_view code;
    text_id text;
    bool reason_argument = false; // %1 is made from a reason's code
};

constexpr status_row status_table[] = {
    {status_codes::downloading, text_id("net", "Загрузка...")},
    {status_codes::unchanged, text_id("net", "Канал не обновлялся.")},
    {status_codes::updated, text_id("net", "Обновлено. (%1 байт).")},
    {status_codes::load_error, text_id("net", "Ошибка загрузки.")},
    {status_codes::no_data, text_id("net", "Нет данных.")},
    {status_codes::bad_data, text_id("net", "Сбойные данные.")},
    {status_codes::not_found, text_id("net", "404 - Not Found.")},
    {status_codes::retry_wait, text_id("net", "Сервер просит не запрашивать канал до %1.")},
    {status_codes::http_error, text_id("net", "Ошибка HTTP %1.")},
    {status_codes::too_complex, text_id("net", "Документ слишком сложен для разбора.")},
    {status_codes::timeout, text_id("net", "Сервер не ответил вовремя.")},
    {status_codes::timeout_after, text_id("net", "Сервер не ответил за %1 с.")},
    {status_codes::cannot_connect, text_id("net", "Не удалось соединиться с сервером.")},
    {status_codes::bad_address, text_id("net", "Неверный адрес.")},
    {status_codes::host_not_found, text_id("net", "Сервер не найден.")},
    {status_codes::proxy_not_found, text_id("net", "Прокси-сервер не найден.")},
    {status_codes::proxy_refused, text_id("net", "Прокси-сервер отказал в соединении.")},
    {status_codes::certificate_rejected, text_id("net", "Сертификат сервера не прошёл проверку.")},
    {status_codes::secure_connection_failed,
     text_id("net", "Не удалось установить защищённое соединение.")},
    {status_codes::certificate_error, text_id("net", "Ошибка сертификата защищённого соединения.")},
    {status_codes::too_many_redirects, text_id("net", "Слишком много перенаправлений.")},
    {status_codes::got_nothing, text_id("net", "Сервер закрыл соединение, ничего не ответив.")},
    {status_codes::connection_broken, text_id("net", "Соединение с сервером прервалось.")},
    {status_codes::not_http, text_id("net", "Сервер ответил не по протоколу HTTP.")},
    {status_codes::bad_compression, text_id("net", "Сервер прислал повреждённые сжатые данные.")},
    {status_codes::access_denied, text_id("net", "Сервер отказал в доступе.")},
    {status_codes::aborted, text_id("net", "Загрузка прервана.")},
    {status_codes::network_error, text_id("net", "Ошибка сети (код %1).")},
    {status_codes::answer_too_large, text_id("net", "Ответ сервера слишком велик.")},
    {status_codes::document_too_large, text_id("net", "Документ больше %1 МБ.")},
    {status_codes::write_document, text_id("net", "Не удалось записать документ: %1."), true},
    {status_codes::write_page, text_id("net", "Не удалось записать страницу: %1."), true},
    {status_codes::no_space, text_id("net", "нет места на диске")},
    {status_codes::no_permission, text_id("net", "нет прав на запись")},
    {status_codes::read_only, text_id("net", "диск доступен только для чтения")},
    {status_codes::no_folder, text_id("net", "папки нет")},
    {status_codes::file_in_place, text_id("net", "на месте папки файл")},
    {status_codes::folder_in_place, text_id("net", "на месте файла папка")},
    {status_codes::name_too_long, text_id("net", "слишком длинное имя файла")},
    {status_codes::file_too_large, text_id("net", "файл слишком велик")},
    {status_codes::io_error, text_id("net", "ошибка ввода-вывода")},
    {status_codes::too_many_files, text_id("net", "открыто слишком много файлов")},
    {status_codes::error_named, text_id("net", "ошибка %1")},
};

const status_row* row_of(std::string_view code) {
    const std::string_view name = status_code_name(code);
    for (const status_row& row : status_table)
        if (row.code == name)
            return &row;
    return nullptr;
}

// The arguments after the name, at most three (no status takes more).
std::vector<std::string_view> arguments_of(std::string_view code) {
    std::vector<std::string_view> arguments;
    std::size_t bar = code.find('|');
    while (bar != std::string_view::npos) {
        const std::size_t next = code.find('|', bar + 1);
        arguments.push_back(
            code.substr(bar + 1, next == std::string_view::npos ? next : next - bar - 1));
        bar = next;
    }
    arguments.resize(3);
    return arguments;
}

} // namespace

std::string_view status_code_name(std::string_view code) {
    return code.substr(0, code.find_first_of("|;"));
}

// Each part's text by `make`, joined by spaces; empty when a part is unknown.
template <typename Make> std::string joined_text(std::string_view code, const Make& make) {
    std::string text;
    while (!code.empty()) {
        const std::size_t end = code.find(';');
        const std::string_view part = code.substr(0, end);
        const status_row* row = row_of(part);
        if (!row)
            return {};
        const auto a = arguments_of(part);
        std::string reason;
        if (row->reason_argument) {
            std::string inner(a[0]);
            std::replace(inner.begin(), inner.end(), '/', '|');
            reason = joined_text(inner, make);
            if (reason.empty())
                return {};
        }
        if (!text.empty())
            text += ' ';
        text +=
            row->reason_argument ? make(row->text, {reason}) : make(row->text, {a[0], a[1], a[2]});
        code = end == std::string_view::npos ? std::string_view() : code.substr(end + 1);
    }
    return text;
}

std::string status_text(std::string_view code) {
    return joined_text(code, [](const text_id& id, std::initializer_list<std::string_view> a) {
        return tr_text(id, a);
    });
}

std::string russian_status_text(std::string_view code) {
    return joined_text(code, [](const text_id& id, std::initializer_list<std::string_view> a) {
        return russian_text(id, a);
    });
}

void set_status(feed_t& record, std::string_view code) {
    record.status = status_text(code);
    record.status_code = std::string(code);
}

void set_status_text(feed_t& record, std::string text) {
    record.status = std::move(text);
    record.status_code.clear();
}

} // namespace orvik
