/*
 * Checks a list view from two sides: the state its accessors return, and the exact sequence of
 * notices an observer receives. A recording observer turns each notice into a line of text, and
 * the tests compare the log with an expected list, so an extra, missing or reordered notice fails
 * them. Several tests fill the list before attaching the observer, or clear its log midway, to
 * leave setup out of the comparison.
 */
#include "platform/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::list_item;
using platform::list_observer;
using platform::list_view;
using platform::row_change;

namespace {

// Writes every notice as a short line, so a test states the exact sequence.
class recording_observer : public list_observer {
public:
    std::vector<std::string> log;
    void update_begun() override { log.push_back("begun"); }
    void update_ended() override { log.push_back("ended"); }
    void rows_inserting(size_t f, size_t n) override { add("inserting", f, n); }
    void rows_inserted(size_t f, size_t n) override { add("inserted", f, n); }
    void rows_removing(size_t f, size_t n) override { add("removing", f, n); }
    void rows_removed(size_t f, size_t n) override { add("removed", f, n); }
    void layout_changing() override { log.push_back("layout changing"); }
    void layout_changed() override { log.push_back("layout changed"); }
    void row_changed(list_item& row, row_change what) override {
        // The index is read while the notice is delivered, so a row that moves later keeps the
        // number it had then. The second number is the value of the change kind, so renumbering
        // row_change alters the expected strings.
        add("changed", row.index(), static_cast<size_t>(what));
    }
    void columns_changing() override { log.push_back("columns changing"); }
    void columns_changed() override { log.push_back("columns changed"); }
    void column_changed(size_t index) override { add("column", index, 0); }
    void selection_changed() override { log.push_back("selection"); }
    void scroll_requested(list_item& row) override { add("scroll", row.index(), 0); }

private:
    void add(const char* what, size_t a, size_t b) {
        log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

std::vector<std::intptr_t> data_words(const list_view& list) {
    std::vector<std::intptr_t> words;
    for (size_t i = 0; i < list.size(); ++i)
        words.push_back(list[i].data());
    return words;
}

void fill(list_view& list, std::initializer_list<const char*> captions) {
    for (const char* caption : captions) {
        list_item& row = list.add();
        row.set_caption(caption);
        // The size already counts the new row, so in an empty list the data words come out as 1,
        // 2, 3 and identify rows after they are moved.
        row.set_data(static_cast<std::intptr_t>(list.size()));
    }
}

TEST(ListView, RowsKeepTheirFieldsAndAreReportedInPairs) {
    list_view list;
    recording_observer seen;
    list.add_observer(&seen);
    list_item& row = list.add();
    row.set_caption("title");
    row.add_sub_item("author");
    // One sub item exists here, so writing index 2 grows the list to three and leaves an empty
    // string at index 1, with a single notice.
    row.set_sub_item(2, "date");
    row.set_image(2);
    row.set_data(7);
    EXPECT_EQ(row.caption(), "title");
    EXPECT_EQ(row.sub_items(), (std::vector<std::string>{"author", "", "date"}));
    EXPECT_EQ(row.sub_item(5), "");
    EXPECT_EQ(row.image(), 2);
    EXPECT_EQ(row.data(), 7);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"inserting 0 1", "inserted 0 1", "changed 0 1",
                                                  "changed 0 2", "changed 0 2", "changed 0 4",
                                                  "changed 0 8"}));
}

TEST(ListView, InsertingAndRemovingRenumberTheRowsAfter) {
    list_view list;
    fill(list, {"a", "b", "c"});
    list_item& inserted = list.insert(1);
    inserted.set_caption("new");
    EXPECT_EQ(inserted.index(), 1u);
    EXPECT_EQ(list[3].caption(), "c");
    EXPECT_EQ(list[3].index(), 3u);
    list.remove(0);
    EXPECT_EQ(list[0].caption(), "new");
    EXPECT_EQ(list[2].index(), 2u);
    // Three rows are left at this point, so position 99 is cut to 3 and the row goes to the end.
    EXPECT_EQ(list.insert(99).index(), 3u);
}

TEST(ListView, RemovingASelectedOrFocusedRowUpdatesSelectionAndFocus) {
    list_view list;
    fill(list, {"a", "b", "c"});
    list[1].set_selected(true);
    list[1].set_focused();
    list[2].set_selected(true);
    recording_observer seen;
    list.add_observer(&seen);
    list.remove(1);
    EXPECT_EQ(list.selected_count(), 1u);
    EXPECT_EQ(list.focused(), nullptr);
    EXPECT_EQ(list.selected(), &list[1]);
    // The selection notice comes after the removal pair, and the lost focus adds no line of its
    // own.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"removing 1 1", "removed 1 1", "selection"}));
    seen.log.clear();
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.selected(), nullptr);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"removing 0 2", "removed 0 2", "selection"}));
}

TEST(ListView, SortingIsStableAndKeepsRowsWithTheirState) {
    list_view list;
    fill(list, {"b", "a", "b", "a"});
    // Held by pointer across the sort, which must therefore reorder the rows without moving them
    // to new addresses.
    list_item* focused = &list[2];
    focused->set_focused();
    focused->set_selected(true);
    recording_observer seen;
    list.add_observer(&seen);
    list.sort(
        [](const list_item& x, const list_item& y) { return x.caption().compare(y.caption()); });
    // Rows 2 and 4 hold "a" and rows 1 and 3 hold "b"; equal captions keep their earlier order.
    EXPECT_EQ(data_words(list), (std::vector<std::intptr_t>{2, 4, 1, 3}));
    EXPECT_EQ(focused->index(), 3u);
    EXPECT_EQ(list.focused(), focused);
    EXPECT_EQ(list.selected(), focused);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"layout changing", "layout changed"}));
    list.sort(
        [](const list_item& x, const list_item& y) { return -x.caption().compare(y.caption()); });
    // Negating the comparison reverses the groups but leaves ties at zero, so 2, 4, 1, 3 becomes
    // 1, 3, 2, 4 with each pair still in order.
    EXPECT_EQ(data_words(list), (std::vector<std::intptr_t>{1, 3, 2, 4}));
}

