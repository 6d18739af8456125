#pragma once
// Reads feed documents for the news list on a thread of its own, so that a long one does
// not hold the window: the document is parsed and its rows prepared there, and the
// loaded filler is handed to the main thread through the dispatcher. One document is read
// at a time; one asked for meanwhile replaces any still waiting.

#include "platform/dispatcher.h"
#include "view/rss2list.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvik {

class news_list_reader {
public:
    struct request {
        std::string document_path;
        std::string document_address;
        std::string reference_date; // the feed's datePrevious, "" for none
        // On the reader's thread: adds to the parsed document what else the list shows.
        std::function<void(channel_t&)> add_items;
        // Runs on the main thread with the loaded filler (its channel empty when the
        // document could not be read), unless the reader is gone by then.
        std::function<void(std::shared_ptr<rss2list>)> done;
    };

    explicit news_list_reader(platform::main_thread_dispatcher& dispatcher);
    // Waits for the document being read; what was not handed over yet is dropped.
    ~news_list_reader();
    news_list_reader(const news_list_reader&) = delete;
    news_list_reader& operator=(const news_list_reader&) = delete;

    void read(request wanted);

private:
    void run();

    platform::main_thread_dispatcher& dispatcher_;
    // Results posted to the main thread run only while this lives.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::mutex mutex_;
    std::condition_variable wanted_;
    std::optional<request> next_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace orvik
