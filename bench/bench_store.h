#pragma once
// Item stores for the benchmarks: scratch files beside the other temporary files, and a
// store of 10,000 feeds holding 1,000,000 items (50 in each document, 50 kept).

#include "items/item_store.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace bench_store {

using item_maker = std::function<orvik::item_t(int feed, int n)>;

inline std::string scratch_path(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("orvik-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

inline void remove_store(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

struct removed_at_exit {
    std::string path;
    ~removed_at_exit() {
        if (!path.empty())
            remove_store(path);
    }
};

// Items first..first+count-1 of feed "feedF", newest first.
inline orvik::items::feed_document bench_document(int feed, int first, int count,
                                                  const item_maker& item) {
    orvik::items::feed_document document{"feed" + std::to_string(feed), {}};
    for (int n = first + count - 1; n >= first; --n)
        document.items.push_back(item(feed, n));
    return document;
}

// Made at `path` by `item`: each feed's items 0..49 stored, then 50..99, which leaves the
// first 50 kept.
inline void make_million_item_store(const std::string& path, const item_maker& item) {
    remove_store(path);
    orvik::items::item_store store(path);
    for (int first = 0; first < 10000; first += 500) {
        std::vector<orvik::items::feed_document> old_batch, new_batch;
        for (int feed = first; feed < first + 500; ++feed) {
            old_batch.push_back(bench_document(feed, 0, 50, item));
            new_batch.push_back(bench_document(feed, 50, 50, item));
        }
        store.store_documents(old_batch, 1);
        store.store_documents(new_batch, 2);
    }
}

} // namespace bench_store