TEST(ListView, SelectionIsReportedOnlyWhenItChanges) {
    list_view list;
    fill(list, {"a", "b", "c"});
    recording_observer seen;
    list.add_observer(&seen);
    list[2].set_selected(true);
    list[0].set_selected(true);
    // Row 2 was selected first, yet the lowest index is returned: both queries go by row position,
    // not by the order of selecting.
    EXPECT_EQ(list.selected(), &list[0]);
    EXPECT_EQ(list.selection(), (std::vector<list_item*>{&list[0], &list[2]}));
    seen.log.clear();
    list.select(&list[2]);
    EXPECT_EQ(list.selection(), (std::vector<list_item*>{&list[2]}));
    // Row 2 was selected already, so only row 0 reports a change before the one selection notice.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"changed 0 16", "selection"}));
    seen.log.clear();
    list.select(&list[2]);
    list[2].set_selected(true);
    list[1].set_selected(false);
    EXPECT_TRUE(seen.log.empty());
    list.clear_selection();
    EXPECT_EQ(list.selected_count(), 0u);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"changed 2 16", "selection"}));
}

TEST(ListView, OneRowHasTheFocus) {
    list_view list;
    fill(list, {"a", "b"});
    recording_observer seen;
    list.add_observer(&seen);
    list[0].set_focused();
    list[1].set_focused();
    EXPECT_FALSE(list[0].focused());
    EXPECT_TRUE(list[1].focused());
    list[1].make_visible();
    list.set_focused(nullptr);
    EXPECT_EQ(list.focused(), nullptr);
    // Moving the focus produces two lines with 32, the row losing it before the row gaining it;
    // the last line comes from setting the focus to null.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"changed 0 32", "changed 0 32", "changed 1 32",
                                                  "scroll 1 0", "changed 1 32"}));
}

TEST(ListView, NestedBatchesAreReportedOnce) {
    list_view list;
    recording_observer seen;
    list.add_observer(&seen);
    {
        platform::list_update outer(list);
        list.begin_update();
        EXPECT_TRUE(list.updating());
        list.end_update();
        list.add();
    }
    // No batch is open any more, since outer closed it at the end of the block. This surplus call
    // must neither report a second end nor leave the list updating.
    list.end_update();
    EXPECT_FALSE(list.updating());
    EXPECT_EQ(seen.log,
              (std::vector<std::string>{"begun", "inserting 0 1", "inserted 0 1", "ended"}));
}

TEST(ListView, ColumnsKeepCaptionWidthAndTag) {
    list_view list;
    recording_observer seen;
    list.add_observer(&seen);
    list.add_column("title", 0, true);
    list.add_column("date", 120);
    list.set_column_width(1, 90);
    list.set_column_tag(1, 1);
    list.set_column_caption(0, "caption");
    ASSERT_EQ(list.column_count(), 2u);
    EXPECT_TRUE(list.column(0).auto_size);
    EXPECT_EQ(list.column(0).caption, "caption");
    EXPECT_EQ(list.column(1).width, 90);
    EXPECT_EQ(list.column(1).tag, 1);
    list.clear_columns();
    EXPECT_EQ(list.column_count(), 0u);
    // The width and caption changes give one line each; setting the tag gives none.
    EXPECT_EQ(seen.log,
              (std::vector<std::string>{"columns changing", "columns changed", "columns changing",
                                        "columns changed", "column 1 0", "column 0 0",
                                        "columns changing", "columns changed"}));
}

TEST(ListView, AnObserverRemovedHearsNothingMore) {
    list_view list;
    recording_observer seen;
    list.add_observer(&seen);
    // Registering the same observer twice has no further effect: the row added next is logged
    // once, and one removal is enough to silence it.
    list.add_observer(&seen);
    list.add();
    list.remove_observer(&seen);
    list.add();
    EXPECT_EQ(seen.log, (std::vector<std::string>{"inserting 0 1", "inserted 0 1"}));
}

TEST(ListView, AppendedRowsAreMadeFirstAndReportedAsOneInsertion) {
    list_view list;
    fill(list, {"a", "b"});
    recording_observer seen;
    list.add_observer(&seen);
    // The callback's setters leave no change notices in the log, unlike the same calls on a row
    // already in the list. The counter rises in the last statement, so caption and data of one row
    // use the same n: the third row gets "new 2" and 12.
    list.append(3, [n = 0](list_item& row) mutable {
        row.set_caption("new " + std::to_string(n));
        row.add_sub_item("sub");
        row.set_image(2);
        row.set_data(10 + n++);
    });
    EXPECT_EQ(seen.log, (std::vector<std::string>{"inserting 2 3", "inserted 2 3"}));
    EXPECT_EQ(data_words(list), (std::vector<std::intptr_t>{1, 2, 10, 11, 12}));
    EXPECT_EQ(list[4].caption(), "new 2");
    EXPECT_EQ(list[4].index(), 4u);
    EXPECT_EQ(list[3].sub_items(), std::vector<std::string>{"sub"});
    EXPECT_EQ(list[2].image(), 2);
    // Appended rows are ordinary rows afterwards; nothing appended, nothing reported.
    seen.log.clear();
    list[3].set_image(1);
    list.append(0, [](list_item&) {});
    EXPECT_EQ(seen.log, std::vector<std::string>{"changed 3 4"});
}

} // namespace
