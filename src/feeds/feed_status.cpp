#include "feeds/feed_status.h"

#include "content/texts.h"
#include "feeds/feed.h"

#include <vector>

namespace orvik {
namespace {

struct status_row {
    std::string_view code;
    text_id text;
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
    return code.substr(0, code.find('|'));
}

std::string status_text(std::string_view code) {
    const status_row* row = row_of(code);
    if (!row)
        return {};
    const auto a = arguments_of(code);
    return tr_text(row->text, {a[0], a[1], a[2]});
}

std::string russian_status_text(std::string_view code) {
    const status_row* row = row_of(code);
    if (!row)
        return {};
    const auto a = arguments_of(code);
    return russian_text(row->text, {a[0], a[1], a[2]});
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
