#include "manage/attention_list.h"

#include "content/entities.h"
#include "feeds/feed_health.h"
#include "feeds/feed_node.h"

namespace orvik {

std::vector<attention_row> feeds_needing_attention(const platform::tree_view& tree, date_time now) {
    std::vector<attention_row> rows;
    tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (!record || is_folder(*record))
            return;
        std::string reason = attention_reason(*record, now);
        if (reason.empty())
            return;
        rows.push_back({&node, decode_entities(record->title.value()), std::move(reason),
                        record->lastSuccess.value()});
    });
    return rows;
}

} // namespace orvik
