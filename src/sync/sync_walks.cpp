#include "sync/sync_walks.h"

#include "content/texts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace orvik::sync {

// Every article of a feed's view. The API pages by position only, in an order of its own
// where articles of the same date may change places from one query to the next; by title
// such ties are rare. The pages overlap: when the start of a page is not the end of the one
// before, articles moved between the two queries and the view is read once more. Articles
// are kept by id, so one read twice does no harm. A page that brings no article new to the
// walk ends it, as do the bounds: a server may repeat its pages or never end them.
walk all_pages(ttrss_client& client, std::int64_t feed, view_mode mode, std::int64_t since_id,
               const walk_bounds& bounds) {
    constexpr int page_size = ttrss_client::headlines_page;
    constexpr int overlap = 20;
    std::map<std::int64_t, headline> seen;
    walk out;
    for (int pass = 0; pass < 3 && out.whole; ++pass) {
        bool steady = true;
        std::set<std::int64_t> tail, in_pass;
        for (int skip = 0;; skip += page_size - overlap) {
            std::vector<headline> page =
                client.headlines(feed, mode, since_id, skip, page_size, "title");
            if (skip > 0) {
                std::set<std::int64_t> head;
                for (size_t i = 0; i < page.size() && i < size_t{overlap}; ++i)
                    head.insert(page[i].id);
                steady = steady && head == tail;
            }
            tail.clear();
            for (size_t i = page.size() > size_t{overlap} ? page.size() - overlap : 0;
                 i < page.size(); ++i)
                tail.insert(page[i].id);
            bool progress = false;
            for (const headline& each : page)
                progress = in_pass.insert(each.id).second || progress;
            const bool more = page.size() >= static_cast<size_t>(page_size);
            for (headline& each : page)
                seen[each.id] = std::move(each);
            if (!more)
                break;
            if (!progress) {
                steady = true; // the same page again: the server's view ends here
                break;
            }
            if (seen.size() >= bounds.articles ||
                std::chrono::steady_clock::now() >= bounds.until) {
                out.whole = false;
                break;
            }
        }
        if (steady)
            break;
    }
    out.articles.reserve(seen.size());
    for (auto& [id, each] : seen)
        out.articles.push_back(std::move(each));
    return out;
}

// Runs the calls at once, the first on `client` and each other one on a session of its own;
// the first failure is thrown once all have ended.
void at_once(ttrss_client& client, const std::vector<std::function<void(ttrss_client&)>>& calls) {
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto guarded = [&](const std::function<void(ttrss_client&)>& call, ttrss_client& own) {
        try {
            call(own);
        } catch (...) {
            std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::unique_ptr<ttrss_client>> twins;
    std::vector<std::thread> threads;
    for (size_t i = 1; i < calls.size(); ++i) {
        twins.push_back(client.twin());
        threads.emplace_back(guarded, std::cref(calls[i]), std::ref(*twins.back()));
    }
    if (!calls.empty())
        guarded(calls[0], client);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The feeds' pages fetched over `connections` sessions at once. A feed the server answers
// with an error of its own, or whose pages a bound ended, fails alone; a server that stops
// answering fails them all.
std::vector<feed_walk> fetch_feeds(ttrss_client& client, const std::vector<std::int64_t>& feeds,
                                   view_mode mode, std::int64_t since_id, int connections,
                                   const walk_bounds& bounds) {
    std::vector<feed_walk> walks(feeds.size());
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&](ttrss_client& own) {
        for (size_t i; (i = next++) < feeds.size();) {
            try {
                walk pages = all_pages(own, feeds[i], mode, since_id, bounds);
                if (pages.whole)
                    walks[i].articles = std::move(pages.articles);
                else
                    walks[i].failure = tr_utf8(
                        text_id("sync", "сервер отдаёт статьи без конца или их слишком много"));
            } catch (const sync_error& error) {
                if (error.answered()) {
                    walks[i].failure = error.what();
                    continue;
                }
                std::lock_guard<std::mutex> hold(failure_lock);
                if (!failure)
                    failure = std::current_exception();
                next = feeds.size();
            } catch (...) {
                std::lock_guard<std::mutex> hold(failure_lock);
                if (!failure)
                    failure = std::current_exception();
                next = feeds.size();
            }
        }
    };
    std::vector<std::unique_ptr<ttrss_client>> twins;
    std::vector<std::thread> threads;
    const size_t extra = feeds.size() < 8 ? 0 : static_cast<size_t>(std::max(0, connections - 1));
    for (size_t i = 0; i < extra; ++i) {
        twins.push_back(client.twin());
        threads.emplace_back(work, std::ref(*twins.back()));
    }
    work(client);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    return walks;
}

} // namespace orvik::sync
