#pragma once
// What downloading shows in the main window: status panels, the tray icon and the feed
// on display, redrawn when its download finished. Main thread only.

#include "browse/feed_viewer.h"
#include "browse/new_items_notice.h"
#include "content/ansi.h"
#include "content/entities.h"
#include "content/texts.h"
#include "feeds/feed_node.h"
#include "log/download_log.h"
#include "net/download_events.h"

#include <chrono>
#include <functional>
#include <utility>

namespace orvik {

class window_downloads final : public download_events {
public:
    // `save_lists` saves what changed and says whether that worked.
    window_downloads(reading_window& window, feed_viewer& viewer,
                     std::function<void()> process_messages = {},
                     std::function<bool()> save_lists = {})
        : window_(window), viewer_(viewer), process_messages_(std::move(process_messages)),
          save_lists_(std::move(save_lists)) {}

    // The download log; without one nothing is logged.
    void set_log(download_log* log) { log_ = log; }
    // Whether a run that brought new items ends with a desktop notice (while the window is
    // not active); none without it.
    void set_notices(std::function<bool()> wanted) { notices_wanted_ = std::move(wanted); }
    // Runs at the end of every run, after the lists are saved.
    void set_after_run(std::function<void()> after) { after_run_ = std::move(after); }

    void status_panel(int panel, const std::string& text) override {
        window_.set_status_panel(panel, text);
    }
    bool log_enabled() const override { return log_ && log_->run_begins(); }
    void log_line(int index, const std::string& caption, const std::string& text) override {
        if (log_)
            log_->worker_line(index, caption, text);
    }
    void tray_icon(tray_state state) override { window_.set_tray_state(state); }
    void show_page(platform::tree_node& node, const std::string& page_path,
                   const channel_t* channel) override {
        viewer_.show_updated_page(node, page_path, channel);
    }
    void show_stored_page(platform::tree_node& node) override { viewer_.show_stored_page(node); }
    void reset_view_markers() override { viewer_.reset_view_markers(); }
    void items_arrived(platform::tree_node& node, int count) override {
        if (notice_.empty())
            news_since_ = std::chrono::steady_clock::now();
        const feed_t* record = record_of(node);
        notice_.add(record ? decode_entities(record->title.value()) : node.text(), count,
                    node.absolute_index());
    }
    // What a run learnt (dates, tags, counts) is on disk at once, not only at close.
    void run_finished() override {
        if (log_)
            log_->run_ended();
        if (save_lists_ && !save_lists_())
            window_.set_status_panel(2, tr_text("browse", "Не удалось сохранить список каналов."));
        show_notice();
        // A folder on display gathers its feeds' items anew.
        viewer_.show_folder_again();
        if (after_run_)
            after_run_();
    }
    // News that has waited `notice_wait` for the run to end (a server that never answers
    // holds it up) is told now; what comes later waits for the next notice.
    void tick(std::chrono::steady_clock::time_point now) {
        if (!notice_.empty() && now - news_since_ >= notice_wait)
            show_notice();
    }
    static constexpr std::chrono::seconds notice_wait{5};
    void process_pending_messages() override {
        if (process_messages_)
            process_messages_();
    }

private:
    // One notice for the news of a run, however many feeds it names.
    void show_notice() {
        if (notice_.empty())
            return;
        const new_items_notice::text notice = notice_.take();
        if (notices_wanted_ && notices_wanted_() && !window_.window_active())
            window_.show_notice(notice.title, notice.body);
    }

    reading_window& window_;
    feed_viewer& viewer_;
    std::function<void()> process_messages_;
    std::function<bool()> save_lists_;
    download_log* log_ = nullptr;
    std::function<bool()> notices_wanted_;
    std::function<void()> after_run_;
    new_items_notice notice_;
    std::chrono::steady_clock::time_point news_since_;
};

} // namespace orvik
