#include "net/download_checks.h"

#include "content/addresses.h"
#include "content/ansi.h"
#include "content/date_parser.h"
#include "content/entities.h"
#include "content/texts.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>

namespace orvik {
namespace {

// An empty result stands for a missing tag as well as for an empty element. The closing tag is
// looked for after the opening one, so a stray one earlier in the text does not count.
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

// Bytes from 0x80 up fail whether char is signed (negative, so below 0x20) or unsigned (above
// 0x7e). Empty text passes, so callers test for that themselves.
bool printable_ascii(std::string_view text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

// The tag as the server sent it: the list keeps it without its quotes.
std::string quoted_etag(std::string_view tag) {
    // The weak mark belongs outside the quotes, so it is set aside before quoting: a stored
    // W/"abc, its last quote trimmed, goes out as W/"abc".
    const bool weak = tag.rfind("W/", 0) == 0;
    if (weak)
        tag.remove_prefix(2);
    return std::string(weak ? "W/\"" : "\"") + etag_value(tag) + "\"";
}

// The seconds since 1970 of an HTTP date. A year too large for the library to count stands for
// the largest number: as far ahead as any count of seconds.
std::optional<long long> http_date_seconds(std::string_view text) {
    const time_t moment = curl_getdate(std::string(text).c_str(), nullptr);
    if (moment != -1)
        return moment;
    std::string shortened;
    bool long_number = false;
    for (size_t at = 0; at < text.size();) {
        const size_t digits = text.find_first_not_of("0123456789", at);
        const size_t end = digits == std::string_view::npos ? text.size() : digits;
        if (end - at > 4) {
            shortened += "9999";
            long_number = true;
            at = end;
        } else {
            shortened += text[at++];
        }
    }
    if (!long_number || curl_getdate(shortened.c_str(), nullptr) == -1)
        return std::nullopt;
    return std::numeric_limits<long long>::max();
}

} // namespace

std::vector<std::string> conditional_headers(std::string_view stored_etag,
                                             std::string_view stored_last_modified) {
    std::vector<std::string> headers;
    const std::string tag = decode_entities(stored_etag);
    if (!etag_value(tag).empty() && tag.size() <= longest_validator && printable_ascii(tag))
        headers.push_back("If-None-Match: " + quoted_etag(tag));
    const std::string modified = decode_entities(stored_last_modified);
    if (!modified.empty() && modified.size() <= longest_validator && printable_ascii(modified))
        headers.push_back("If-Modified-Since: " + modified);
    return headers;
}

std::optional<std::chrono::system_clock::time_point>
retry_after_moment(long status, std::string_view header_value,
                   std::chrono::system_clock::time_point now) {
    if (status != 429 && status != 503)
        return std::nullopt;
    const auto first = header_value.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    header_value = header_value.substr(first, header_value.find_last_not_of(" \t") - first + 1);
    // Past the longest wait the exact figure no longer matters.
    const long long longest = std::chrono::seconds(longest_retry_wait).count();
    std::chrono::system_clock::time_point until;
    long long seconds = 0;
    const auto [end, error] =
        std::from_chars(header_value.data(), header_value.data() + header_value.size(), seconds);
    if (end == header_value.data() + header_value.size() && error == std::errc()) {
        until = now + std::chrono::seconds(std::min(seconds, longest));
    } else if (end == header_value.data() + header_value.size() &&
               error == std::errc::result_out_of_range && header_value.front() != '-') {
        until = now + std::chrono::seconds(longest);
    } else {
        const std::optional<long long> moment = http_date_seconds(header_value);
        if (!moment)
            return std::nullopt;
        // Compared in seconds: the clock's finer unit cannot hold the years a date may name.
        const long long now_seconds =
            std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        if (*moment > now_seconds && *moment - now_seconds > longest)
            return now + std::chrono::seconds(longest);
        until = std::chrono::system_clock::from_time_t(static_cast<time_t>(*moment));
    }
    if (until <= now)
        return std::nullopt;
    return std::min(until, now + std::chrono::seconds(longest));
}

// Trims the two ends alone, so W/"abc" becomes W/"abc with its inner quote kept.
std::string etag_value(std::string_view header_value) {
    constexpr std::string_view trimmed = "\"' ";
    const auto first = header_value.find_first_not_of(trimmed);
    if (first == std::string_view::npos)
        return {};
    const auto last = header_value.find_last_not_of(trimmed);
    return std::string(header_value.substr(first, last - first + 1));
}

std::string channel_date_text(std::string_view first_bytes) {
    // The opening tag decides: a lastBuildDate cut off before its closing tag gives "", even when
    // an updated element is there too.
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

// 1234567.5 gives 1234567,5, and 1e15 gives 1e+15 because %g changes to an exponent there.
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
    std::string report = tr_text("net", "Заголовок канала: ") + facts.caption + end;
    const auto add = [&](const char* label, const std::string& value, const char* unit) {
        report += line_start + tr_text("net", label) + value + tr_text("net", unit) + end;
    };
    add("URL: ", facts.url, "");
    add(ORVIK_TEXT("net", "Дата последнего обновления: "), facts.stored_date, "");
    add(ORVIK_TEXT("net", "Размер отправленных запросов: "), std::to_string(figures.request_bytes),
        ORVIK_TEXT("net", " байт"));
    add(ORVIK_TEXT("net", "Размер полученных заголовков: "), std::to_string(figures.header_bytes),
        ORVIK_TEXT("net", " байт"));
    add(ORVIK_TEXT("net", "Объем отправленных данных: "), general_number(figures.upload_bytes),
        ORVIK_TEXT("net", " байт"));
    add(ORVIK_TEXT("net", "Объем полученных данных: "), general_number(figures.download_bytes),
        ORVIK_TEXT("net", " байт"));
    add(ORVIK_TEXT("net", "Скорость загрузки: "), general_number(figures.download_speed),
        ORVIK_TEXT("net", " байт/с"));
    add(ORVIK_TEXT("net", "Длительность соединения: "), general_number(figures.total_seconds),
        ORVIK_TEXT("net", " секунд"));
    add(ORVIK_TEXT("net", "Количество переадресаций: "), std::to_string(figures.redirect_count),
        "");
    report += line_start + "Html header:" + end;
    for (const auto& [name, value] : headers)
        report += std::string(30, ' ') + name + " : " + value + end;
    return report;
}

std::optional<std::string> permanent_move(std::string_view address,
                                          const std::vector<orvikcurl::answer_step>& answers) {
    std::string current(address);
    bool moved = false;
    for (const orvikcurl::answer_step& answer : answers) {
        if (answer.status < 300 || answer.status > 399 || answer.status == 304)
            continue;
        if ((answer.status != 301 && answer.status != 308) || answer.location.empty())
            return std::nullopt;
        current = resolve_address(current, answer.location);
        moved = true;
    }
    if (!moved || current == address)
        return std::nullopt;
    // A feed read over https is not moved to where it would travel in clear.
    if (address.starts_with("https://") && !current.starts_with("https://"))
        return std::nullopt;
    return current;
}

std::optional<std::string> listed_address(std::string_view address) {
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return std::nullopt;
    if (!address.starts_with("http://") && !address.starts_with("https://"))
        return std::nullopt;
    return escape_xml(address);
}

} // namespace orvik
