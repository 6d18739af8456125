// Which feeds need attention, why, and since when they last worked.

#include "content/ansi.h"
#include "content/date_time.h"
#include "feeds/feed_node.h"
#include "manage/attention_list.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;

namespace {

struct health {
    const char* name;
    std::vector<std::pair<nullable_string feed_t::*, const char*>> attributes;
    const char* reason_starts; // "" when the feed needs no attention
};

TEST(FeedsNeedingAttention, FailingGoneMovedAndSilentFeedsAreListedWithTheirReason) {
    const health cases[] = {
        {"healthy",
         {{&feed_t::lastSuccess, "01.03.2026 10:00:00"},
          {&feed_t::lastNewItem, "20.02.2026 10:00:00"}},
         ""},
        {"failing",
         {{&feed_t::lastSuccess, "01.02.2026 10:00:00"},
          {&feed_t::failures, "4"},
          {&feed_t::lastFailure, "Ошибка HTTP 503."}},
         "Ошибки загрузки подряд: 4 (Ошибка HTTP 503.)"},
        {"gone",
         {{&feed_t::goneSince, "15.02.2026 10:00:00"}, {&feed_t::failures, "2"}},
         "Канала больше нет (410) с 15.02.2026 10:00:00"},
        {"moving",
         {{&feed_t::movedTo, "http://new/feed"}, {&feed_t::movedSeen, "1"}},
         "Переезжает на http://new/feed"},
        {"moved lately",
         {{&feed_t::movedFrom, "http://old/feed"}, {&feed_t::movedOn, "20.02.2026 10:00:00"}},
         "Переехал с http://old/feed на http://x/"},
        {"moved long ago",
         {{&feed_t::movedFrom, "http://old/feed"}, {&feed_t::movedOn, "20.12.2025 10:00:00"}},
         ""},
        {"silent for 90 days",
         {{&feed_t::lastSuccess, "01.03.2026 10:00:00"},
          {&feed_t::lastNewItem, "02.12.2025 10:00:00"}},
         "Нет новых сообщений с 02.12.2025 10:00:00"},
        {"silent for 89 days", {{&feed_t::lastNewItem, "03.12.2025 12:00:00"}}, ""},
    };
    const date_time now = *read_date_text("02.03.2026 10:00:00");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::tree_view tree;
        auto folder = std::make_unique<feed_t>();
        folder->title = std::string("Folder");
        folder->failures = std::string("3"); // folders are never listed
        platform::tree_node& parent = tree.add(nullptr, "Folder", std::move(folder));
        auto record = std::make_unique<feed_t>();
        record->title = std::string("Tom &amp; Jerry");
        record->xmlUrl = std::string("http://x/");
        for (const auto& [field, value] : c.attributes)
            (*record).*field = ansi(value);
        platform::tree_node& node = tree.add(&parent, "Tom & Jerry", std::move(record));
        const auto rows = feeds_needing_attention(tree, now);
        if (std::string(c.reason_starts).empty()) {
            EXPECT_TRUE(rows.empty()) << rows.front().reason;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].node, &node);
        EXPECT_EQ(rows[0].title, "Tom & Jerry");
        EXPECT_EQ(rows[0].reason.rfind(ansi(c.reason_starts), 0), 0u) << rows[0].reason;
        EXPECT_EQ(rows[0].last_success, record_of(node)->lastSuccess.value());
    }
}

} // namespace
