/*
 * Replaces the desktop and the timer with objects that a test scripts and inspects. The desktop
 * logs each message box, dialog caption and opened address, then answers from queues that the test
 * filled beforehand, or with a default when a queue is empty. The timer measures no time: its
 * handler runs when the test calls tick().
 */
#pragma once
// Fakes of the platform layer for headless tests: scripted dialog answers, recorded
// calls, a timer ticked by hand. The dispatcher needs no fake: platform::manual_dispatcher
// runs queued calls when the test pumps it.

#include "platform/desktop.h"
#include "platform/timer.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class fake_desktop final : public platform::desktop {
public:
    struct shown_message {
        std::string text;
        std::string caption;
        platform::message_buttons buttons;
        platform::message_icon icon;
    };

    // Answers given in order; when they run out, message boxes answer ok (or yes) and
    // file dialogs are cancelled.
    std::deque<platform::message_result> message_answers;
    // One queue serves the open, save and folder dialogs, so answers must be in the order the
    // dialogs appear. A nullopt entry cancels one dialog in the middle of a script.
    std::deque<std::optional<std::string>> dialog_answers;

    std::vector<shown_message> messages;
    std::vector<std::string> dialog_captions;
    std::vector<std::string> opened;
    std::string clipboard;
    bool busy = false;
    // Set to false to try the path where the system cannot open an address.
    bool shell_open_succeeds = true;

    platform::message_result message_box(const std::string& text, const std::string& caption,
                                         platform::message_buttons buttons,
                                         platform::message_icon icon) override {
        // Logged before the answer is chosen, so scripted and default answers leave the same
        // trace.
        messages.push_back({text, caption, buttons, icon});
        if (!message_answers.empty()) {
            // Copied out first, because pop_front destroys the element that front() refers to.
            const auto answer = message_answers.front();
            message_answers.pop_front();
            return answer;
        }
        // The default has to be a button the box really shows: ok for the two kinds with an OK
        // button here, yes for the others.
        return buttons == platform::message_buttons::ok ||
                       buttons == platform::message_buttons::ok_cancel
                   ? platform::message_result::ok
                   : platform::message_result::yes;
    }
    std::optional<std::string> open_file_dialog(const std::string& caption,
                                                const std::vector<platform::file_filter>&,
                                                const std::string&) override {
        return next_dialog_answer(caption);
    }
    std::optional<std::string> save_file_dialog(const std::string& caption,
                                                const std::vector<platform::file_filter>&,
                                                const std::string&) override {
        return next_dialog_answer(caption);
    }
    std::optional<std::string> folder_dialog(const std::string& caption,
                                             const std::string&) override {
        return next_dialog_answer(caption);
    }
    std::string clipboard_text() override { return clipboard; }
    void set_clipboard_text(const std::string& text) override { clipboard = text; }
    bool shell_open(const std::string& address) override {
        // A failed opening is recorded too, so a test can check what was tried.
        opened.push_back(address);
        return shell_open_succeeds;
    }
    void set_busy(bool value) override { busy = value; }

private:
    std::optional<std::string> next_dialog_answer(const std::string& caption) {
        // The caption is kept even when the dialog then counts as cancelled.
        dialog_captions.push_back(caption);
        if (dialog_answers.empty())
            return std::nullopt;
        auto answer = dialog_answers.front();
        dialog_answers.pop_front();
        return answer;
    }
};

class fake_timer final : public platform::timer {
public:
    void set_handler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void set_interval(int milliseconds) override { interval_ = milliseconds; }
    int interval() const override { return interval_; }
    void set_enabled(bool enabled) override { enabled_ = enabled; }
    bool enabled() const override { return enabled_; }

    // Runs the handler as one expiry would, when the timer is enabled.
    void tick() {
        // Does nothing when disabled or without a handler. The timer stays enabled afterwards
        // unless the handler turns it off, so repeated ticks act like a repeating timer.
        if (enabled_ && handler_)
            handler_();
    }

private:
    std::function<void()> handler_;
    // Only stored for interval() to report; tick() ignores it.
    int interval_ = 0;
    bool enabled_ = false;
};

} // namespace test_support
