#include "log/download_log.h"

#include "content/ansi.h"
#include "content/date_time.h"

#include <algorithm>
#include <chrono>

namespace orvik {

namespace {

const std::string mask = "***";

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// Appends `line` cut into pieces of at most max_line_bytes, each ended by '\n'.
std::size_t add_line(std::string& out, std::string_view line) {
    std::size_t added = 0;
    do {
        const auto piece = line.substr(0, download_log::max_line_bytes);
        const auto start = out.size();
        out.append(piece);
        for (auto i = start; i < out.size(); ++i)
            if (static_cast<unsigned char>(out[i]) < 0x20 && out[i] != '\t')
                out[i] = ' ';
        out += '\n';
        line.remove_prefix(piece.size());
        ++added;
    } while (!line.empty());
    return added;
}

} // namespace

std::string without_address_credentials(std::string text) {
    for (auto at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
        if (at == 0 || !is_scheme_char(text[at - 1]))
            continue;
        const auto host_start = at + 3;
        const auto authority_end = text.find_first_of("/?# \t\r\n\"'<>", host_start);
        const auto end = authority_end == std::string::npos ? text.size() : authority_end;
        const auto user_end = text.rfind('@', end == 0 ? 0 : end - 1);
        if (user_end == std::string::npos || user_end < host_start)
            continue;
        text.replace(host_start, user_end - host_start, mask);
    }
    return text;
}

std::string without_authorization_values(std::string text) {
    static const std::string_view names[] = {"authorization:", "proxy-authorization:"};
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const auto name : names)
        for (auto at = lower.find(name); at != std::string::npos;
             at = lower.find(name, at + name.size())) {
            const auto value = at + name.size();
            const auto end = std::min(lower.find_first_of("\r\n", value), lower.size());
            if (end > value) {
                text.replace(value, end - value, " " + mask);
                lower.replace(value, end - value, " " + mask);
            }
        }
    return text;
}

std::string without_secrets(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        if (secret.empty())
            continue;
        for (auto at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + mask.size()))
            text.replace(at, secret.size(), mask);
    }
    return text;
}

void download_log::set_secrets(std::vector<std::string> secrets) {
    // Longest first, so that a secret holding another is masked whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const auto& a, const auto& b) { return a.size() > b.size(); });
    secrets.erase(std::remove(secrets.begin(), secrets.end(), std::string()), secrets.end());
    secrets_ = std::move(secrets);
}

void download_log::append(const std::string& time_of_day, int index, const std::string& caption,
                          const std::string& message, std::int64_t byte_total) {
    if (message.empty())
        return;
    const std::string whole = without_secrets(
        without_authorization_values(without_address_credentials(
            time_of_day + " [" + std::to_string(index) + "] [" + caption + "] " + message)),
        secrets_);
    const auto start = text_.size();
    std::string_view rest = whole;
    while (true) {
        const auto end = rest.find_first_of("\r\n");
        line_count_ += add_line(text_, rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
        if (rest.empty())
            break; // a message ending in a line break adds no empty line
    }
    if (observer_)
        observer_->lines_appended(std::string_view(text_).substr(start));
    keep_within_bound();
    if (byte_total != byte_total_) {
        byte_total_ = byte_total;
        status_text_ = ansi("Всего загружено: ") + std::to_string(byte_total) + ansi(" байт");
        if (observer_)
            observer_->byte_total_changed(status_text_);
    }
}

bool download_log::run_begins() {
    if (run_over_ && !enabled_)
        clear();
    run_over_ = false;
    if (secrets_source_)
        set_secrets(secrets_source_());
    return true;
}

// The oldest lines go once the log holds twice the bound, so that trimming costs no more
// than the appending did.
void download_log::keep_within_bound() {
    if (text_.size() <= 2 * kept_bytes)
        return;
    const std::size_t cut = text_.find('\n', text_.size() - kept_bytes);
    if (cut == std::string::npos)
        return;
    line_count_ -= static_cast<std::size_t>(
        std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(cut + 1), '\n'));
    text_.erase(0, cut + 1);
    if (observer_) {
        observer_->log_cleared();
        observer_->lines_appended(text_);
    }
}

void download_log::worker_line(int index, const std::string& caption, const std::string& message) {
    append(local_time_of_day_text(time_->now()), index, caption, message,
           byte_total_source_ ? byte_total_source_() : 0);
}

void download_log::clear() {
    if (text_.empty())
        return;
    // Give the memory back too: a long run's log can be large.
    std::string().swap(text_);
    line_count_ = 0;
    if (observer_)
        observer_->log_cleared();
}

} // namespace orvik
