#pragma once
// The one desktop notice of a refresh run: how many new items it brought and to which
// feeds. Texts in windows-1251, like the rest of the window's texts. Main thread only.

#include <string>
#include <utility>
#include <vector>

namespace orvik {

class new_items_notice {
public:
    // A feed named `title` (decoded) got `count` new items in this run. Feeds are named in
    // the order of their `place` (the tree's), whatever order their downloads ended in.
    void add(const std::string& title, int count, std::size_t place = 0);
    bool empty() const { return feeds_.empty(); }

    struct text {
        std::string title; // "Новые записи: 5"
        std::string body;  // "в 2 каналах: One (3), Two (2)"
    };
    // The notice of the run so far; the next run starts from nothing.
    text take();

    // At most this many feeds are named; the rest are counted.
    static constexpr std::size_t named_feeds = 5;

private:
    struct feed {
        std::string title;
        int count;
        std::size_t place;
    };
    std::vector<feed> feeds_;
};

} // namespace orvik
