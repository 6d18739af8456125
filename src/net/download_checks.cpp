#include "net/download_checks.h"

#include "content/ansi.h"
#include "content/date_parser.h"

#include <cstdio>
#include <ctime>

namespace orvik {
namespace {

std::string text_between(std::string_view text, std::string_view open, std::string_view close) {
    const auto start = text.find(open);
    if (start == std::string_view::npos)
        return {};
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    if (end == std::string_view::npos)
        return {};
    return std::string(text.substr(from, end - from));
}

} // namespace

std::string etag_value(std::string_view header_value) {
    constexpr std::string_view trimmed = "\"' ";
    const auto first = header_value.find_first_not_of(trimmed);
    if (first == std::string_view::npos)
        return {};
    const auto last = header_value.find_last_not_of(trimmed);
    return std::string(header_value.substr(first, last - first + 1));
}

std::string channel_date_text(std::string_view first_bytes) {
    if (first_bytes.find("<lastBuildDate>") != std::string_view::npos)
        return text_between(first_bytes, "<lastBuildDate>", "</lastBuildDate>");
    return text_between(first_bytes, "<updated>", "</updated>");
}

std::optional<date_time> read_server_date(const std::string& text) {
    const date_parser date(text);
    // Without any readable part the value is 0, which would count as the oldest date of all
    // and declare every feed unchanged.
    if (!date.parsed() && date.value() == 0)
        return std::nullopt;
    return date.value();
}

std::string general_number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

std::string statistics_report(const report_facts& facts, const transfer_statistics& figures,
                              const std::map<std::string, std::string>& headers) {
    const std::string line_start =
        facts.time_of_day + " [" + std::to_string(facts.index) + "] [" + facts.caption + "] ";
    const std::string end = "\r\n";
    std::string report = ansi("Заголовок канала: ") + facts.caption + end;
    const auto add = [&](std::string_view label, const std::string& value, std::string_view unit) {
        report += line_start + ansi(label) + value + ansi(unit) + end;
    };
    add("URL: ", facts.url, "");
    add("Дата последнего обновления: ", facts.stored_date, "");
    add("Размер отправленных запросов: ", std::to_string(figures.request_bytes), " байт");
    add("Размер полученных заголовков: ", std::to_string(figures.header_bytes), " байт");
    add("Объем отправленных данных: ", general_number(figures.upload_bytes), " байт");
    add("Объем полученных данных: ", general_number(figures.download_bytes), " байт");
    add("Скорость загрузки: ", general_number(figures.download_speed), " байт/с");
    add("Длительность соединения: ", general_number(figures.total_seconds), " секунд");
    add("Количество переадресаций: ", std::to_string(figures.redirect_count), "");
    report += line_start + "Html header:" + end;
    for (const auto& [name, value] : headers)
        report += std::string(30, ' ') + name + " : " + value + end;
    return report;
}

} // namespace orvik
