#pragma once
// The download log: what the workers did (requests, the unchanged tests' decisions,
// transfer statistics, failed documents, status texts), kept in memory only and shown by
// the log window. The last refresh's lines are kept whether or not anyone asked, so that
// the log explains a refresh after the fact; with the switch on, every refresh's. Lines
// come from servers too, so any bytes are accepted. Main thread only.
//
// Appending costs the length of the appended text, never the length of the log.

#include "core/clock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class download_log_observer {
public:
    virtual ~download_log_observer() = default;
    // `lines` are whole new lines, each ended by '\n'.
    virtual void lines_appended(std::string_view lines) = 0;
    virtual void log_cleared() = 0;
    virtual void byte_total_changed(const std::string& status_text) = 0;
};

class download_log {
public:
    // Longer lines are cut into pieces of this many bytes: a text area lays out each line
    // whole, and a megabyte line would stall it.
    static constexpr std::size_t max_line_bytes = 4096;
    // The log keeps the newest lines of at least this many bytes and never twice as many.
    static constexpr std::size_t kept_bytes = 2 << 20;

    // Workers' lines are stamped with `time`, which must outlive the log.
    explicit download_log(const clock& time = system_time()) : time_(&time) {}

    // On, every refresh's lines are kept; off, only the last refresh's.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }

    // Appends `message` from worker `index` about the feed titled `caption`: its first line
    // starts with "time [index] [caption] ", its other lines come as they are. Nothing for
    // an empty message. Credentials in addresses and every known secret are masked;
    // control characters become spaces.
    void append(const std::string& time_of_day, int index, const std::string& caption,
                const std::string& message, std::int64_t byte_total);
    // Empties the log (the byte total stays).
    void clear();

    // The lines, each ended by '\n'.
    const std::string& text() const { return text_; }
    std::size_t line_count() const { return line_count_; }
    // "Всего загружено: N байт" for the last appended line's total; empty before it.
    const std::string& status_text() const { return status_text_; }

    // Where the workers' side reads the run's byte total and the secrets to mask.
    void set_sources(std::function<std::int64_t()> byte_total,
                     std::function<std::vector<std::string>()> secrets) {
        byte_total_source_ = std::move(byte_total);
        secrets_source_ = std::move(secrets);
    }
    // A worker's run begins: it logs (true); the secrets are taken afresh. The first worker of
    // a refresh after run_ended clears the lines of the one before, with the switch off.
    bool run_begins();
    // The refresh's last worker has ended.
    void run_ended() { run_over_ = true; }
    // A worker's line, stamped with the time of day by the log's clock and the byte total now.
    void worker_line(int index, const std::string& caption, const std::string& message);

    // Texts that must never appear (passwords of the feeds, the server and the proxy).
    void set_secrets(std::vector<std::string> secrets);
    // Not owned; null stops telling.
    void set_observer(download_log_observer* observer) { observer_ = observer; }

private:
    const clock* time_;
    void keep_within_bound();

    bool enabled_ = false;
    bool run_over_ = true;
    std::string text_;
    std::size_t line_count_ = 0;
    std::int64_t byte_total_ = -1;
    std::string status_text_;
    std::vector<std::string> secrets_;
    std::function<std::int64_t()> byte_total_source_;
    std::function<std::vector<std::string>()> secrets_source_;
    download_log_observer* observer_ = nullptr;
};

// "scheme://user:password@host" becomes "scheme://***@host" wherever it occurs.
std::string without_address_credentials(std::string text);
// The value of every "Authorization:" and "Proxy-Authorization:" header becomes "***".
std::string without_authorization_values(std::string text);
// Every occurrence of each non-empty secret becomes "***".
std::string without_secrets(std::string text, const std::vector<std::string>& secrets);

} // namespace orvik
