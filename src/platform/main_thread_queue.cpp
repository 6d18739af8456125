#include "platform/main_thread_queue.h"

namespace platform {

std::shared_ptr<main_thread_queue> main_thread_queue::make(main_thread_dispatcher& dispatcher,
                                                           std::chrono::milliseconds slice) {
    return std::shared_ptr<main_thread_queue>(new main_thread_queue(dispatcher, slice));
}

bool main_thread_queue::turn_needed() {
    if (turn_posted_ || closed_ || (queued_.empty() && questions_.empty()))
        return false;
    turn_posted_ = true;
    return true;
}

void main_thread_queue::post_turn() {
    dispatcher_.post([queue = shared_from_this()] { queue->run_turn(); });
}

std::uint64_t main_thread_queue::push(std::function<void()> work) {
    std::vector<std::function<void()>> works;
    works.push_back(std::move(work));
    return push_all(std::move(works));
}

std::uint64_t main_thread_queue::push_all(std::vector<std::function<void()>> works) {
    bool post = false;
    std::uint64_t place = 0;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return 0;
        for (auto& work : works)
            queued_.push_back(std::move(work));
        pushed_ += works.size();
        place = pushed_;
        post = turn_needed();
    }
    if (post)
        post_turn();
    // A main thread that lends its part (a program without a window) takes it all at once.
    dispatcher_.run_lent([this] { run_work(false); });
    return place;
}

void main_thread_queue::wait_for(std::uint64_t place) {
    std::unique_lock lock(mutex_);
    if (closed_ || ran_ >= place)
        return;
    dispatcher_.count_blocking_call();
    ran_changed_.wait(lock, [&] { return closed_ || ran_ >= place; });
}

std::shared_ptr<main_thread_queue::question>
main_thread_queue::ask_ahead(std::function<void()> work) {
    auto asked = std::make_shared<question>();
    if (dispatcher_.run_lent(work)) {
        asked->answered = true;
        return asked;
    }
    asked->work = std::move(work);
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return asked;
        questions_.push_back(asked);
        post = turn_needed();
    }
    if (post)
        post_turn();
    return asked;
}

bool main_thread_queue::wait_for(const std::shared_ptr<question>& asked) {
    std::unique_lock lock(mutex_);
    if (asked->answered)
        return true;
    dispatcher_.count_blocking_call();
    ran_changed_.wait(lock, [&] { return asked->answered || closed_; });
    return asked->answered;
}

void main_thread_queue::answer_questions(std::unique_lock<std::mutex>& lock) {
    while (!questions_.empty()) {
        const std::shared_ptr<question> next = std::move(questions_.front());
        questions_.pop_front();
        lock.unlock();
        try {
            next->work();
        } catch (...) {
        }
        next->work = nullptr;
        lock.lock();
        next->answered = true;
        ran_changed_.notify_all();
    }
}

void main_thread_queue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queued_.clear();
        questions_.clear();
    }
    ran_changed_.notify_all();
}

bool main_thread_queue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void main_thread_queue::run_turn() {
    run_work(true);
}

void main_thread_queue::run_work(bool sliced) {
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            if (!closed_)
                answer_questions(lock);
            if (closed_ || queued_.empty()) {
                turn_posted_ = false;
                return;
            }
            if (sliced && std::chrono::steady_clock::now() - began >= slice_) {
                // The rest waits for the next turn: the window's own events go first.
                lock.unlock();
                post_turn();
                return;
            }
            work = std::move(queued_.front());
            queued_.pop_front();
        }
        try {
            work();
        } catch (...) {
            // One piece of news that cannot be shown must not stop the others.
        }
        {
            std::lock_guard lock(mutex_);
            ++ran_;
        }
        ran_changed_.notify_all();
    }
}

} // namespace platform
