#include "net/store_batch.h"

#include "reading/read_state.h"

#include <algorithm>
#include <cerrno>
#include <future>

namespace orvik {

void files_aside::discard_files() {
    for (const auto& file : {document, page})
        if (file)
            discard(*file);
    document.reset();
    page.reset();
}

bool download_batch::any_files() const {
    return std::any_of(downloads.begin(), downloads.end(), [](const stored_download& download) {
        return download.files.document || download.files.page;
    });
}

store_batch::store_batch(steps settle_steps) : steps_(std::move(settle_steps)) {
    thread_ = std::thread([this] { run(); });
}

store_batch::~store_batch() {
    shut_down();
}

namespace {

// Whether the store wrote the batch's items.
bool store_items(download_batch& batch, const store_batch::steps& settle_steps) {
    std::vector<items::feed_document> documents;
    std::vector<stored_download*> owners;
    for (stored_download& download : batch.downloads) {
        const std::optional<store_result>& stored = download.result.store;
        if (settle_steps.items && download.files.kept && stored &&
            stored->outcome == store_result::kind::stored) {
            documents.push_back(std::move(*download.files.kept));
            owners.push_back(&download);
        }
        download.files.kept.reset();
    }
    if (documents.empty())
        return false;
    const std::int64_t now = settle_steps.seconds_now ? settle_steps.seconds_now() : 0;
    const auto outcomes = settle_steps.items->store_documents(std::move(documents), now);
    if (!outcomes) {
        for (stored_download* download : owners)
            download->items_not_stored = true;
        return false;
    }
    // New is what the feed never brought: the store remembers every identity, also of the
    // items that left the feed long ago.
    for (std::size_t i = 0; i < owners.size() && i < outcomes->size(); ++i) {
        const items::document_outcome& outcome = (*outcomes)[i];
        owners[i]->files.new_by_identity = outcome.new_items;
        // Counted by the writer already: no read of the store for them afterwards.
        owners[i]->files.kept_counts = outcome.kept;
    }
    return true;
}

} // namespace

void store_batch::store(download_batch& batch, const steps& settle_steps) {
    // Before the renames: a document in place always has its items in the store. Written
    // while the bytes are flushed, each waiting for its own disk.
    std::future<bool> items;
    if (settle_steps.items)
        items = std::async(std::launch::async,
                           [&batch, &settle_steps] { return store_items(batch, settle_steps); });
    else
        store_items(batch, settle_steps);
    if (batch.any_files()) {
        // The bytes reach the disk before any name points at them: a crash leaves the old
        // file or the new one, never a torn one.
        flush_file_systems(settle_steps.paths.feeds_dir(), settle_steps.paths.pages_dir());
    }
    const bool items_stored = items.valid() && items.get();
    // Whether the read marks took in all that the store did.
    bool all_noted = true;
    for (stored_download& download : batch.downloads) {
        files_aside& files = download.files;
        std::optional<store_result>& stored = download.result.store;
        const auto fail = [&](bool page) {
            all_noted = false;
            stored->outcome = store_result::kind::write_failed;
            stored->write_error = errno;
            stored->page_not_written = page;
            stored->channel.reset();
        };
        if (files.document && !put_in_place(*files.document)) {
            fail(false);
            if (files.page)
                discard(*files.page);
            continue;
        }
        if (files.page && !put_in_place(*files.page)) {
            fail(true);
            continue;
        }
        if (stored && stored->outcome == store_result::kind::stored && files.note_items &&
            settle_steps.reading) {
            // New is what the last document lacked, whatever the dates say.
            stored->new_item_count =
                settle_steps.reading->note_document(files.feed_id, files.item_keys, files.today);
            if (files.new_by_identity)
                stored->new_item_count = *files.new_by_identity;
            const auto counted =
                files.kept_counts
                    ? settle_steps.reading->count(
                          files.feed_id, {files.kept_counts->total, files.kept_counts->unread})
                    : settle_steps.reading->count(files.feed_id);
            if (counted)
                stored->unread = counted->unread;
        }
    }
    // Copied into the store's file while the batch's outcomes go on and the next downloads
    // come, rather than all at the end.
    if (items_stored)
        settle_steps.items->checkpoint_soon();
    // Otherwise the next start reads every mark back from the store.
    if (items_stored && all_noted)
        settle_steps.items->marks_mirrored();
}

void store_batch::add(stored_download download) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        lock.unlock();
        download_batch alone;
        alone.downloads.push_back(std::move(download));
        store(alone, steps_);
        if (alone.any_files())
            flush_renames();
        return;
    }
    if (pending_.downloads.empty())
        pending_since_ = std::chrono::steady_clock::now();
    pending_.downloads.push_back(std::move(download));
    ++added_;
    // The batch's thread needs waking only to learn when the batch began and when it is full.
    if (pending_.downloads.size() == 1 || pending_.downloads.size() >= batch_count)
        changed_.notify_all();
}

void store_batch::settle_now() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = added_;
    asked_ = std::max(asked_, target);
    changed_.notify_all();
    changed_.wait(lock, [&] { return flushed_ >= target || stopped_; });
}

void store_batch::shut_down() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void store_batch::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!pending_.downloads.empty()) {
            const auto due = pending_since_ + batch_time;
            if (asked_ > settled_ || stopping_ || pending_.downloads.size() >= batch_count ||
                std::chrono::steady_clock::now() >= due) {
                settle(lock);
                continue;
            }
            changed_.wait_until(lock, due);
            continue;
        }
        if (flushed_ < settled_) {
            // The renames reach the disk once the downloads pause for a moment, or at once
            // when a worker waits for them.
            if (asked_ > flushed_ || stopping_ ||
                changed_.wait_for(lock, batch_time) == std::cv_status::timeout) {
                if (pending_.downloads.empty()) {
                    const std::uint64_t covered = settled_;
                    lock.unlock();
                    flush_renames();
                    lock.lock();
                    flushed_ = covered;
                    changed_.notify_all();
                }
            }
            continue;
        }
        if (stopping_)
            break;
        changed_.wait(lock);
    }
    stopped_ = true;
    changed_.notify_all();
}

void store_batch::settle(std::unique_lock<std::mutex>& lock) {
    download_batch batch = std::move(pending_);
    pending_ = download_batch();
    const bool hand_on = !dropping_;
    const std::size_t count = batch.downloads.size();
    const bool files = batch.any_files();
    lock.unlock();
    store(batch, steps_);
    if (hand_on && steps_.settled)
        steps_.settled(std::move(batch));
    lock.lock();
    const bool nothing_to_flush = flushed_ == settled_;
    settled_ += count;
    if (!files && nothing_to_flush)
        flushed_ = settled_;
    changed_.notify_all();
}

void store_batch::flush_renames() {
    // The store's log is copied into its file meanwhile, rather than all at its close.
    std::future<void> checkpoint;
    if (steps_.items)
        checkpoint = std::async(std::launch::async, [this] { steps_.items->checkpoint(); });
    flush_file_systems(steps_.paths.feeds_dir(), steps_.paths.pages_dir());
}

} // namespace orvik
