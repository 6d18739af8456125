#include "sync/sync_runner.h"

#include "content/texts.h"

#include <mutex>

namespace orvik::sync {

// What the worker and the window share; the worker keeps it alive when it is left to end
// alone.
struct sync_runner::shared {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    bool running = false;
    bool in_call = false; // the worker waits in a dispatcher call
    bool done = false;    // the worker touches nothing of the window's any more
    bool serving = false; // the main thread runs the worker's call (main thread only)
};

namespace {

// A mark taken from the server is applied only when the store still has the mark the sync
// started from: a mark the user made meanwhile is newer.
// Applies them from `next` on until `until` (at least one); returns the next one's index.
size_t apply_marks(read_state& store, const std::vector<taken_mark>& taken, size_t next,
                   std::chrono::steady_clock::time_point until) {
    for (; next < taken.size(); ++next) {
        const taken_mark& mark = taken[next];
        const item_mark now = store.mark(mark.feed, mark.key);
        if (now != item_mark::unknown && (now == item_mark::read) != mark.read)
            store.set_read(mark.feed, mark.key, mark.read);
        if ((next & 255) == 255 && std::chrono::steady_clock::now() >= until)
            return next + 1;
    }
    return next;
}

} // namespace

sync_runner::sync_runner(platform::main_thread_dispatcher& dispatcher, std::string program_dir,
                         platform::tree_view& tree, read_state& store, feed_paths paths,
                         items::item_store* items)
    : dispatcher_(dispatcher), dir_(std::move(program_dir)), tree_(tree), store_(store),
      paths_(std::move(paths)), items_(items), shared_(std::make_shared<shared>()) {}

sync_runner::~sync_runner() {
    shared_->cancel = true;
    if (!worker_.joinable())
        return;
    std::unique_lock hold(shared_->lock);
    if (shared_->done || !shared_->running) {
        hold.unlock();
        worker_.join();
    } else {
        worker_.detach();
    }
}

bool sync_runner::running() const {
    std::lock_guard hold(shared_->lock);
    return shared_->running;
}

bool sync_runner::start(const account& user, events on) {
    {
        std::lock_guard hold(shared_->lock);
        if (shared_->running || shared_->cancel)
            return false;
        shared_->running = true;
        shared_->done = false;
    }
    // The last worker has made its last call; it ends at once.
    if (worker_.joinable())
        worker_.join();

    std::vector<local_feed> feeds = local_feeds(tree_, paths_);
    auto marks = std::make_shared<read_state>();
    marks->deserialize(store_.serialize());

    worker_ = std::thread([this, &dispatcher = dispatcher_, state = shared_, user,
                           feeds = std::move(feeds), marks = std::move(marks), on = std::move(on),
                           dir = dir_, timeout = timeout_ms, items = items_]() mutable {
        // Runs `work` on the main thread unless the window is closing; the window may also
        // close between the call's posting and its running.
        auto on_main = [&](const std::function<void()>& work) {
            {
                std::lock_guard hold(state->lock);
                if (state->cancel)
                    return;
                state->in_call = true;
            }
            dispatcher.call([&] {
                if (state->cancel)
                    return;
                state->serving = true;
                work();
                state->serving = false;
            });
            std::lock_guard hold(state->lock);
            state->in_call = false;
        };
        // Nothing may leave the thread: an exception here would end the program.
        try {
            synchronizer sync(dir, *marks);
            sync.timeout_ms = timeout;
            sync.cancel = &state->cancel;
            sync.items = items;
            const sync_result result = sync.run(user, feeds, [&](const std::string& text) {
                if (on.progress)
                    on_main([&] { on.progress(text); });
            });
            // The feeds join the tree and the marks the store a slice at a time, the main thread
            // free between slices.
            std::vector<platform::tree_node*> added;
            for (size_t next = 0; next < result.feeds_to_add.size() && !state->cancel;)
                on_main([&] {
                    next = add_feeds_until(tree_, result.feeds_to_add, next,
                                           std::chrono::steady_clock::now() + slice, added);
                });
            for (size_t next = 0; next < result.taken.size() && !state->cancel;)
                on_main([&] {
                    next = apply_marks(store_, result.taken, next,
                                       std::chrono::steady_clock::now() + slice);
                });
            on_main([&] {
                if (on.finished)
                    on.finished(result, added);
            });
        } catch (const std::exception&) {
            sync_result failed;
            failed.reason = tr_utf8(text_id("sync", "Синхронизация прервана ошибкой программы."));
            try {
                on_main([&] {
                    if (on.finished)
                        on.finished(failed, {});
                });
            } catch (const std::exception&) {
            }
        }
        std::lock_guard hold(state->lock);
        state->running = false;
        state->done = true;
    });
    return true;
}

void sync_runner::shut_down(std::chrono::milliseconds limit, const std::function<void()>& serve) {
    shared_->cancel = true;
    // Closed from a handler of this sync: the worker stops once the handler returns.
    if (!worker_.joinable() || shared_->serving)
        return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool in_call = false, done = false;
        {
            std::lock_guard hold(shared_->lock);
            in_call = shared_->in_call;
            done = shared_->done;
        }
        if (done) {
            worker_.join();
            return;
        }
        // A call under way is served even past the limit: the worker holds the window's
        // tree and store only there.
        if (!in_call && std::chrono::steady_clock::now() >= deadline) {
            worker_.detach();
            return;
        }
        if (serve)
            serve();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace orvik::sync
