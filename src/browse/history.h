#pragma once
// The navigation history of the reading window: a ring of recent places, walked
// backwards by "go back". Main thread only.

#include "platform/tree_node.h"

#include <array>
#include <cstddef>
#include <utility>

namespace orvik {

template <class Entry, std::size_t Capacity = 100> class history {
public:
    static constexpr std::size_t capacity = Capacity;

    // Advances the write index (wrapping) and stores the entry there; reading starts
    // from it.
    void record(const Entry& entry) {
        write_ = write_ + 1 < Capacity ? write_ + 1 : 0;
        entries_[write_] = entry;
        read_ = write_;
    }
    // Moves the read position one step back (wrapping) and gives the entry there.
    const Entry& step_back() {
        read_ = read_ > 0 ? read_ - 1 : Capacity - 1;
        return entries_[read_];
    }
    std::size_t read_position() const { return read_; }
    std::size_t write_index() const { return write_; }

private:
    std::array<Entry, Capacity> entries_{};
    std::size_t write_ = 0;
    std::size_t read_ = 0;
};

// A place: a feed's node and a row of its news list, -1 for the feed itself. Nodes are
// kept by handle, so that a node deleted since is never shown again (0 is no node).
struct history_entry {
    platform::node_handle node = 0;
    int row = -1;
};

using history_t = history<history_entry>;

} // namespace orvik
