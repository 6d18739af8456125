/*
 * Checks how feeds in the tree get and lose their update marks according to the age of their last
 * change. Each test builds a tree of feeds with chosen ages against a fixed clock, runs
 * highlight_updated_feeds with a number of days, and reads back the image and caption of the
 * nodes. Clearing is checked last, on the marks the earlier calls left.
 */
#include "view/highlight_feeds.h"

#include "content/date_time.h"
#include "feed_states.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;

namespace {

class HighlightFeeds : public ::testing::Test {
protected:
    // A feed last modified `days_ago` days before the clock's time (nullopt: no date).
    platform::tree_node& add_feed(platform::tree_node* parent, const std::string& title,
                                  std::optional<double> days_ago, const char* count_updated = "0",
                                  int image = tree_image::feed) {
        auto record = std::make_unique<feed_t>();
        record->title = title;
        record->xmlUrl = "http://feeds.example/" + title;
        record->count = std::string("5");
        record->countUpdated = std::string(count_updated);
        // The age is subtracted in days, fractions included, so 0.5 means twelve hours before the
        // clock's time.
        if (days_ago)
            record->dateModified = format_date_text(local_date_time(clock_.now()) - *days_ago);
        platform::tree_node& node = tree_.add(parent, title, std::move(record));
        test_support::show_state(node, image);
        return node;
    }
    // A fixed moment keeps the ages the same whenever the tests run.
    fixed_clock clock_{std::chrono::system_clock::time_point(std::chrono::hours(24 * 19500))};
    platform::tree_view tree_;
};

TEST_F(HighlightFeeds, MarksFeedsUpdatedWithinTheChosenWholeDaysAndClearsAtZero) {
    auto* folder_record = new feed_t;
    folder_record->title = std::string("folder");
    platform::tree_node& folder =
        tree_.add(nullptr, "folder", std::unique_ptr<feed_t>(folder_record));
    // The ages lie on both sides of the limit used below. Whole days count: 3.9 is taken as 3 and
    // falls within three days, 4.1 is taken as 4 and does not.
    platform::tree_node& today = add_feed(&folder, "today", 0.5, "2");
    platform::tree_node& yesterday = add_feed(&folder, "yesterday", 1.5);
    platform::tree_node& three = add_feed(nullptr, "three", 3.9);
    platform::tree_node& four = add_feed(nullptr, "four", 4.1, "0", tree_image::new_items);
    platform::tree_node& undated = add_feed(nullptr, "undated", std::nullopt);
    platform::tree_node& busy = add_feed(nullptr, "busy", 0.1, "0", tree_image::downloading);
    platform::tree_node& unreadable = add_feed(nullptr, "unreadable", std::nullopt);
    // A date that is present but cannot be read must behave like a missing one.
    record_of(unreadable)->dateModified = std::string("yesterday-ish");

    highlight_updated_feeds(tree_, 0, clock_);
    // Zero days marks nothing by age, but today has two updated items and so keeps the new image
    // and the 5/2 caption.
    EXPECT_EQ(today.image(), tree_image::new_items);
    EXPECT_EQ(today.text(), "today [5/2]");
    EXPECT_EQ(yesterday.image(), tree_image::feed);
    EXPECT_EQ(yesterday.text(), "yesterday");
    EXPECT_EQ(four.image(), tree_image::feed) << "an old mark goes";
    EXPECT_EQ(undated.image(), tree_image::feed);
    EXPECT_EQ(unreadable.image(), tree_image::feed);
    // A feed being downloaded keeps its image although it changed only 0.1 days ago.
    EXPECT_EQ(busy.image(), tree_image::downloading);
    EXPECT_EQ(folder.text(), "folder");

    highlight_updated_feeds(tree_, 3, clock_);
    EXPECT_EQ(today.image(), tree_image::new_items);
    EXPECT_EQ(yesterday.image(), tree_image::nothing_new);
    EXPECT_EQ(yesterday.text(), "yesterday [5]");
    EXPECT_EQ(three.image(), tree_image::nothing_new);
    EXPECT_EQ(four.image(), tree_image::feed);

    clear_feed_marks(tree_);
    for (platform::tree_node* node : {&today, &yesterday, &three, &four})
        EXPECT_EQ(node->image(), tree_image::feed) << node->text();
    // Clearing drops the updated count from the caption and leaves the total.
    EXPECT_EQ(today.text(), "today [5]");
    EXPECT_EQ(busy.image(), tree_image::downloading);
}

TEST_F(HighlightFeeds, APausedFeedKeepsItsPausedImageWhenUnmarked) {
    platform::tree_node& paused = add_feed(nullptr, "paused", 10.0, "0", tree_image::paused);
    // Ten days is outside the three asked for, so the feed goes the way of the unmarked ones,
    // which would otherwise get the plain feed image.
    highlight_updated_feeds(tree_, 3, clock_);
    EXPECT_EQ(paused.image(), tree_image::paused);
}

} // namespace
