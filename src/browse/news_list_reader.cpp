#include "browse/news_list_reader.h"

#include <exception>
#include <utility>

namespace orvik {

news_list_reader::news_list_reader(platform::main_thread_dispatcher& dispatcher)
    : dispatcher_(dispatcher), thread_([this] { run(); }) {}

news_list_reader::~news_list_reader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        next_.reset();
    }
    wanted_.notify_one();
    thread_.join();
    // Results still queued in the dispatcher find their weak pointer expired and do not call done.
    alive_.reset();
}

void news_list_reader::read(request wanted) {
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(wanted);
    }
    wanted_.notify_one();
}

void news_list_reader::run() {
    // The main thread drops alive_ only after this thread has ended.
    const std::weak_ptr<char> alive = alive_;
    for (;;) {
        request current;
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [this] { return stopping_ || next_; });
            if (stopping_)
                return;
            current = std::move(*next_);
            next_.reset();
        }
        auto loaded = std::make_shared<rss2list>();
        try {
            if (current.add_items) {
                channel_t parsed;
                if (!parsed.parse_file(current.document_path))
                    parsed.clear();
                current.add_items(parsed);
                loaded->load_parsed(std::move(current.reference_date), current.document_address,
                                    std::move(parsed));
            } else {
                loaded->load_document(std::move(current.reference_date), current.document_address,
                                      current.document_path);
            }
            loaded->prepare_rows();
        } catch (const std::exception&) {
            loaded = std::make_shared<rss2list>();
        }
        dispatcher_.post([alive, done = std::move(current.done), loaded] {
            if (alive.lock())
                done(loaded);
        });
    }
}

} // namespace orvik
